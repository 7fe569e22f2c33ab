#include "DatabaseFolder.h"

#include "Errors.h"
#include "Passwords.h"
#include "Schema.h"
#include "SqliteDb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <sys/vfs.h>

namespace qgt::ss {

namespace {

const QString IniName = QStringLiteral("srcsafe.ini");
const QString DataFileName = QStringLiteral("vss.db");

// The ini path the caller gave may differ in letter case from the file on
// disk ("SrcSafe.ini"): SourceSafe's paths are case-insensitive.
QString findCaseInsensitive(const QString &path)
{
    QFileInfo info(path);
    if (info.exists())
        return info.absoluteFilePath();
    QDir dir = info.absoluteDir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(name);
    }
    return {};
}

QString readDataPath(const QString &iniPath)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(ESS_BAD_DATABASE, QStringLiteral("The database ini file %1 can not be read: %2")
                                   .arg(QDir::toNativeSeparators(iniPath), file.errorString()));
    QTextStream in(&file);
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith(u';') || line.startsWith(u'['))
            continue;
        int eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(u"Data_Path", Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

void refuseNetworkFileSystem(const QString &path)
{
    struct statfs fs {};
    if (statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return; // a missing path fails later with its own message
    const unsigned long type = static_cast<unsigned long>(fs.f_type);
    const char *kind = nullptr;
    switch (type) {
    case 0x6969UL: kind = "NFS"; break;
    case 0x517BUL: kind = "SMB"; break;
    case 0xFF534D42UL: kind = "CIFS"; break;
    case 0xFE534D42UL: kind = "SMB2"; break;
    case 0x01021997UL: kind = "9P"; break;
    case 0x65735546UL: kind = "FUSE"; break; // sshfs and other remote file systems
    default: break;
    }
    if (kind)
        fail(ESS_BAD_DATABASE,
             QStringLiteral("The database at %1 is on a network file system (%2). "
                            "It must be on a local disk of the computer that runs SourceSafe.")
                 .arg(QDir::toNativeSeparators(path), QString::fromLatin1(kind)));
}

DatabaseLocation locateDatabase(const QString &iniPathOrFolder)
{
    if (iniPathOrFolder.trimmed().isEmpty())
        fail(ESS_BAD_DATABASE, QStringLiteral("No SourceSafe database was given (the srcsafe.ini path is empty)"));
    QString asked = iniPathOrFolder;
    if (QFileInfo(asked).isDir())
        asked = QDir(asked).filePath(IniName);
    const QString ini = findCaseInsensitive(asked);
    if (ini.isEmpty())
        fail(ESS_BAD_DATABASE, QStringLiteral("The SourceSafe database %1 does not exist")
                                   .arg(QDir::toNativeSeparators(asked)));
    DatabaseLocation loc;
    loc.iniPath = ini;
    loc.folder = QFileInfo(ini).absolutePath();
    loc.name = QFileInfo(loc.folder).fileName();
    refuseNetworkFileSystem(loc.folder);
    const QString dataPath = readDataPath(ini);
    if (dataPath.isEmpty())
        fail(ESS_BAD_DATABASE, QStringLiteral("%1 is not a SourceSafe database ini file (it has no Data_Path)")
                                   .arg(QDir::toNativeSeparators(ini)));
    QDir dataDir(QDir(loc.folder).absoluteFilePath(dataPath));
    loc.dataFile = dataDir.filePath(DataFileName);
    if (!QFileInfo::exists(loc.dataFile))
        fail(ESS_BAD_DATABASE, QStringLiteral("The data of the SourceSafe database %1 is missing (%2)")
                                   .arg(QDir::toNativeSeparators(ini), QDir::toNativeSeparators(loc.dataFile)));
    return loc;
}

DatabaseLocation createDatabase(const QString &folder, const QString &adminPassword)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("data")))
        fail(ESS_IO, QStringLiteral("The folder %1 can not be created").arg(QDir::toNativeSeparators(folder)));
    refuseNetworkFileSystem(dir.absolutePath());
    if (!findCaseInsensitive(dir.filePath(IniName)).isEmpty())
        fail(ESS_EXISTS, QStringLiteral("%1 already holds a SourceSafe database")
                             .arg(QDir::toNativeSeparators(dir.absolutePath())));
    checkPasswordLength(adminPassword);
    const QString dataFile = dir.absoluteFilePath(QStringLiteral("data/") + DataFileName);
    {
        Connection c(dataFile, true);
        Transaction t(c, Transaction::Write);
        createSchema(c, QDateTime::currentMSecsSinceEpoch());
        auto q = c.query("INSERT INTO users(name, pwhash) VALUES ('Admin', ?)");
        q->bind(1, hashPassword(adminPassword)).run();
        t.commit();
    }
    // The ini is written last: a folder without it is no database, so an
    // interrupted creation never leaves a half database that opens.
    QSaveFile ini(dir.absoluteFilePath(IniName));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        fail(ESS_IO, ini.errorString());
    QTextStream out(&ini);
    out << "; SourceSafe database (Quillgate stand-in)\n"
        << "Data_Path = data\n";
    out.flush();
    if (!ini.commit())
        fail(ESS_IO, QStringLiteral("%1 can not be written: %2").arg(ini.fileName(), ini.errorString()));
    return locateDatabase(dir.absoluteFilePath(IniName));
}

} // namespace qgt::ss
