#!/usr/bin/env bash
# The demo proper, given the folder of the built programs. Everything it
# makes lives under the user's data folder, in its own registry, so it never
# touches the user's real settings. Each step says what it does; parts of the
# product that are not built yet are named and skipped.
set -euo pipefail

bin="$(cd "${1:?usage: demo-run.sh BIN_DIR}" && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}/quillgate-demo"
export QGT_REGISTRY_DIR="$data/registry"
mkdir -p "$data" "$QGT_REGISTRY_DIR"
shots="$data/screenshots"
mkdir -p "$shots"

step() { printf '\n== %s\n' "$*"; }
have() { [ -x "$bin/$1" ]; }
skip() { printf '   (not built yet: %s — skipped)\n' "$*"; }

step "Registry at $QGT_REGISTRY_DIR"
if have reg; then
  "$bin/reg" add 'HKCU\Software\Tessaline\Quillgate\Delphi\3.0' /v PATH /d "$data/install" /f
  "$bin/reg" query 'HKCU\Software\Tessaline\Quillgate\Delphi\3.0'
else
  skip "reg"
fi

db="$data/database"
step "Demo SourceSafe database at $db"
if have mkss && have SS; then
  if [ ! -f "$db/srcsafe.ini" ]; then
    "$bin/mkss" "$db" --name Demo --current
  fi
  export SSDIR="$db" SSUSER=Admin SSPWD=
  "$bin/SS" Whoami -I-
else
  skip "mkss and SS"
fi

if have ide-host && [ -x "$bin/demo-walkthrough.sh" ]; then
  step "IDE host with the add-in"
  "$bin/demo-walkthrough.sh" "$data" "$shots"
else
  step "IDE host walkthrough"
  skip "ide-host with the add-in"
fi

step "Done. Files are under $data"
