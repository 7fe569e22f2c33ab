#include "FileNames.h"

#include <QDir>

namespace qgt::win {

namespace {

// Strips a Windows extension of the given kind ("exe", "dll"), any case.
QString stripWindowsExtension(const QString &name, const QString &extension)
{
    const QString suffix = QLatin1Char('.') + extension;
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        return name.left(name.size() - suffix.size());
    return name;
}

qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

QString programFileName(const QString &baseName) { return stripWindowsExtension(baseName, QStringLiteral("exe")); }

QString libraryFileName(const QString &baseName)
{
    QString base = stripWindowsExtension(baseName, QStringLiteral("dll"));
    if (base.endsWith(QLatin1String(".so")))
        return base;
    return base + QStringLiteral(".so");
}

QString libraryPattern(const QString &basePattern) { return libraryFileName(basePattern); }

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}

QString extractFileDir(const QString &path)
{
    const qsizetype at = lastSeparator(path);
    if (at < 0)
        return QString();
    if (at == 0)
        return path.left(1);
    return path.left(at);
}

QString extractFileName(const QString &path) { return path.mid(lastSeparator(path) + 1); }

} // namespace qgt::win
