/*
 * Loops read(2) and write(2) on a file descriptor until the requested byte count has moved. A call
 * interrupted by a signal (EINTR) is retried, and a short transfer is continued from where it
 * stopped. Any other failure becomes an ESS_IO automation error that names the path and gives the
 * system's errno text.
 */
#include "FileIo.h"

#include "Errors.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qgt::ss {

namespace {

[[noreturn]] void ioFail(const char *what, const QString &path)
{
    fail(ESS_IO, QStringLiteral("File %1 can not be %2: %3")
                     .arg(QDir::toNativeSeparators(path), QString::fromLatin1(what),
                          QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

std::int64_t readFully(int fd, char *buffer, std::int64_t size, const QString &path)
{
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ioFail("read", path);
        // A zero-byte read means end of file, so the loop stops early and the caller gets a count
        // below size.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void writeAll(int fd, const char *data, std::int64_t size, const QString &path)
{
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            ioFail("written", path);
        done += w;
    }
}

} // namespace qgt::ss
