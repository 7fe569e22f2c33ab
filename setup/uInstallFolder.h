// Where an installation goes. What the user types is made absolute before
// anything is stored or copied: the IDE host loads "VcsManager" as it
// stands, so a relative path would name a different library in every
// folder the IDE is started from.
#pragma once

#include "uProductKind.h"

#include <QString>

namespace qgt::setup {

// The program-files folder: "ProgramFilesDir" of the local machine's
// current-version key, trimmed, with a separator at the end ("/" when the
// value is missing).
QString ProgramFilesFolder();

// `typed` made absolute: "~" and "~/..." start in the user's home folder,
// any other relative path inside the program-files folder; an absolute path
// and an empty text are returned as they are (nothing else is changed, so a
// trailing separator stays).
QString AbsoluteInstallFolder(const QString &typed);

} // namespace qgt::setup
