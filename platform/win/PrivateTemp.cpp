#include "win/PrivateTemp.h"

#include "win/Environment.h"
#include "win/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qgt::win {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Makes `path` a directory of this user with mode 0700, or proves it is one.
void ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw PrivateTempError(QStringLiteral("Cannot create the temporary folder %1: %2").arg(path, systemError()));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        throw PrivateTempError(QStringLiteral("Cannot examine the temporary folder %1: %2").arg(path, systemError()));
    if (!S_ISDIR(info.st_mode))
        throw PrivateTempError(QStringLiteral("The temporary folder %1 is not a folder").arg(path));
    if (info.st_uid != ::geteuid())
        throw PrivateTempError(QStringLiteral("The temporary folder %1 belongs to another user").arg(path));
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw PrivateTempError(QStringLiteral("The temporary folder %1 is open to other users").arg(path));
}

// Creates `path` exclusively, never following a link; true on success.
bool createExclusively(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

QString privateTempDirectory()
{
    const QString folder = tempDirectory() + QStringLiteral("qgt-%1").arg(::geteuid());
    ensurePrivateFolder(folder);
    return folder + QLatin1Char('/');
}

QString makePrivateRunFolder(const QString &prefix)
{
    QByteArray pattern = QFile::encodeName(privateTempDirectory() + prefix + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        throw PrivateTempError(
            QStringLiteral("Cannot create a temporary folder in %1: %2").arg(privateTempDirectory(), systemError()));
    return QFile::decodeName(pattern) + QLatin1Char('/');
}

QString createTempFile(const QString &folder, const QString &name, int randomRange)
{
    const QString fileName = extractFileName(name);
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        throw PrivateTempError(QStringLiteral("'%1' is not a file name").arg(name));
    const QString candidate = joinPath(folder, fileName);
    if (createExclusively(candidate))
        return candidate;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const int n = int(QRandomGenerator::global()->bounded(randomRange));
        const QString numbered = joinPath(folder, base + QLatin1Char('-') + QString::number(n) + extension);
        if (createExclusively(numbered))
            return numbered;
    }
    throw PrivateTempError(
        QStringLiteral("Cannot create a temporary file for %1 in %2: %3").arg(fileName, folder, systemError()));
}

void removeFolder(const QString &folder) { QDir(folder).removeRecursively(); }

} // namespace qgt::win
