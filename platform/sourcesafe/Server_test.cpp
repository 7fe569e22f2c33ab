#include "SsTestFixture.h"

#include "registry/Registry.h"
#include "win/ComServer.h"

#include <QDir>
#include <QProcess>

namespace qgt::ss::test {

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

TEST_F(SsTest, SsadminManagesUsersAndChecksTheDatabase)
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

} // namespace qgt::ss::test
