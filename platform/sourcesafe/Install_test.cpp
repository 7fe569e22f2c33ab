// Installing the stand-in with install-sourcesafe.sh: the programs land in one
// folder, run from there, and the registry points clients at that folder.
#include "PgTestServer.h"
#include "SsTestFixture.h"
#include "ssengine/DatabaseFolder.h"

#include "registry/Registry.h"
#include "win/ComServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qgt::ss::test {

namespace {

const QString SourceSafeKey = QStringLiteral("Software\\Microsoft\\SourceSafe");

struct ProgramRun {
    int exitCode = -1;
    QString output;
};

ProgramRun runProgram(const QString &program, const QStringList &args,
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return ProgramRun{-1, QStringLiteral("did not finish")};
    return ProgramRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                      QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
}

ProgramRun install(const QStringList &args) { return runProgram(QStringLiteral(QGT_INSTALL_SCRIPT), args); }

// The environment of a program run as Admin (no password) on the database in
// `folder`.
QProcessEnvironment adminEnvironment(const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SSDIR"), folder);
    env.insert(QStringLiteral("SSUSER"), QStringLiteral("Admin"));
    env.insert(QStringLiteral("SSPWD"), QString());
    return env;
}

QString sccServerPath()
{
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    if (!reg.openKeyReadOnly(SourceSafeKey) || !reg.valueExists(QStringLiteral("SCCServerPath")))
        return {};
    return reg.readString(QStringLiteral("SCCServerPath"));
}

} // namespace

TEST_F(SsTest, InstallScriptPutsTheProgramsInOneFolderAndRegistersIt)
{
    const QString target = dir.filePath(QStringLiteral("Program Files/SourceSafe"));
    const ProgramRun r = install({target, qgt::test::binDir()});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();

    for (const char *name : {"SS", "ssadmin", "mkss", "SSAPI.so", "libqgtpgstore.so"}) {
        const QFileInfo f(QDir(target).filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.isFile()) << name;
        EXPECT_EQ(f.size(), QFileInfo(QDir(qgt::test::binDir()).filePath(QString::fromLatin1(name))).size()) << name;
    }
    const QString clsid = CLSID_VSSDatabase.toString();
    EXPECT_EQ(qgt::win::registeredServerPath(clsid), QDir(target).filePath(QStringLiteral("SSAPI.so")));
    EXPECT_EQ(sccServerPath(), QDir(target).filePath(QStringLiteral("SSSCC.so")));

    // The registered server is the installed copy and it works.
    auto db = std::static_pointer_cast<IVSSDatabase>(qgt::win::createRegisteredObject(clsid));
    ASSERT_TRUE(db);
    db->OpenDatabase(iniPath(), QStringLiteral("Admin"), QString());
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));
}

TEST_F(SsTest, InstalledProgramsRunFromTheirFolder)
{
    const QString target = dir.filePath(QStringLiteral("installed"));
    ASSERT_EQ(install({target, qgt::test::binDir()}).exitCode, 0);
    const QProcessEnvironment env = adminEnvironment(dbFolder);

    const ProgramRun whoami = runProgram(QDir(target).filePath(QStringLiteral("SS")), {QStringLiteral("Whoami")}, env);
    EXPECT_EQ(whoami.exitCode, 0) << whoami.output.toStdString();
    EXPECT_TRUE(whoami.output.contains(QStringLiteral("Admin"))) << whoami.output.toStdString();
    const ProgramRun users =
        runProgram(QDir(target).filePath(QStringLiteral("ssadmin")), {QStringLiteral("users")}, env);
    EXPECT_EQ(users.exitCode, 0) << users.output.toStdString();
    const ProgramRun made =
        runProgram(QDir(target).filePath(QStringLiteral("mkss")), {dir.filePath(QStringLiteral("second"))}, env);
    EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
}

// libpq and what it pulls in are loaded only for a database on a server, from
// the server store's module beside the programs.
TEST_F(SsTest, InstalledProgramsNeedNoServerLibraryForADatabaseInAFolder)
{
    const QString target = dir.filePath(QStringLiteral("installed"));
    ASSERT_EQ(install({target, qgt::test::binDir()}).exitCode, 0);
    for (const char *name : {"SS", "ssadmin", "mkss", "SSAPI.so"}) {
        const ProgramRun ldd = runProgram(QStringLiteral("ldd"), {QDir(target).filePath(QString::fromLatin1(name))});
        EXPECT_EQ(ldd.exitCode, 0) << name;
        EXPECT_FALSE(ldd.output.contains(QStringLiteral("libpq"))) << name << "\n" << ldd.output.toStdString();
    }
    ASSERT_TRUE(QFile::remove(QDir(target).filePath(QStringLiteral("libqgtpgstore.so"))));
    const QProcessEnvironment env = adminEnvironment(dbFolder);
    const ProgramRun whoami = runProgram(QDir(target).filePath(QStringLiteral("SS")), {QStringLiteral("Whoami")}, env);
    EXPECT_EQ(whoami.exitCode, 0) << whoami.output.toStdString();
    EXPECT_EQ(whoami.output, QStringLiteral("Admin\n"));
}

TEST_F(SsTest, AServerDatabaseIsOpenedThroughTheModuleBesideTheProgramsAndNamesItWhenMissing)
{
    PgTestServer *server = PgTestServer::instance();
    if (!server)
        GTEST_SKIP() << "PostgreSQL store not tested: " << PgTestServer::reason().toStdString();
    const QString serverDb = dir.filePath(QStringLiteral("on-server"));
    createServerDatabase(serverDb, server->newDatabase(), QString());
    const QString target = dir.filePath(QStringLiteral("installed"));
    ASSERT_EQ(install({target, qgt::test::binDir()}).exitCode, 0);
    QProcessEnvironment env = adminEnvironment(serverDb);
    const QString ss = QDir(target).filePath(QStringLiteral("SS"));
    const ProgramRun whoami = runProgram(ss, {QStringLiteral("Whoami")}, env);
    EXPECT_EQ(whoami.exitCode, 0) << whoami.output.toStdString();
    EXPECT_EQ(whoami.output, QStringLiteral("Admin\n"));
    // The automation server, a library, finds it beside itself too.
    auto db = std::static_pointer_cast<IVSSDatabase>(qgt::win::createRegisteredObject(CLSID_VSSDatabase.toString()));
    ASSERT_TRUE(db);
    db->OpenDatabase(QDir(serverDb).filePath(QStringLiteral("srcsafe.ini")), QStringLiteral("Admin"), QString());
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));

    // Without it the programs say what is missing; a module on the
    // library path from the environment is never taken instead.
    ASSERT_TRUE(QFile::remove(QDir(target).filePath(QStringLiteral("libqgtpgstore.so"))));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), qgt::test::binDir());
    for (const QString &program : {ss, QDir(target).filePath(QStringLiteral("ssadmin"))}) {
        const ProgramRun r =
            runProgram(program, {program == ss ? QStringLiteral("Whoami") : QStringLiteral("users")}, env);
        EXPECT_NE(r.exitCode, 0) << program.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("libqgtpgstore.so is not installed beside the programs in ")
                                      + QDir::toNativeSeparators(QFileInfo(target).canonicalFilePath())))
            << r.output.toStdString();
    }
}

TEST_F(SsTest, InstallingAgainOverTheSameFolderSucceeds)
{
    const QString target = dir.filePath(QStringLiteral("again"));
    ASSERT_EQ(install({target, qgt::test::binDir()}).exitCode, 0);
    const ProgramRun second = install({target, qgt::test::binDir()});
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(qgt::win::registeredServerPath(CLSID_VSSDatabase.toString()),
              QDir(target).filePath(QStringLiteral("SSAPI.so")));
}

TEST_F(SsTest, InstallScriptRefusesABinFolderWithoutThePrograms)
{
    const QString empty = dir.filePath(QStringLiteral("empty-bin"));
    QDir().mkpath(empty);
    const QString target = dir.filePath(QStringLiteral("target"));
    for (const QStringList &args : {QStringList{target, empty},
                                    QStringList{target, dir.filePath(QStringLiteral("no-such-bin"))}, QStringList{}}) {
        const ProgramRun r = install(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.output.isEmpty()) << "no reason given for " << args.join(u' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(QStringLiteral("SSAPI.so"))));
    EXPECT_TRUE(qgt::win::registeredServerPath(CLSID_VSSDatabase.toString()).isEmpty());
    EXPECT_TRUE(sccServerPath().isEmpty());
}

TEST_F(SsTest, SsadminRegisterFailsForAFolderWithoutTheServer)
{
    const ProgramRun r = runProgram(qgt::test::programPath(QStringLiteral("ssadmin")),
                                    {QStringLiteral("register"), dir.filePath(QStringLiteral("nothing"))});
    EXPECT_EQ(r.exitCode, 100);
    EXPECT_TRUE(r.output.contains(QStringLiteral("does not exist"))) << r.output.toStdString();
    EXPECT_TRUE(qgt::win::registeredServerPath(CLSID_VSSDatabase.toString()).isEmpty());
    EXPECT_TRUE(sccServerPath().isEmpty());
}

} // namespace qgt::ss::test
