#!/usr/bin/env bash
# Installs what is missing, builds everything (debug, with address and
# undefined-behaviour sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# Tests must never reach a real display or the user's own registry.
export QT_QPA_PLATFORM=offscreen
export QGT_REGISTRY_DIR="$(mktemp -d)"
trap 'rm -rf "$QGT_REGISTRY_DIR"' EXIT

cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)" "$@"
