#include "PgTestServer.h"
#include "SsTestFixture.h"

#include "registry/Registry.h"
#include "win/ComServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qgt::ss::test {

class AdminAcrossStores : public AcrossStores<SsTest> {};

TEST_F(SsTest, RegisteredServerCreatesAWorkingDatabaseObject)
{
    const QString clsid = CLSID_VSSDatabase.toString();
    EXPECT_THROW(qgt::win::createRegisteredObject(clsid), qgt::win::ComServerError);
    ASSERT_TRUE(qgt::win::registerServerLibrary(QDir(qgt::test::binDir()).filePath(QStringLiteral("SSAPI.so"))));
    EXPECT_TRUE(qgt::win::registeredServerPath(clsid).endsWith(QStringLiteral("SSAPI.so")));
    auto db = std::static_pointer_cast<IVSSDatabase>(qgt::win::createRegisteredObject(clsid));
    ASSERT_TRUE(db);
    db->OpenDatabase(iniPath(), QStringLiteral("Admin"), QString());
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));
    try {
        db->LookUpItem(QStringLiteral("$/missing"));
        ADD_FAILURE() << "lookup of a missing path succeeded";
    } catch (const EVSSAutomationError &e) {
        EXPECT_EQ(e.code(), ESS_NOT_FOUND); // the server's errors reach the caller as automation errors
    }
}

TEST_F(SsTest, CreatingFailsCleanlyWhenTheLibraryIsMissing)
{
    qgt::win::registerInprocServer(CLSID_VSSDatabase.toString(), dir.filePath(QStringLiteral("gone/SSAPI.so")));
    try {
        qgt::win::createRegisteredObject(CLSID_VSSDatabase.toString());
        ADD_FAILURE() << "created an object from a missing library";
    } catch (const qgt::win::ComServerError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("does not exist")));
    }
    EXPECT_FALSE(qgt::win::registerServerLibrary(dir.filePath(QStringLiteral("gone/SSAPI.so"))));
}

TEST_F(SsTest, MkssCreatesRegistersAndMakesCurrent)
{
    const QString folder = dir.filePath(QStringLiteral("made"));
    QProcess p;
    p.start(qgt::test::programPath(QStringLiteral("mkss")),
            {folder, QStringLiteral("-name"), QStringLiteral("Demo"), QStringLiteral("-current")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("Software\\Microsoft\\SourceSafe\\Databases")));
    EXPECT_EQ(reg.readString(QStringLiteral("Demo")), folder);
    ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("Software\\Microsoft\\SourceSafe")));
    EXPECT_EQ(reg.readString(QStringLiteral("API Current Database")), folder);
    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(folder + QStringLiteral("/srcsafe.ini"), QStringLiteral("Admin"), QString());
    p.start(qgt::test::programPath(QStringLiteral("mkss")), {folder});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 100);
    EXPECT_TRUE(p.readAllStandardError().contains("already holds"));
}

TEST_P(AdminAcrossStores, SsadminManagesUsersAndChecksTheDatabase)
{
    auto run = [&](QStringList args) {
        QProcess p;
        args.prepend(dbFolder);
        args.prepend(QStringLiteral("-s"));
        p.start(qgt::test::programPath(QStringLiteral("ssadmin")), args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(),
                              QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    EXPECT_EQ(run({QStringLiteral("adduser"), QStringLiteral("joe"), QStringLiteral("pw")}).first, 0);
    EXPECT_TRUE(run({QStringLiteral("users")}).second.contains(QStringLiteral("joe")));
    EXPECT_EQ(run({QStringLiteral("multicheckout"), QStringLiteral("on")}).first, 0);
    EXPECT_TRUE(open()->AllowMultipleCheckouts());
    auto check = run({QStringLiteral("check")});
    EXPECT_EQ(check.first, 0) << check.second.toStdString();
    EXPECT_EQ(run({QStringLiteral("-y"), QStringLiteral("joe,bad"), QStringLiteral("users")}).first, 50);
}

QGT_ACROSS_STORES(AdminAcrossStores);

TEST_F(SsTest, MkssCreatesADatabaseOnAServerAndRefusesAnAddressWithAPassword)
{
    PgTestServer *server = PgTestServer::instance();
    if (!server)
        GTEST_SKIP() << "PostgreSQL store not tested: " << PgTestServer::reason().toStdString();
    const QString address = server->newDatabase();
    const auto mkss = [&](const QStringList &args) {
        QProcess p;
        p.start(qgt::test::programPath(QStringLiteral("mkss")), args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()));
    };
    const QString folder = dir.filePath(QStringLiteral("team"));
    const auto made =
        mkss({folder, QStringLiteral("--server"), address, QStringLiteral("-password"), QStringLiteral("team-pw")});
    ASSERT_EQ(made.first, 0) << made.second.toStdString();
    QFile ini(folder + QStringLiteral("/srcsafe.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains(("Server = " + address).toUtf8()));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/data"))) << "the data is on the server";
    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(folder + QStringLiteral("/srcsafe.ini"), QStringLiteral("Admin"), QStringLiteral("team-pw"));
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));

    const auto again = mkss({dir.filePath(QStringLiteral("second")), QStringLiteral("--server"), address});
    EXPECT_EQ(again.first, 100);
    EXPECT_TRUE(again.second.contains(QStringLiteral("already holds SourceSafe data"))) << again.second.toStdString();

    const auto withPassword = mkss({dir.filePath(QStringLiteral("third")), QStringLiteral("--server"),
                                    QStringLiteral("postgresql://joe:hunter2@localhost/vss")});
    EXPECT_EQ(withPassword.first, 100);
    EXPECT_TRUE(withPassword.second.contains(QStringLiteral("carries a password")))
        << withPassword.second.toStdString();
    EXPECT_FALSE(withPassword.second.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("third"))));
}

} // namespace qgt::ss::test
