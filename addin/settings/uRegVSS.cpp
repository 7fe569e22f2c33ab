#include "uRegVSS.h"

#include "core/uQGTGlobals.h"
#include "win/FileNames.h"

namespace {

// The SourceSafe integration library named by "SCCServerPath"; only its
// folder matters to us.
const QString SccLibrary = qgt::win::libraryFileName(QStringLiteral("SSSCC"));

// Folder + separator + name. An empty folder gives a name at the file-system
// root, never a bare name that would be looked for in the current folder or
// along the PATH.
QString inFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return QLatin1Char('/') + name;
    return qgt::win::joinPath(folder, name);
}

} // namespace

TRegVSS::TRegVSS() : TReg("TRegVSS")
{
    Registry->SetRootKey(qgt::reg::Hive::LocalMachine);
    Registry->SetKey(QGTGlobals().SSDatabasesKey);
}

QString TRegVSS::IniFileName() { return QStringLiteral("srcsafe.ini"); }

QString TRegVSS::CurrentDatabaseName()
{
    QString directory;
    {
        TRegKeySwitch to(*Registry, QGTGlobals().SSKey);
        directory = Registry->ReadString(QGTGlobals().SSCurrentValue, QString());
        directory = Registry->ReadString(QGTGlobals().SSApiCurrentValue, directory);
    }
    // Without a current folder nothing is current, even if some database was
    // entered without a folder.
    if (directory.isEmpty())
        return QString();
    const QString iniPath = inFolder(directory, IniFileName());
    QStringList names;
    DatabaseNames(names);
    for (const QString &name : names)
        if (DatabaseIniPath(name).compare(iniPath, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

void TRegVSS::SetCurrentDatabase(const QString &name)
{
    const QString directory = qgt::win::extractFileDir(DatabaseIniPath(name));
    TRegKeySwitch to(*Registry, QGTGlobals().SSKey);
    Registry->WriteString(QGTGlobals().SSApiCurrentValue, directory);
}

QString TRegVSS::SourceSafeDir()
{
    TRegKeySwitch to(*Registry, QGTGlobals().SSKey);
    return qgt::win::extractFileDir(Registry->ReadString(QGTGlobals().SSServerPathValue, QString()));
}

void TRegVSS::SetSourceSafeDir(const QString &directory)
{
    TRegKeySwitch to(*Registry, QGTGlobals().SSKey);
    Registry->WriteString(QGTGlobals().SSServerPathValue, inFolder(directory, SccLibrary));
}

void TRegVSS::DatabaseNames(QStringList &list) { Registry->GetValueNames(list); }

QString TRegVSS::DatabaseIniPath(const QString &name)
{
    return inFolder(Registry->ReadString(name, QString()), IniFileName());
}

void TRegVSS::WriteDatabase(const QString &name, const QString &iniPath)
{
    Registry->WriteString(name, qgt::win::extractFileDir(iniPath));
}

QString TRegVSS::SourceSafeExe() { return inFolder(SourceSafeDir(), qgt::win::programFileName(QStringLiteral("SS"))); }
