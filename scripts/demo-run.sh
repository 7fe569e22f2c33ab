#!/usr/bin/env bash
# The demo proper, given the folder of the built programs. Everything it
# makes lives under the user's data folder with its own registry, so it never
# touches the user's real settings:
#   1. a demo SourceSafe database with a Delphi project in it (made once);
#   2. SourceSafe's own command line at work: check out, edit, check in,
#      history, label, differences;
#   3. the add-in installed into the IDE host the way Setup does it, and the
#      IDE started with the project open: the menu tree, the editor's status
#      panels and a screenshot of each window.
# Steps that need parts of the product that are not built yet say so.
set -euo pipefail

bin="$(cd "${1:?usage: demo-run.sh BIN_DIR}" && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}/quillgate-demo"
export QGT_REGISTRY_DIR="$data/registry"
shots="$data/screenshots"
db="$data/database"
work="$data/DemoProject"
mkdir -p "$QGT_REGISTRY_DIR" "$shots"

step() { printf '\n== %s\n' "$*"; }
have() { [ -x "$bin/$1" ]; }
skip() { printf '   (not built yet: %s — skipped)\n' "$*"; }
run() { printf '$ %s\n' "$*"; "$@"; }

write_project() {
  mkdir -p "$work"
  cat > "$work/Demo.dpr" <<'DPR'
program Demo;

uses
  Forms,
  Main in 'Main.pas' {FrmMain},
  Util in 'Util.pas';

{$R *.RES}

begin
  Application.Initialize;
  Application.CreateForm(TFrmMain, FrmMain);
  Application.Run;
end.
DPR
  cat > "$work/Main.pas" <<'PAS'
unit Main;

interface

uses
  Windows, SysUtils, Classes, Forms, Controls, StdCtrls;

type
  TFrmMain = class(TForm)
    btnHello: TButton;
    procedure btnHelloClick(Sender: TObject);
  end;

var
  FrmMain: TFrmMain;

implementation

{$R *.DFM}

uses Util;

procedure TFrmMain.btnHelloClick(Sender: TObject);
begin
  ShowMessage(Greeting('world'));
end;

end.
PAS
  cat > "$work/Main.dfm" <<'DFM'
object FrmMain: TFrmMain
  Left = 200
  Top = 120
  Width = 320
  Height = 200
  Caption = 'Demo'
  object btnHello: TButton
    Left = 120
    Top = 70
    Width = 75
    Height = 25
    Caption = 'Hello'
    OnClick = btnHelloClick
  end
end
DFM
  cat > "$work/Util.pas" <<'PAS'
unit Util;

interface

function Greeting(const Name: string): string;

implementation

function Greeting(const Name: string): string;
begin
  Result := 'Hello, ' + Name + '!';
end;

end.
PAS
}

step "Registry at $QGT_REGISTRY_DIR"
if ! have reg; then skip "reg"; exit 0; fi

step "Demo SourceSafe database at $db"
if have mkss && have SS; then
  export SSDIR="$db" SSUSER=Admin SSPWD=
  if [ ! -f "$db/srcsafe.ini" ]; then
    run "$bin/mkss" "$db" -name Demo -current
    write_project
    (cd "$work" && run "$bin/SS" Create '$/Demo' "-CThe demo project" -I- &&
       run "$bin/SS" CP '$/Demo' -I- &&
       run "$bin/SS" Workfold '$/Demo' "$work" -I- &&
       run "$bin/SS" Add Demo.dpr Main.pas Main.dfm Util.pas "-CFirst version" -I-)
  fi
  run "$bin/SS" Whoami -I-
  run "$bin/SS" Dir '$/Demo' -I-

  step "SourceSafe's command line: check out, edit, check in, history, differences"
  (cd "$work" &&
     run "$bin/SS" Checkout '$/Demo/Util.pas' "-CFriendlier greeting" -I- &&
     sed -i "s/'Hello, '/'Hello there, '/" Util.pas &&
     { run "$bin/SS" Diff '$/Demo/Util.pas' -I- || true; } &&
     run "$bin/SS" Checkin '$/Demo/Util.pas' "-CFriendlier greeting" -I- &&
     run "$bin/SS" Label '$/Demo' "-LDemo $(date +%Y-%m-%d.%H%M%S)" "-CA labelled state" -I- &&
     run "$bin/SS" History '$/Demo/Util.pas' -I- &&
     run "$bin/SS" Status '$/Demo' -R -I-)
else
  skip "mkss and SS"
fi

step "The add-in in the IDE host"
if have ide-host && have QGTD3.so && have VssD3.so; then
  # What Setup writes: the install folder, the add-in library and the IDE's
  # version-control manager entry.
  key='HKCU\Software\Tessaline\Quillgate\Delphi\3.0'
  "$bin/reg" add "$key" /v PATH /d "$bin" /f >/dev/null
  "$bin/reg" add "$key" /v DllName /d "$bin/VssD3.so" /f >/dev/null
  "$bin/reg" add 'HKCU\Software\Borland\Delphi\3.0\Version Control' /v VcsManager /d "$bin/QGTD3.so" /f >/dev/null
  [ -f "$work/Demo.dpr" ] || write_project
  script="$data/demo.script"
  cat > "$script" <<SCRIPT
open-project $work/Demo.dpr
open $work/Util.pas
print-project
poll
print-menu
print-status
screenshot main $shots/ide-main.png
screenshot editor $shots/ide-editor.png
screenshot project-manager $shots/ide-project-manager.png
close-project
SCRIPT
  run "$bin/ide-host" --script "$script"
  printf '\nScreenshots: %s\n' "$shots"
else
  skip "ide-host with the add-in"
fi

step "Done. Everything the demo made is under $data"
