#include "uInstallFolder.h"

#include "registry/Registry.h"
#include "win/FileNames.h"
#include "win/SystemFolders.h"

#include <QDir>

namespace qgt::setup {

QString ProgramFilesFolder()
{
    QString folder;
    reg::Registry registry(reg::Hive::LocalMachine);
    if (registry.openKeyReadOnly(QLatin1String(win::CurrentVersionKey)))
        folder = registry.readString(QLatin1String(win::ProgramFilesValue));
    folder = folder.trimmed();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString AbsoluteInstallFolder(const QString &typed)
{
    if (typed.isEmpty() || QDir::isAbsolutePath(typed))
        return typed;
    if (typed == u"~")
        return QDir::homePath();
    if (typed.startsWith(u"~/"))
        return QDir::homePath() + typed.mid(1);
    return ProgramFilesFolder() + typed;
}

} // namespace qgt::setup
