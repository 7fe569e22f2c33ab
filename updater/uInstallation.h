// The installation QGTUpd updates, as Setup registered it under
// HKEY_CURRENT_USER "Software\Tessaline\Quillgate\<IDE key>": the install
// folder ("Path"), the add-in library ("DllName"), the library's version
// string and the sequence number of the last update installed
// ("UpdateSequence", written by QGTUpd itself).
//
// Files are replaced in "Path", so it must be believable before anything is
// offered: an existing absolute folder that holds the add-in library. A
// missing key, an empty, relative or missing folder, or a library elsewhere
// make the installation unusable, and Problem says why.
#pragma once

#include <QString>
#include <optional>

struct TInstallation {
    QString IdeKey;
    QString Path;                   // the install folder as registered
    QString DllName;                // the add-in library as registered
    QString Version;                // FileVersion of DllName; empty when it has none
    std::optional<qint32> Sequence; // highest update sequence installed; none before the first update
    QString Problem;                // empty when the installation can be updated

    bool Usable() const { return Problem.isEmpty(); }

    // Reads and checks the installation of `ideKey`. Never throws: a
    // registry that cannot be read is a Problem too.
    static TInstallation Read(const QString &ideKey);

    // The settings key of `ideKey` ("Software\Tessaline\Quillgate\" + key).
    static QString SettingsKey(const QString &ideKey);

    // Stores `sequence` as "UpdateSequence" (after a completed installation).
    // Throws reg::RegistryError when it cannot be written.
    static void WriteSequence(const QString &ideKey, qint32 sequence);
};
