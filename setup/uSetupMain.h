// Setup's command line: exactly three arguments whose first, upper-cased, is
// "/U" uninstall (kind code, library name) without any window of its own;
// anything else opens the installer dialog for the distribution in the
// current directory.
#pragma once

#include <QStringList>

namespace qgt::setup {

enum class SetupMode { Install, Uninstall };

// `arguments` without the program's own name.
SetupMode ModeOf(const QStringList &arguments);

// Runs Setup in the mode its arguments ask for, with `sourceFolder` as the
// distribution folder. Returns the exit code: 0 installed or removed, 1
// cancelled or failed (the reason was shown).
int RunSetup(const QStringList &arguments, const QString &sourceFolder);

} // namespace qgt::setup
