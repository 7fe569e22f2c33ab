// The journal of one replacement of installed files. QGTUpd first stages
// every new file beside its target ("<name>.qgtnew") and keeps a backup of
// every file it replaces ("<name>old<ext>"), both checked against their
// hashes; then it writes this journal into the install folder
// ("QGTUpd.journal"), and only then renames the staged files over their
// targets. Whoever finds a journal (the entry library before it loads the
// add-in, QGTUpd before it checks) knows an update was interrupted and can
// finish it or undo it (uReplacement.h), so the IDE never loads a mixture.
//
// The file, written atomically (temporary file, sync, rename):
//   QGTUpd journal 1
//   ide <IDE key>
//   build <build>
//   sequence <n>
//   file <new hash> <old hash, or - when there was no file> <name>
// one "file" line per replacement, hashes as hex BLAKE2b-256. The journal is
// trusted as much as the folder it lies in: whoever can write there can
// replace the files themselves.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct TJournalEntry {
    QString Name;       // the file's name in the install folder
    QByteArray NewHash; // of the new content
    QByteArray OldHash; // of the file it replaces; empty when there was none
    bool Existed() const { return !OldHash.isEmpty(); }
};

struct TInstallJournal {
    QString IdeKey;
    QString Build;
    qint32 Sequence = 0;
    QList<TJournalEntry> Entries;

    static inline const QString FileName = QStringLiteral("QGTUpd.journal");
    static QString PathIn(const QString &folder);
    static bool ExistsIn(const QString &folder);

    // Writes the journal into `folder` and makes it (and the folder entry)
    // durable before returning. Throws std::runtime_error naming the file.
    void WriteTo(const QString &folder) const;

    // The journal of `folder`; nothing when there is none. Throws
    // std::runtime_error when one is there but cannot be read or is not a
    // journal (then nobody can tell what to finish or undo).
    static std::optional<TInstallJournal> ReadFrom(const QString &folder);

    // Removes the journal (durably); throws std::runtime_error when it stays.
    static void RemoveFrom(const QString &folder);
};

// The hex BLAKE2b-256 hash of a file, read a block at a time; empty when it
// cannot be read.
QByteArray FileHash(const QString &path);

// Makes a file's content, or a folder's entries, durable; false when the
// system says it could not.
bool SyncFile(const QString &path);
bool SyncFolder(const QString &folder);
