#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: first the debug build
# with address and undefined-behaviour sanitizers, then the optimised release
# build that the demo and users run, then every parser's fuzz target for a
# short while on its seeds (scripts/fuzz.sh; FUZZ_SECONDS each, 25 by default).
#
#   scripts/test.sh                      all three, every test
#   scripts/test.sh --preset dev         one build only (dev, release or fuzz)
#   scripts/test.sh --preset dev -L unit the fast tests of one build
#
# Arguments after the options go to ctest (-L unit, -L e2e, -LE slow,
# -R <pattern>, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(dev release fuzz)
if [ "${1:-}" = "--preset" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [--preset dev|release|fuzz] [ctest arguments]" >&2; exit 2; }
  case "$2" in
    dev|release|fuzz) presets=("$2") ;;
    *) echo "unknown preset '$2' (dev, release or fuzz)" >&2; exit 2 ;;
  esac
  shift 2
fi

scripts/install-deps.sh
# Tests must never reach a real display or the user's own registry.
export QT_QPA_PLATFORM=offscreen
export QGT_REGISTRY_DIR="$(mktemp -d)"
trap 'rm -rf "$QGT_REGISTRY_DIR"' EXIT

for preset in "${presets[@]}"; do
  if [ "$preset" = fuzz ]; then
    echo "== fuzz targets, ${FUZZ_SECONDS:-25} s each"
    scripts/fuzz.sh -j "$(nproc)" all "${FUZZ_SECONDS:-25}"
    continue
  fi
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  echo "== $preset tests"
  ctest --preset "$preset" -j"$(nproc)" "$@"
done
