#include "ssengine/DatabaseFolder.h"

#include "Clock.h"
#include "Errors.h"
#include "Passwords.h"
#include "PgStore.h"
#include "Schema.h"
#include "SqliteDb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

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

// The value of `key` in the ini (keys without letter case), empty if absent.
QString readIniValue(const QString &iniPath, QStringView key)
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
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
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
    case 0x6969UL:
        kind = "NFS";
        break;
    case 0x517BUL:
        kind = "SMB";
        break;
    case 0xFF534D42UL:
        kind = "CIFS";
        break;
    case 0xFE534D42UL:
        kind = "SMB2";
        break;
    case 0x01021997UL:
        kind = "9P";
        break;
    case 0x65735546UL:
        kind = "FUSE";
        break; // sshfs and other remote file systems
    default:
        break;
    }
    if (kind)
        fail(ESS_BAD_DATABASE, QStringLiteral("The database at %1 is on a network file system (%2). "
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
        fail(ESS_BAD_DATABASE,
             QStringLiteral("The SourceSafe database %1 does not exist").arg(QDir::toNativeSeparators(asked)));
    DatabaseLocation loc;
    loc.iniPath = ini;
    loc.folder = QFileInfo(ini).absolutePath();
    loc.name = QFileInfo(loc.folder).fileName();
    const QString server = readIniValue(ini, u"Server");
    if (!server.isEmpty()) {
        // The data is on the server: the folder holds only the ini, so it
        // may be shared over the network like any other file.
        try {
            checkServerAddress(server);
        } catch (const SqliteError &e) {
            failUnreadable(loc.folder, e.reason());
        }
        loc.server = server;
        return loc;
    }
    refuseNetworkFileSystem(loc.folder);
    const QString dataPath = readIniValue(ini, u"Data_Path");
    if (dataPath.isEmpty())
        failUnreadable(loc.folder,
                       QStringLiteral("%1 names no data folder (Data_Path)").arg(QDir::toNativeSeparators(ini)));
    QDir dataDir(QDir(loc.folder).absoluteFilePath(dataPath));
    loc.dataFile = dataDir.filePath(DataFileName);
    if (!QFileInfo::exists(loc.dataFile))
        failUnreadable(loc.folder,
                       QStringLiteral("its data file %1 is missing").arg(QDir::toNativeSeparators(loc.dataFile)));
    if (!QFileInfo(loc.dataFile).isFile()) // a folder, or a pipe that would block the reader
        failUnreadable(loc.folder,
                       QStringLiteral("its data file %1 is not a file").arg(QDir::toNativeSeparators(loc.dataFile)));
    return loc;
}

void failUnreadable(const QString &folder, const QString &reason)
{
    fail(ESS_BAD_DATABASE, QStringLiteral("%1 does not hold a readable SourceSafe database: %2")
                               .arg(QDir::toNativeSeparators(folder), reason));
}

namespace {

// The first bytes and the size of a data file, read through SQLite's own
// file layer. Closing any descriptor of a file drops every POSIX lock the
// process holds on it, the locks of its SQLite connections included: another
// program closing the database would then take it for unused, fold the
// write-ahead log back and remove it while this process still writes into
// it, and those writes would be lost. SQLite's layer knows the connections
// of the process and keeps the descriptor open until their locks are gone.
struct DataFileStart {
    QByteArray bytes;
    qint64 size = 0;
};

DataFileStart readDataFileStart(const DatabaseLocation &loc, int count)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        failUnreadable(loc.folder, QStringLiteral("its data file can not be read (no file layer)"));
    std::vector<char> space(size_t(vfs->szOsFile));
    auto *file = reinterpret_cast<sqlite3_file *>(space.data());
    const QByteArray name = QFile::encodeName(loc.dataFile) + QByteArray(4, '\0'); // as SQLite lays names out
    int flags = 0;
    int rc = vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    DataFileStart start;
    if (rc == SQLITE_OK) {
        sqlite3_int64 size = 0;
        rc = file->pMethods->xFileSize(file, &size);
        start.size = size;
        if (rc == SQLITE_OK) {
            start.bytes.resize(int(std::min<sqlite3_int64>(size, count)));
            rc = file->pMethods->xRead(file, start.bytes.data(), int(start.bytes.size()), 0);
        }
    }
    if (file->pMethods)
        file->pMethods->xClose(file);
    if (rc != SQLITE_OK)
        failUnreadable(loc.folder,
                       QStringLiteral("its data file can not be read (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return start;
}

} // namespace

void checkDataFileHeader(const DatabaseLocation &loc)
{
    // Checked before SQLite opens the file: a file cut short or with a
    // damaged header must be refused without being touched.
    if (!loc.server.isEmpty())
        return;
    const DataFileStart start = readDataFileStart(loc, 100);
    const qint64 size = start.size;
    const QByteArray &header = start.bytes;
    const auto byte = [&](int i) { return static_cast<unsigned char>(header[i]); };
    const auto word32 = [&](int i) {
        return (quint32(byte(i)) << 24) | (quint32(byte(i + 1)) << 16) | (quint32(byte(i + 2)) << 8) | byte(i + 3);
    };
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        failUnreadable(loc.folder, QStringLiteral("its data file is not a SourceSafe data file"));
    const quint32 raw = (quint32(byte(16)) << 8) | byte(17);
    const qint64 pageSize = raw == 1 ? 65536 : raw;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || byte(21) != 64 || byte(22) != 32
        || byte(23) != 32)
        failUnreadable(loc.folder, QStringLiteral("the header of its data file is damaged"));
    // 1: rollback journal (as SQLite's own tools leave a file), 2: write-ahead log.
    if (byte(18) != byte(19) || (byte(18) != 1 && byte(18) != 2))
        failUnreadable(loc.folder, QStringLiteral("the header of its data file is damaged"));
    // The page count in the header is valid when the two change counters agree.
    const qint64 pages = word32(24) == word32(92) ? qint64(word32(28)) : 0;
    if (size % pageSize != 0 || size < pages * pageSize)
        failUnreadable(loc.folder, QStringLiteral("its data file is cut short"));
}

namespace {

// Files of a database are shared by the team's group and no one else: the
// folder is 2770 (group-writable, new files inherit its group), every file
// 0660, whatever the umask of the user who creates it.
constexpr mode_t FolderMode = 02770;
constexpr mode_t FileMode = 0660;

void setMode(const QString &path, mode_t mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        fail(ESS_IO, QStringLiteral("The permissions of %1 can not be set: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
}

// Creates `path` empty with FileMode (SQLite then gives its log files the
// same mode).
void createFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FileMode);
    if (fd < 0)
        fail(ESS_IO, QStringLiteral("%1 can not be created: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    const int rc = ::fchmod(fd, FileMode);
    ::close(fd);
    if (rc != 0)
        setMode(path, FileMode);
}

void writeIni(const QString &path, const QByteArray &text)
{
    createFile(path);
    QFile ini(path);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        fail(ESS_IO, ini.errorString());
    if (ini.write(text) != text.size() || !ini.flush() || ::fsync(ini.handle()) != 0)
        fail(ESS_IO,
             QStringLiteral("%1 can not be written: %2").arg(QDir::toNativeSeparators(path), ini.errorString()));
}

// A folder being made into a database, removed unless kept.
class BuildFolder {
public:
    explicit BuildFolder(const QString &parent)
    {
        QByteArray pattern = QFile::encodeName(QDir(parent).absoluteFilePath(QStringLiteral(".mkss-XXXXXX")));
        if (!::mkdtemp(pattern.data()))
            fail(ESS_IO, QStringLiteral("A database can not be made in %1: %2")
                             .arg(QDir::toNativeSeparators(parent), QString::fromLocal8Bit(std::strerror(errno))));
        m_path = QFile::decodeName(pattern);
    }
    ~BuildFolder()
    {
        if (!m_kept)
            QDir(m_path).removeRecursively();
    }
    BuildFolder(const BuildFolder &) = delete;
    BuildFolder &operator=(const BuildFolder &) = delete;
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// True when `path` does not exist or is an empty folder (rename replaces it).
bool isFreeTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return info.isDir() && !info.isSymLink()
           && QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

// The checks every new database folder passes; returns the absolute target.
QString checkNewDatabaseFolder(const QString &folder, const QString &adminPassword)
{
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    checkPasswordLength(adminPassword);
    if (!findCaseInsensitive(QDir(target).filePath(IniName)).isEmpty())
        fail(ESS_EXISTS,
             QStringLiteral("%1 already holds a SourceSafe database").arg(QDir::toNativeSeparators(target)));
    if (!isFreeTarget(target))
        fail(ESS_EXISTS, QStringLiteral("%1 exists and is not empty; a database is made in a new or empty folder")
                             .arg(QDir::toNativeSeparators(target)));
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        fail(ESS_IO, QStringLiteral("The folder %1 can not be created").arg(QDir::toNativeSeparators(parent)));
    return target;
}

void putInPlace(BuildFolder &build, const QString &target)
{
    if (::rename(QFile::encodeName(build.path()).constData(), QFile::encodeName(target).constData()) != 0)
        fail(ESS_IO, QStringLiteral("The database can not be put in place at %1: %2")
                         .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno))));
    build.keep();
}

} // namespace

DatabaseLocation createDatabase(const QString &folder, const QString &adminPassword)
{
    const QString target = checkNewDatabaseFolder(folder, adminPassword);
    const QString parent = QFileInfo(target).absolutePath();
    refuseNetworkFileSystem(parent);
    // Everything is made in a new folder beside the target and renamed into
    // place at the end: a creation that fails part-way leaves nothing, so
    // trying again works.
    BuildFolder build(parent);
    setMode(build.path(), FolderMode);
    const QString dataFolder = QDir(build.path()).filePath(QStringLiteral("data"));
    if (!QDir().mkdir(dataFolder))
        fail(ESS_IO, QStringLiteral("The folder %1 can not be created").arg(QDir::toNativeSeparators(dataFolder)));
    setMode(dataFolder, FolderMode);
    const QString dataFile = QDir(dataFolder).filePath(DataFileName);
    createFile(dataFile);
    {
        Connection c(dataFile, false);
        c.useWriteAheadLog();
        Transaction t(c, Transaction::Write);
        createSchema(c, clock::nowMs());
        auto q = c.query("INSERT INTO users(name, pwhash) VALUES ('Admin', ?)");
        q->bind(1, hashPassword(adminPassword)).run();
        t.commit();
    }
    writeIni(QDir(build.path()).filePath(IniName), "; SourceSafe database (Quillgate stand-in)\nData_Path = data\n");
    putInPlace(build, target);
    return locateDatabase(QDir(target).absoluteFilePath(IniName));
}

DatabaseLocation createServerDatabase(const QString &folder, const QString &serverUrl, const QString &adminPassword)
{
    try {
        checkServerAddress(serverUrl);
    } catch (const SqliteError &e) {
        fail(ESS_BAD_DATABASE, QString::fromStdString(e.what()));
    }
    const QString target = checkNewDatabaseFolder(folder, adminPassword);
    BuildFolder build(QFileInfo(target).absolutePath());
    setMode(build.path(), FolderMode);
    writeIni(QDir(build.path()).filePath(IniName),
             "; SourceSafe database (Quillgate stand-in) on a database server\nServer = " + serverUrl.toUtf8() + '\n');
    try {
        auto c = Connection::openServer(serverUrl);
        if (schemaVersionOf(*c) != 0)
            fail(ESS_EXISTS, QStringLiteral("The database server's database already holds SourceSafe data"));
        Transaction t(*c, Transaction::Write);
        createSchema(*c, clock::nowMs());
        auto q = c->query("INSERT INTO users(name, pwhash) VALUES ('Admin', ?)");
        q->bind(1, hashPassword(adminPassword)).run();
        t.commit();
    } catch (const SqliteError &e) {
        fail(ESS_BAD_DATABASE, QStringLiteral("The database can not be made on the server: %1").arg(e.reason()));
    }
    putInPlace(build, target);
    return locateDatabase(QDir(target).absoluteFilePath(IniName));
}

} // namespace qgt::ss
