#include "MergedFile.h"

#include "Errors.h"
#include "FileIo.h"
#include "LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qgt::ss {

namespace {

[[noreturn]] void ioFail(const QString &what, const QString &path)
{
    fail(ESS_IO, QStringLiteral("%1 %2: %3")
                     .arg(what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
}

// Opens the temporary file and takes its lock; -1 with errno set when it can
// not be had. One whose name went away while its lock was awaited (the other
// merge renamed it) is opened anew.
int openLockedTemporary(const QByteArray &temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::lstat(temp.constData(), &named) == 0
            && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EBUSY;
    return -1;
}

} // namespace

void replaceWithMerged(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    struct stat original {};
    if (::stat(QFile::encodeName(path).constData(), &original) != 0)
        ioFail(QStringLiteral("Can not read"), path);
    // The same name for every merge of one file: a merge finds the one a
    // killed merge left.
    const QByteArray temp = temporaryNameFor(info, ".mrg");
    const int fd = openLockedTemporary(temp);
    if (fd < 0)
        ioFail(QStringLiteral("Can not write into the folder of"), path);
    auto discard = [&] {
        ::unlink(temp.constData());
        ::close(fd);
    };
    try {
        if (::ftruncate(fd, 0) != 0)
            ioFail(QStringLiteral("Can not write the merged text of"), path);
        const qsizetype half = bytes.size() / 2;
        writeAll(fd, bytes.constData(), half, path);
        mergeKillPoint("half-written");
        writeAll(fd, bytes.constData() + half, bytes.size() - half, path);
        // The user's changes live only here once the rename is done: on the
        // disk before the name moves.
        if (::fchmod(fd, original.st_mode & 07777) != 0 || ::fsync(fd) != 0)
            ioFail(QStringLiteral("Can not write the merged text of"), path);
    } catch (...) {
        discard();
        throw;
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        discard();
        errno = error;
        ioFail(QStringLiteral("Can not replace"), path);
    }
    ::close(fd); // the lock goes with it, after the rename
}

void mergeKillPoint(const char *point)
{
    const char *wanted = std::getenv("QGT_TEST_KILL_MERGE");
    if (wanted && std::strcmp(wanted, point) == 0)
        ::kill(::getpid(), SIGKILL);
}

} // namespace qgt::ss
