#include "uQGTViewCopies.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "win/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QGT_DEFINE_SINGLETON(TQGTViewCopies, TSingleton)

TQGTViewCopies &QGTViewCopies() { return TQGTViewCopies::_Instance(); }

namespace {

const QLatin1String kLockSuffix(".lock");

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// "<pid>-XXXXXX.lock", as Folder makes them: the only names a sweep looks at.
bool IsInstanceLock(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+-[A-Za-z0-9]{6}\\.lock$"));
    return pattern.match(name).hasMatch();
}

// Whether `path` still names the file open as `fd`. A lock taken on a file
// that a sweep has meanwhile unlinked guards nothing.
bool StillNamed(int fd, const QString &path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes an instance's folder; true when it is gone. Only a real folder is
// entered: a link in its place is removed, never followed.
bool RemoveInstanceFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode))
        return QDir(folder).removeRecursively();
    return ::unlink(native.constData()) == 0;
}

} // namespace

QString TQGTViewCopies::Root()
{
    QString root;
    try {
        root = qgt::win::privateTempDirectory() + QStringLiteral("QGTView");
    } catch (const qgt::win::PrivateTempError &e) {
        throw EQGTException(QString::fromStdString(e.what()));
    }
    // Inside the private folder nobody else can have made it; it must only
    // be a folder and not a link.
    const QByteArray native = QFile::encodeName(root);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw EQGTException(QStringLiteral("Cannot create the temporary folder %1: %2").arg(root, SystemError()));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw EQGTException(QStringLiteral("The temporary folder %1 is not a folder").arg(root));
    return root + QLatin1Char('/');
}

QString TQGTViewCopies::Folder()
{
    if (!FolderPath.isEmpty())
        return FolderPath;
    const QString root = Root();
    // The lock comes first and the folder after it, so a folder whose lock is
    // free is always one nobody uses. A sweep may take a new lock before its
    // maker does and remove it; the name is then simply tried afresh.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray pattern = QFile::encodeName(root + QString::number(::getpid()) + QStringLiteral("-XXXXXX.lock"));
        const int fd = ::mkostemps(pattern.data(), int(kLockSuffix.size()), O_CLOEXEC);
        if (fd < 0)
            throw EQGTException(QStringLiteral("Cannot create a lock file in %1: %2").arg(root, SystemError()));
        const QString lock = QFile::decodeName(pattern);
        const QString folder = lock.chopped(kLockSuffix.size());
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, lock);
        if (locked && ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0) {
            LockFd = fd;
            FolderPath = folder + QLatin1Char('/');
            return FolderPath;
        }
        // Not locked: a sweep has the file and removes it. Locked, but the
        // folder's name is taken: the lock is of no use.
        if (locked)
            ::unlink(pattern.constData());
        ::close(fd);
    }
    throw EQGTException(QStringLiteral("Cannot create a temporary folder in %1").arg(root));
}

QString TQGTViewCopies::Keep(const QString &file)
{
    QString target;
    try {
        // Only a file of the private folder itself moves: nothing of the
        // user's, nothing of another folder in it.
        const QString privateFolder = qgt::win::privateTempDirectory();
        if (!file.startsWith(privateFolder) || file.mid(privateFolder.size()).contains(QLatin1Char('/')))
            throw EQGTException(QStringLiteral("%1 is not a temporary file").arg(file));
        target = qgt::win::createTempFile(Folder(), file, QGTGlobals().TempRandomRange);
    } catch (const qgt::win::PrivateTempError &e) {
        throw EQGTException(QString::fromStdString(e.what()));
    }
    // The empty file made for the name is replaced in one step; both lie in
    // folders only this user can enter.
    ::chmod(QFile::encodeName(file).constData(), 0400);
    if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString error = SystemError();
        ::unlink(QFile::encodeName(target).constData());
        throw EQGTException(QStringLiteral("Cannot keep %1 in %2: %3").arg(file, target, error));
    }
    return target;
}

void TQGTViewCopies::RemoveLeftovers()
{
    QString root;
    try {
        root = Root();
    } catch (const EQGTException &) {
        return; // no folder, nothing left over
    }
    const QStringList names = QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!IsInstanceLock(name))
            continue;
        const QString lock = root + name;
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A lock its process still holds (this one's too) refuses to be
        // taken. Taken, it is held until the folder and then the lock file
        // are gone, so no new instance can start on the name meanwhile; a
        // folder that would not go keeps its lock for the next start.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, lock)
            && RemoveInstanceFolder(lock.chopped(kLockSuffix.size())))
            ::unlink(QFile::encodeName(lock).constData());
        ::close(fd);
    }
}

void TQGTViewCopies::Done()
{
    if (LockFd < 0)
        return;
    if (RemoveInstanceFolder(FolderPath.chopped(1)))
        ::unlink(QFile::encodeName(FolderPath.chopped(1) + kLockSuffix).constData());
    ::close(LockFd);
    LockFd = -1;
    FolderPath.clear();
}
