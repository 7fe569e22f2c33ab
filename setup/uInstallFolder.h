// Where an installation goes. Each IDE has a folder of its own: the folder
// holds that IDE's QGTUpd.dat, so it is that IDE's update channel, and two
// IDEs sharing one folder would share (and overwrite) it. The dialog
// proposes "<program files>/Quillgate <display name>", and a folder that
// already holds another IDE's add-in library is refused.
//
// What the user types is made absolute before anything is stored or
// copied: the IDE host loads "VcsManager" as it stands, so a relative path
// would name a different library in every folder the IDE is started from.
#pragma once

#include "uProductKind.h"

#include <QString>

namespace qgt::setup {

// The program-files folder: "ProgramFilesDir" of the local machine's
// current-version key, trimmed, with a separator at the end ("/" when the
// value is missing).
QString ProgramFilesFolder();

// The folder the installer proposes for `kind`: the program-files folder +
// "Quillgate " + the display name ("Quillgate" for a kind outside the table).
QString DefaultInstallFolder(const TProductKind &kind);

// `typed` made absolute: "~" and "~/..." start in the user's home folder,
// any other relative path inside the program-files folder; an absolute path
// and an empty text are returned as they are (nothing else is changed, so a
// trailing separator stays).
QString AbsoluteInstallFolder(const QString &typed);

// The display name of another IDE whose add-in library ("Vss<letter><digit>"
// of a kind in the table other than `kind`) lies in `folder`; empty when
// there is none or the folder does not exist.
QString OtherInstallationIn(const QString &folder, const TProductKind &kind);

} // namespace qgt::setup
