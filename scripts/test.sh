#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: first the debug build
# with address and undefined-behaviour sanitizers, then the optimised release
# build that the demo and users run.
#
#   scripts/test.sh                      both builds, every test
#   scripts/test.sh --preset dev         one build only (dev or release)
#   scripts/test.sh --preset dev -L unit the fast tests of one build
#
# Arguments after the options go to ctest (-L unit, -L e2e, -LE slow,
# -R <pattern>, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(dev release)
if [ "${1:-}" = "--preset" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [--preset dev|release] [ctest arguments]" >&2; exit 2; }
  case "$2" in
    dev|release) presets=("$2") ;;
    *) echo "unknown preset '$2' (dev or release)" >&2; exit 2 ;;
  esac
  shift 2
fi

scripts/install-deps.sh
# Tests must never reach a real display or the user's own registry.
export QT_QPA_PLATFORM=offscreen
export QGT_REGISTRY_DIR="$(mktemp -d)"
trap 'rm -rf "$QGT_REGISTRY_DIR"' EXIT

for preset in "${presets[@]}"; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  echo "== $preset tests"
  ctest --preset "$preset" -j"$(nproc)" "$@"
done
