// Disk side of a hive file: change detection, whole-file reads, atomic
// replacement and the inter-process lock.
//
// Errors: RegistryError naming the file and the system's reason.
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <time.h>

namespace qgt::reg::detail {

// What a stat tells about a file; two stamps differ whenever the file was
// replaced or rewritten (modification time in nanoseconds, size, inode).
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &other) const;
};

FileStamp statFile(const QString &path);

// Reads the whole file and the stamp of exactly the file read. Returns false
// (empty bytes, stamp.exists false) when there is no such file.
bool readWholeFile(const QString &path, QByteArray &bytes, FileStamp &stamp);

// Replaces `path` with `bytes`: temporary file beside it, fsync, rename,
// fsync of the folder. The new file's modification time is later than
// `previous`'s even within one clock tick, so every reader's stamp sees the
// change. Keeps the previous file's permissions (new files: 0600).
FileStamp writeFileAtomically(const QString &path, const QByteArray &bytes, const FileStamp &previous);

// An exclusive flock on `lockPath` (created when missing, never removed, so
// every process locks the same inode), held for the object's lifetime.
class FileLock {
public:
    explicit FileLock(const QString &lockPath);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace qgt::reg::detail
