// What SS Diff of a project reads from the database, kept between runs in
// the user's cache as git keeps its index: the projects below the one
// compared with each file's latest stored hash and size, and the user's
// remembered records of the working files below the folder. Reading it
// replaces two statements over every file of the tree.
//
// A snapshot is used only while the database's commit mark
// (Connection::commitMark) is the one it was read under, so it never says
// anything the database no longer says. Its file,
// $XDG_CACHE_HOME/quillgate/diff/<key>.snapshot in a folder only the user
// may enter, is named by a hash of what it was read for and holds that in
// full, so another database, user, project, folder or depth never matches.
// It is written whole under a temporary name, flushed to the disk and
// renamed; a file that does not decode completely, or names a file or
// project that could lead outside its folder, is ignored. The cache keeps
// the MaxSnapshots most recently written.
#pragma once

#include "LocalFiles.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qgt::ss {

struct StoredFile {
    QString name;
    QByteArray hash;                 // of the latest version; empty when it has no content
    std::int64_t size = -1;          // -1 when it has no content
    std::optional<GotRecord> record; // of the working file "<folder>/<name>", if remembered
};

struct StoredProject {
    QString path;    // "$/A/B"
    QString folder;  // the absolute local folder it is compared with
    int parent = -1; // index of the project holding it; -1 for the one compared
    std::vector<StoredFile> files;
};

struct TreeSnapshot {
    std::vector<StoredProject> projects; // the one compared first, then depth first
    // The user's other remembered files below the folder (names spelt
    // otherwise than in the project, files no longer in it), by absolute path.
    QHash<QString, GotRecord> otherRecords;
};

// What a snapshot was read for.
struct SnapshotKey {
    QString database; // the data file
    QString user;
    std::int64_t project = 0;
    QString folder; // absolute and clean
    bool recursive = false;
};

constexpr int MaxSnapshots = 16;

QByteArray encodeSnapshot(const SnapshotKey &key, const QString &mark, const TreeSnapshot &tree);
// Empty unless `bytes` is a whole snapshot for `key` read under `mark`. The
// compared project gets `rootPath` and the key's folder; the others' paths
// and folders are made from their names.
std::optional<TreeSnapshot> decodeSnapshot(const QByteArray &bytes, const SnapshotKey &key, const QString &mark,
                                           const QString &rootPath);

// The cache's file for `key`, read and decoded (empty when there is none
// that holds).
std::optional<TreeSnapshot> loadSnapshot(const SnapshotKey &key, const QString &mark, const QString &rootPath);
// Never fails: a snapshot that can not be saved is read from the database
// again next time.
void saveSnapshot(const SnapshotKey &key, const QString &mark, const TreeSnapshot &tree);
// The folder of the cache (not created); empty when the user has no cache
// folder (no home), and then nothing is kept.
QString snapshotFolder();

} // namespace qgt::ss
