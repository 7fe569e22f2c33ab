#!/usr/bin/env bash
# The demo proper, given the folder of the built programs. Everything it
# makes lives under the user's data folder with its own registry, so it never
# touches the user's real settings:
#   1. a fresh demo SourceSafe database and a Delphi project (units with
#      forms, one unit in a sub-folder), made anew on every run;
#   2. the add-in installed from the Delphi 3 distribution by Setup; the IDE
#      opens the project and, through the add-in's SourceSafe menu, adds it to
#      SourceSafe, checks a unit out, edits it, checks it in and gets the
#      latest version, printing each step and saving a picture of each dialog
#      it passes (the difference viewer shows the unsaved edit against
#      SourceSafe's version before the check-in);
#   3. another user changes a unit and adds a new one through SS; the IDE
#      synchronizes the project and gets both, with a picture of the
#      synchronize dialog;
#   4. SourceSafe's own command line on the result: history and differences;
#   5. a label on the project and the history window of the edited unit;
#   6. the project explorer on $/Demo, as the SourceSafe menu opens it;
#   7. with a display, the IDE stays open on the project for the user.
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
  Util in 'Util.pas',
  Strings in 'lib/Strings.pas';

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
  mkdir -p "$work/lib"
  cat > "$work/lib/Strings.pas" <<'PAS'
unit Strings;

interface

function Shout(const Text: string): string;

implementation

uses SysUtils;

function Shout(const Text: string): string;
begin
  Result := UpperCase(Text) + '!';
end;

end.
PAS
}

step "Registry at $QGT_REGISTRY_DIR"
if ! have reg; then skip "reg"; exit 0; fi

step "A fresh demo SourceSafe database at $db and a Delphi project at $work"
if ! have mkss || ! have SS || ! have ssadmin; then skip "mkss, ssadmin and SS"; exit 0; fi
export SSDIR="$db" SSUSER=Admin SSPWD=
rm -rf "$db" "$work"
# SourceSafe's installation: its automation server and programs registered.
run "$bin/ssadmin" register "$bin"
run "$bin/mkss" "$db" -name Demo -current
write_project
ls -R "$work"

step "Install the add-in from the Delphi 3 distribution with Setup"
dist="$(cd "$bin/.." && pwd)/dist/Quillgate-Delphi3"
if [ ! -x "$dist/Setup" ] || ! have ide-host; then skip "the distribution (target dist) and ide-host"; exit 0; fi
# The demo's own Windows and program-files folders, where Setup puts the
# uninstaller and proposes the install folder.
mkdir -p "$data/Windows" "$data/Program Files"
"$bin/reg" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v SystemRoot /d "$data/Windows" /f >/dev/null
"$bin/reg" add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /d "$data/Program Files" /f >/dev/null
# Setup runs unattended: its dialog and message boxes are answered from a
# file, as a user would answer them (the debug log is written into the
# install folder, so it is the demo's own).
install="$data/Program Files/Quillgate"
rm -rf "$install"
cat > "$data/setup.answers" <<ANSWERS
dialog-text edDirectory "$install"
dialog-screenshot "$shots/00-setup.png"
dialog-click btnOk
ANSWERS
(cd "$dist" && QGT_SETUP_ANSWERS="$data/setup.answers" run ./Setup)
ls "$install"
run "$bin/reg" query 'HKCU\Software\Borland\Delphi\3.0\Version Control' /v VcsManager
key='HKCU\Software\Tessaline\Quillgate\Delphi\3.0'
# The update tip is for people, not for a walk-through.
"$bin/reg" add "$key\Tips" /v ShowUpdateTip /t REG_DWORD /d 0 /f >/dev/null

step "The add-in in the IDE host: add the project to SourceSafe, check out, edit, check in, get latest"
script="$data/demo.script"
cat > "$script" <<SCRIPT
echo -- open the project: the SourceSafe menu offers only to add it
open-project $work/Demo.dpr
poll
print-menu QGTMenuSS
screenshot main $shots/01-ide-unbound.png

echo -- Add To SourceSafe: bind the project to a new SourceSafe project \$/Demo, then add its files
dialog-text edProject Demo
dialog-screenshot $shots/02-add-project.png
dialog-click btnOk
dialog-next
dialog-screenshot $shots/03-add-files.png
dialog-click chkbKeepCheckedOut
dialog-click btnOKToAll
answer yes
menu QGTMnuAddToControl
menu QGTMenuAddCurrent
poll
print-menu QGTMenuSS

echo -- Check Out Util.pas
open $work/Util.pas
poll
print-status
dialog-text memoComment "Friendlier greeting"
dialog-screenshot $shots/04-check-out.png
dialog-click btnOKToAll
menu QGTMnuCheckOut
menu QGTMenuCheckOutCurrent
print-status

echo -- edit it
key Ctrl+End
type "{ Greets more warmly since the demo. }"
print-editor

echo -- Show Differences: the unsaved edit in the editor against SourceSafe's version
dialog-screenshot $shots/05-differences.png
menu QGTMnuShowDiff

echo -- Check In Util.pas
dialog-text memoComment "Friendlier greeting"
dialog-screenshot $shots/06-check-in.png
dialog-click btnOKToAll
menu QGTMnuCheckIn
menu QGTMenuCheckInCurrent
print-status

echo -- Get Latest Version of every file
dialog-click btnSelectAll
dialog-screenshot $shots/07-get-latest.png
dialog-click btnOKToAll
menu QGTMnuGetLatest
menu QGTMnuGetFiles
screenshot main $shots/08-ide-bound.png
screenshot editor $shots/09-editor.png

echo -- Type into lib/Strings.pas, checked in and read-only: the add-in offers to check it out first
open $work/lib/Strings.pas
poll
print-status
print-hint 3
key Ctrl+End
message-screenshot $shots/10-check-out-on-typing.png
answer yes
type "{ Typed into the checked-in file. }"
print-status
print-editor
screenshot editor $shots/11-editor-after-check-out.png

echo -- Check it in again from the status panel's menu
status-menu 3
dialog-text memoComment "A note"
dialog-click btnOKToAll
status-menu 3 QGTSMenuCheckIn
print-status
close-project
SCRIPT
run "$bin/ide-host" --script "$script"

step "Another user changes Util.pas and adds Notes.pas through SS; Synchronize gets them"
other="$data/other"
rm -rf "$other"
mkdir -p "$other"
run "$bin/ssadmin" -s "$db" adduser Other other-pw
as_other() { (cd "$other" && SSUSER=Other SSPWD=other-pw run "$bin/SS" "$@" -I-); }
as_other CP '$/Demo'
as_other Checkout Util.pas
chmod u+w "$other/Util.pas"
sed -i 's/Hello, /Hello there, /' "$other/Util.pas"
as_other Checkin Util.pas '-CFriendlier still'
cat > "$other/Notes.pas" <<'PAS'
unit Notes;

interface

const
  Note = 'Added by another user';

implementation

end.
PAS
as_other Add Notes.pas '-CA new unit'
sync_script="$data/synchronize.script"
cat > "$sync_script" <<SCRIPT
echo -- Synchronize: what differs between the project and \$/Demo
open-project $work/Demo.dpr
poll
dialog-click btnSelectAll
dialog-screenshot $shots/12-synchronize.png
dialog-click btnOKToAll
menu QGTMnuSynchronize
open $work/Util.pas
print-editor
close-project
SCRIPT
run "$bin/ide-host" --script "$sync_script"
ls "$work"

step "SourceSafe's command line on the result"
(cd "$work" &&
   run "$bin/SS" Dir '$/Demo' -R -I- &&
   run "$bin/SS" History '$/Demo/Util.pas' -I- &&
   { run "$bin/SS" Diff '$/Demo/Util.pas;1' '$/Demo/Util.pas' -I- || true; } &&
   run "$bin/SS" Status '$/Demo' -R -I-)

step "A label on the project through SS; the history window of Util.pas"
(cd "$work" && run "$bin/SS" Label '$/Demo' '-LDemo 1' '-CThe demo, synchronized' -I-)
history_script="$data/history.script"
cat > "$history_script" <<SCRIPT
echo -- Show History of Util.pas: its versions, newest first, and the project's label
open-project $work/Demo.dpr
open $work/Util.pas
poll
dialog-screenshot $shots/13-history.png
menu QGTMnuShowHistory
close-project
SCRIPT
run "$bin/ide-host" --script "$history_script"

step "The project explorer, opened on \$/Demo from the SourceSafe menu"
explorer_script="$data/explorer.script"
cat > "$explorer_script" <<SCRIPT
echo -- Project Explorer: the files of \$/Demo with their states, the other projects beside them
open-project $work/Demo.dpr
poll
menu QGTMnuProjectExplorer
screenshot "Project Explorer" $shots/14-explorer.png
close-project
SCRIPT
run "$bin/ide-host" --script "$explorer_script"
printf '\nScreenshots: %s\n' "$shots"

if [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  step "The IDE stays open on the project; close it to end the demo"
  run "$bin/ide-host" "$work/Demo.dpr"
fi

step "Done. Everything the demo made is under $data"
