// The entry library the installer registers as the IDE's version-control
// manager (QGTD3.so for Delphi 3, QGTB3.so for C++Builder 3). It carries no
// add-in code: its QGTENTRY reads "DllName" under HKEY_CURRENT_USER
// "Software\Tessaline\Quillgate\<IDE key>", loads that library (the add-in)
// and forwards the call. The IDE key is fixed per build, as the library's
// name is: QGTD3 serves "Delphi\3.0", QGTB3 "C++Builder\3.0".
// Before it loads the add-in, it looks for the journal an interrupted update
// leaves in the install folder ("Path") and has the update checker finish
// or undo that update ("QGTUpd --repair <IDE key>", waited for), so the IDE
// never loads a mixture of two builds; an installation that stays mixed is
// not loaded.
// When the add-in cannot be reached, the reason goes to the debug output and
// QGTENTRY returns no client; the IDE then runs without version control.
// The add-in stays loaded until this library is unloaded.
#pragma once

#include "IdeInterfaces.h"

#include <QString>

namespace qgt::entry {

// The add-in library's entry as found through the registry, loading the
// library on first use; nullptr with `error` set when it cannot be reached.
TQGTEntryFunction resolveAddIn(const QString &ideKey, QString *error);

// Unloads the add-in library (also done when this library is unloaded).
void unloadAddIn();

} // namespace qgt::entry
