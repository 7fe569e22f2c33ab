// Working files on the local disk: stat, atomic writes, read-only bit, times,
// and the remembered size/time/hash of each file the engine wrote or read
// (so status hashes only files changed since, as git's index does).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace qgt::ss {

class Connection;

struct LocalState {
    bool exists = false;
    bool writable = false;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
};

LocalState statLocal(const QString &path);

// Writes content `id` to `path` through a temporary file in the same folder
// and a rename, so a killed get leaves the old file or the new one; then sets
// the read-only bit and the modification time (ms since the epoch; 0 = now).
// Creates missing folders. Throws ESS_IO.
void writeWorkingFile(Connection &c, std::int64_t contentId, const QString &path, bool readOnly, long long mtimeMs);

void setReadOnly(const QString &path, bool readOnly);
void removeLocalFile(const QString &path);

// Remembers that `path` (as it is on disk now) has content hash `hash`.
void rememberFile(Connection &c, const QString &user, const QString &path, const QByteArray &hash);
// The hash of `path`: the remembered one while size and times are unchanged,
// else computed (and remembered). Empty when the file does not exist.
QByteArray localHash(Connection &c, const QString &user, const QString &path);

} // namespace qgt::ss
