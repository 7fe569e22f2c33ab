// The uninstaller: what "QuillUnins /u <kind code> <library name>" does.
// It removes what makes the IDE load the add-in (the IDE's "VcsManager"
// value), the system's uninstall entry, and the three libraries in the
// install directory with the update checker's backups of them
// ("<name>old<ext>"). The add-in's settings, the other installed files and
// the install directory itself stay.
//
// Two guards beyond a plain run of the steps: a library name with a folder
// separator or ".." is refused before anything is asked (it would delete a
// file outside the install directory), and with no install directory on
// record ("Path" missing or empty) the file deletions are skipped, and the
// user is told, instead of addressing names at the root of the file system.
#pragma once

#include <QString>

namespace qgt::setup {

class TRemove {
public:
    // Reads the install directory of the IDE key's settings ("Path").
    explicit TRemove(const QString &ideKey);

    // The deletions in the install directory, in order: the add-in
    // library, the entry library ("QGT" + its fourth and fifth characters),
    // its map file, then the update checker's backup of each.
    static QStringList FilesOf(const QString &libraryName);

    // The name under which the update checker keeps the file it replaced:
    // "VssD3.so" -> "VssD3old.so", "QGTUpd" -> "QGTUpdold".
    static QString BackupNameOf(const QString &name);

    const QString InstallDirectory;
    const QString SettingsKey; // "\Software\Tessaline\Quillgate\" + IDE key
    const QString IdeVcsKey;   // "Software\Borland\" + IDE key + "\Version Control"
};

// A library name the uninstaller accepts: not empty, no separator, no "..".
bool IsPlainLibraryName(const QString &libraryName);

// The whole uninstall for the command line's kind code text and library
// name: the question, the removal, the messages. Returns 0 when the removal
// ran, 1 when it was refused, cancelled or ended by an error (shown through
// the application's default error report).
int RunUninstall(const QString &kindCodeText, const QString &libraryName);

} // namespace qgt::setup
