/*
 * Disk operations beneath a hive: stamps from stat or fstat to notice a changed file, whole-file
 * reads, replacement through a temporary file renamed over the target, and an flock-based lock. A
 * missing file is reported by return value, an absent stamp or false; the checked open, read,
 * write, fsync, rename and flock failures raise RegistryError with the path and strerror's text.
 * Interrupted reads, writes and locks (EINTR) are retried in place.
 */
#include "HiveFile.h"

#include "registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qgt::reg::detail {

namespace {

bool sameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Seconds decide first, nanoseconds only on equal seconds: {5, 900} is earlier than {6, 0}.
bool earlier(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

FileStamp stampOf(const struct stat &st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

[[noreturn]] void throwSystemError(const QString &action, const QString &path, int error)
{
    throw RegistryError(QStringLiteral("%1 %2: %3")
                            .arg(action, QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(error))));
}

// Closes a descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Loops because write may take fewer bytes than asked; e.g. 100 written of 300 leaves 200 and
// advances data by 100.
void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwSystemError(QStringLiteral("Cannot write"), path, errno);
        }
        data += written;
        left -= written;
    }
}

// Returns the current time when it is strictly later than previous, otherwise previous plus one
// nanosecond with carry, e.g. {10, 999999999} becomes {11, 0}; a coarse or stepped-back clock
// still yields a later modification time.
timespec laterThan(const timespec &previous)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (earlier(previous, now))
        return now;
    timespec next = previous;
    if (++next.tv_nsec >= 1000000000) {
        next.tv_nsec = 0;
        ++next.tv_sec;
    }
    return next;
}

// fsync on the folder makes the renamed entry durable; if the folder cannot be opened the step is
// skipped without error.
void syncFolder(const QString &folder)
{
    Descriptor dir;
    dir.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd >= 0)
        ::fsync(dir.fd); // best effort: the rename itself is already atomic
}

} // namespace

// Two stamps of missing files are equal whatever their other fields hold; a missing and an
// existing file never are.
bool FileStamp::operator==(const FileStamp &other) const
{
    if (exists != other.exists)
        return false;
    if (!exists)
        return true;
    return device == other.device && inode == other.inode && size == other.size && sameTime(modified, other.modified)
           && sameTime(changed, other.changed);
}

// ENOTDIR is treated like ENOENT: a path through something that is not a folder has no file
// either.
FileStamp statFile(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileStamp();
        throwSystemError(QStringLiteral("Cannot examine"), path, errno);
    }
    return stampOf(st);
}

bool readWholeFile(const QString &path, QByteArray &bytes, FileStamp &stamp)
{
    // Outputs are reset first, so the false return leaves empty bytes and an absent stamp.
    bytes.clear();
    stamp = FileStamp();
    Descriptor file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throwSystemError(QStringLiteral("Cannot open"), path, errno);
    }
    struct stat st {};
    // fstat on the open descriptor stamps the very file being read, even if the path is replaced
    // right after open.
    if (::fstat(file.fd, &st) != 0)
        throwSystemError(QStringLiteral("Cannot examine"), path, errno);
    stamp = stampOf(st);
    // The size only reserves memory; reading continues to end of file, so a file that grew
    // meanwhile is read whole.
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwSystemError(QStringLiteral("Cannot read"), path, errno);
        }
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
    }
    return true;
}

FileStamp writeFileAtomically(const QString &path, const QByteArray &bytes, const FileStamp &previous)
{
    // The temporary sits beside the target, on the same filesystem, which rename needs to replace
    // the file in one step.
    const QString temporary = path + QStringLiteral(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    mode_t mode = 0600;
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        mode = old.st_mode & 07777;
    try {
        Descriptor file;
        file.fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file.fd < 0)
            throwSystemError(QStringLiteral("Cannot create"), temporary, errno);
        writeAll(file.fd, bytes, temporary);
        ::fchmod(file.fd, mode);
        // With no previous file the reference is {0, 0}, so the current time is used.
        const timespec modified = laterThan(previous.exists ? previous.modified : timespec{});
        const timespec times[2] = {{0, UTIME_NOW}, modified};
        ::futimens(file.fd, times);
        if (::fsync(file.fd) != 0)
            throwSystemError(QStringLiteral("Cannot write"), temporary, errno);
        if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0)
            throwSystemError(QStringLiteral("Cannot replace"), path, errno);
    } catch (...) {
        ::unlink(temporaryName.constData());
        throw;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return statFile(path);
}

FileLock::FileLock(const QString &lockPath)
{
    m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throwSystemError(QStringLiteral("Cannot open the lock file"), lockPath, errno);
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(m_fd);
        throwSystemError(QStringLiteral("Cannot lock"), lockPath, error);
    }
}

FileLock::~FileLock()
{
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

} // namespace qgt::reg::detail
