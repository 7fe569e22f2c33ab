#!/usr/bin/env bash
# Installs what is missing, builds the product and runs the demo: a demo
# SourceSafe database and Delphi project under the user's data folder, the
# add-in installed by Setup from the Delphi 3 distribution, and a walk
# through its SourceSafe menu: add the project, check out, edit, the
# difference viewer on the edit, check in, get latest, synchronize after
# another user's changes, a label and the history window.
# Without a display it runs offscreen and saves a picture of each dialog.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
# Only what the demo runs; the tests are built by scripts/test.sh.
cmake --build --preset release -j"$(nproc)" --target \
  ide-host dist SS SSAPI mkss ssadmin reg

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
exec scripts/demo-run.sh build/release/bin
