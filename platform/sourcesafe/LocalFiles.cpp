#include "LocalFiles.h"

#include "BlobStore.h"
#include "Errors.h"
#include "SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qgt::ss {

namespace {

QString native(const QString &p) { return QDir::toNativeSeparators(p); }
QString sysError() { return QString::fromLocal8Bit(std::strerror(errno)); }

[[noreturn]] void ioFail(const QString &what, const QString &path)
{
    fail(ESS_IO, QStringLiteral("%1 %2: %3").arg(what, native(path), sysError()));
}

} // namespace

LocalState statLocal(const QString &path)
{
    LocalState s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.writable = (st.st_mode & S_IWUSR) != 0;
    s.size = st.st_size;
    s.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

void writeWorkingFile(Connection &c, std::int64_t contentId, const QString &path, bool readOnly, long long mtimeMs)
{
    const QFileInfo info(path);
    const QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.~ss") + info.fileName() +
                                                 QStringLiteral(".XXXXXX"));
    QByteArray temp = pattern;
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // The folder is missing (in a get, the folder is there for all but
        // the first file, so it is created only when needed).
        if (!QDir().mkpath(info.absolutePath()))
            fail(ESS_IO, QStringLiteral("The folder %1 can not be created").arg(native(info.absolutePath())));
        temp = pattern;
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
    }
    if (fd < 0)
        ioFail(QStringLiteral("Can not write into the folder of"), path);
    try {
        writeContent(c, contentId, fd, path);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.constData());
        throw;
    }
    const mode_t mask = [] { mode_t m = ::umask(0); ::umask(m); return m; }();
    const mode_t mode = (readOnly ? 0444 : 0666) & ~mask;
    ::fchmod(fd, mode);
    if (mtimeMs > 0) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(mtimeMs / 1000);
        times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((mtimeMs % 1000) * 1000000);
        ::futimens(fd, times);
    }
    if (::close(fd) != 0) {
        ::unlink(temp.constData());
        ioFail(QStringLiteral("Can not write"), path);
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temp.constData());
        ioFail(QStringLiteral("Can not replace"), path);
    }
}

void setReadOnly(const QString &path, bool readOnly)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::stat(p.constData(), &st) != 0)
        return;
    const mode_t mask = [] { mode_t m = ::umask(0); ::umask(m); return m; }();
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(0222)) : (mode | (0222 & ~mask) | S_IWUSR);
    if (::chmod(p.constData(), mode) != 0)
        ioFail(QStringLiteral("Can not change the attributes of"), path);
}

void removeLocalFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        ioFail(QStringLiteral("Can not delete"), path);
}

void rememberFile(Connection &c, const QString &user, const QString &path, const QByteArray &hash)
{
    const LocalState s = statLocal(path);
    if (!s.exists)
        return;
    auto q = c.query("INSERT OR REPLACE INTO got_files(user, local_path, size, mtime_ns, ctime_ns, hash) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    q->bind(1, user).bind(2, QFileInfo(path).absoluteFilePath()).bind(3, s.size).bind(4, s.mtimeNs);
    q->bind(5, s.ctimeNs).bind(6, hash).run();
}

QByteArray localHash(Connection &c, const QString &user, const QString &path)
{
    const LocalState s = statLocal(path);
    if (!s.exists)
        return {};
    const QString absolute = QFileInfo(path).absoluteFilePath();
    {
        auto q = c.query("SELECT size, mtime_ns, ctime_ns, hash FROM got_files WHERE user = ? AND local_path = ?");
        q->bind(1, user).bind(2, absolute);
        if (q->step() && q->int64(0) == s.size && q->int64(1) == s.mtimeNs && q->int64(2) == s.ctimeNs)
            return q->blob(3);
    }
    const QByteArray hash = hashFile(path);
    // Remembering is an optimisation: when another writer holds the database
    // we simply hash again next time.
    try {
        rememberFile(c, user, path, hash);
    } catch (const SqliteError &e) {
        if (!e.isBusy())
            throw;
    }
    return hash;
}

} // namespace qgt::ss
