// Working files on the local disk: stat, atomic writes, read-only bit, times,
// and the remembered size/times/inode/hash of each file the engine wrote or
// read (so status hashes only files changed since, as git's index does).
//
// A record is trusted only when the file's stat equals it in full (size,
// modification and change times in ns, inode) and the file had settled when
// the record was taken: its last change (ctime, which no one can set) lies
// in an earlier tick of the file system's clock. A file changed within the
// tick of being remembered could be changed again keeping every stat field,
// so it is hashed again.
#pragma once

#include "BlobStore.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qgt::ss {

class Connection;

struct LocalState {
    bool exists = false;
    bool writable = false;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    std::int64_t inode = -1;
};

// What got_files remembers of one working file.
struct GotRecord {
    LocalState seen;            // the stat when the hash was taken
    std::int64_t settledNs = 0; // a file changed before this (ns since the epoch) had settled then
    QByteArray hash;
};

LocalState statLocal(const QString &path);
// The same for `name` in the open folder `folderFd` (no path walk per file).
LocalState statLocalAt(int folderFd, const char *name);

// Writes content `id` to `path` through a temporary file in the same folder
// and a rename, so a killed get leaves the old file or the new one; then sets
// the read-only bit and the modification time (ms since the epoch; 0 = now).
// The temporary file has a short name of its own (".~ss" + 16 hex digits +
// ".tmp", whatever the length of the file's name); one left behind by a
// killed writer of the same file is removed. Creates missing folders.
// Throws ESS_IO, or ESS_BAD_DATABASE naming `label` for damaged content
// (then `path` is left as it was).
void writeWorkingFile(Connection &c, std::int64_t contentId, const QString &path, bool readOnly, long long mtimeMs,
                      const VersionLabel &label);
// A file written by writeCheckedFile: its stat right after it got its name, and
// the settle line taken just before (see GotRecord).
struct WrittenFile {
    LocalState state;
    std::int64_t settledNs = 0;
};
// writeWorkingFile for a content read by readSmallContent: unpacks and
// checks it first (ESS_BAD_DATABASE naming `label`, "$/P/a.txt version 3",
// when it is damaged; `path` is left as it was), then writes it the same
// way (a file not there yet appears under its name only when whole, without
// a temporary name). Uses no database connection, so a get runs it on a
// thread of its own.
WrittenFile writeCheckedFile(const PackedContent &content, const QString &path, bool readOnly, long long mtimeMs,
                             const QString &label);
// The temporary file beside a file: ".~ss", 16 hex digits of the name's
// hash and `suffix` (".tmp" for the engine's writes), so it fits the file
// system's 255-byte limit for every name a working file can have, and the
// next write of the same file finds (and removes) one left behind by a
// writer that was killed.
QByteArray temporaryNameFor(const QFileInfo &info, const char *suffix);
// Removes the temporary file of `path` when the writer that made it is gone.
void removeStaleTemporary(const QString &path);

void setReadOnly(const QString &path, bool readOnly);
void removeLocalFile(const QString &path);

// Remembers that `path` (as it is on disk now) has content hash `hash`.
void rememberFile(Connection &c, const QString &user, const QString &path, const QByteArray &hash);
// Remembers the file writeCheckedFile wrote at `absolutePath`, with hash `hash`.
void rememberWritten(Connection &c, const QString &user, const QString &absolutePath, const WrittenFile &written,
                     const QByteArray &hash);
// Remembers many files at once (a get's): a statement per block of
// RecordsPerStatement rows, so on a server a block costs one round trip.
// `records` pairs absolute, clean paths with what was seen of them.
void rememberAll(Connection &c, const QString &user, const std::vector<std::pair<QString, GotRecord>> &records);
constexpr std::size_t RecordsPerStatement = 64;
// The record of `absolutePath` for `user`, if any.
std::optional<GotRecord> gotRecord(Connection &c, const QString &user, const QString &absolutePath);
// True when `now` (the file's stat at this moment) shows the file exactly as
// `record` saw it, and it had settled by then.
bool recordHolds(const GotRecord &record, const LocalState &now);
// The hash of `path`: the remembered one while the record holds, else
// computed (and remembered). Empty when the file does not exist.
QByteArray localHash(Connection &c, const QString &user, const QString &path);
// Records of hashed working files not written yet. A file list asks about
// thousands of files one call at a time, and writing each record in a
// transaction of its own cost more than hashing the file: they are written
// together once a batch has gathered, and when the session ends. One lost
// (a killed process, a busy database) costs only a second hash later.
class PendingRecords {
public:
    static constexpr std::size_t Batch = 256;

    void add(const QString &absolutePath, const GotRecord &record);
    bool full() const { return m_records.size() >= Batch; }
    // Writes them, as `user`'s, in one transaction; they wait while `c` is
    // inside a transaction of its caller.
    void flush(Connection &c, const QString &user);

private:
    std::vector<std::pair<QString, GotRecord>> m_records; // by absolute path
};

// Hashes the existing file `absolutePath`, stat'ed as `now` just before; the
// record is added to `pending` (flushed when full) and returned.
GotRecord hashAndQueue(Connection &c, PendingRecords &pending, const QString &user, const QString &absolutePath,
                       const LocalState &now);

} // namespace qgt::ss
