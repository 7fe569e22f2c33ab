// The ide-host program's logic, kept out of main so tests can run it:
//   ide-host [--personality delphi3|cbuilder3] [--no-vcs] [--script FILE]
//            [PROJECT-OR-FILE...]
// Without --script the IDE window opens and runs until closed; with it the
// script runs (see SCRIPT.md) and the program ends with 0 when every command
// succeeded, 1 when one failed, 2 for a wrong command line.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace qgt::ide {

int runHost(const QStringList &arguments, QTextStream &out);

} // namespace qgt::ide
