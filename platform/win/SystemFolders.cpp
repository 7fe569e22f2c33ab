#include "SystemFolders.h"

#include "registry/Registry.h"

#include <QDir>
#include <QStandardPaths>

namespace qgt::win {

namespace {

QString defaultFolder(const QString &name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(u"quillgate/"_qs + name);
}

void seedValue(const QString &key, const QString &value, const QString &folderName)
{
    reg::Registry registry(reg::Hive::LocalMachine);
    if (registry.openKeyReadOnly(key) && registry.valueExists(value))
        return;
    const QString folder = defaultFolder(folderName);
    QDir().mkpath(folder);
    registry.openKey(key, true);
    registry.writeString(value, folder);
}

} // namespace

void seedSystemFolders()
{
    seedValue(QLatin1String(WindowsVersionKey), QLatin1String(WindowsDirectoryValue), u"Windows"_qs);
    seedValue(QLatin1String(CurrentVersionKey), QLatin1String(ProgramFilesValue), u"Program Files"_qs);
    reg::Registry registry(reg::Hive::LocalMachine);
    if (!registry.keyExists(QLatin1String(WindowsHelpKey)))
        registry.createKey(QLatin1String(WindowsHelpKey));
}

QString windowsDirectory()
{
    seedSystemFolders();
    reg::Registry registry(reg::Hive::LocalMachine);
    registry.openKeyReadOnly(QLatin1String(WindowsVersionKey));
    QString folder = registry.readString(QLatin1String(WindowsDirectoryValue)).trimmed();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace qgt::win
