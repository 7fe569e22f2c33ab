/*
 * Gives each test a fresh database in a temporary folder: the SQLite file in its database folder,
 * or a new database on the tests' PostgreSQL server. SetUp must run first, since every helper
 * builds its paths from the database and working folders it sets. Sessions open through the
 * srcsafe.ini in the database folder. The file helpers write, read and add files under the working
 * folder.
 */
#include "SsTestFixture.h"

#include "PgTestServer.h"
#include "ssengine/DatabaseFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qgt::ss::test {

void SsTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    dbFolder = dir.filePath(QStringLiteral("db"));
    workFolder = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(workFolder);
    // The SQLite store needs nothing more, so it returns here; the rest is the PostgreSQL case
    // only.
    if (store() == Store::Sqlite) {
        createDatabase(dbFolder, QString());
        return;
    }
    PgTestServer *server = PgTestServer::instance();
    // Without a server the test is skipped, not failed; GTEST_SKIP returns from SetUp, which is
    // why OneFileTest checks IsSkipped before going on.
    if (!server)
        GTEST_SKIP() << "PostgreSQL store not tested: " << PgTestServer::reason().toStdString();
    createServerDatabase(dbFolder, server->newDatabase(), QString());
}

std::string storeName(const ::testing::TestParamInfo<Store> &param)
{
    return param.param == Store::Sqlite ? "Sqlite" : "Postgres";
}

std::shared_ptr<IVSSDatabase> SsTest::open(const QString &user, const QString &password)
{
    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(iniPath(), user, password);
    return db;
}

void SsTest::addUser(const QString &name, const QString &password) { open()->AddUser(name, password, false); }

QString SsTest::iniPath() const { return QDir(dbFolder).filePath(QStringLiteral("srcsafe.ini")); }

QString SsTest::work(const QString &relative) const { return QDir(workFolder).filePath(relative); }

void SsTest::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An existing file may be read-only, so the owner's write permission is added first so that
    // the truncating open can succeed.
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

QByteArray SsTest::readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as the text "<missing>", not as empty bytes, so an expected empty
    // content does not match it.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

bool SsTest::isWritable(const QString &path) { return QFileInfo(path).permissions() & QFileDevice::WriteOwner; }

std::shared_ptr<IVSSItem> SsTest::addFile(const std::shared_ptr<IVSSDatabase> &db, const QString &project,
                                          const QString &name, const QByteArray &content, int flags)
{
    const QString local = work(QStringLiteral("add/") + name);
    writeFile(local, content);
    return db->LookUpItem(project)->AddWorkingFile(local, QStringLiteral("added"), flags);
}

QStringList temporaryFiles(const QString &folder)
{
    QStringList found;
    // QDir::Hidden is needed because the names begin with a dot.
    QDirIterator it(folder, {QStringLiteral(".~ss*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

bool writeRandomFile(const QString &path, int megabytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QFile random(QStringLiteral("/dev/urandom"));
    if (!file.open(QIODevice::WriteOnly) || !random.open(QIODevice::ReadOnly))
        return false;
    for (int i = 0; i < megabytes; ++i) {
        // One MiB per block; a short read or write returns false and leaves a partial file behind.
        const QByteArray block = random.read(1 << 20);
        if (block.size() != (1 << 20) || file.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace qgt::ss::test
