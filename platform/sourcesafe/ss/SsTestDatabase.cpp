/*
 * Gives each test its own SS database and runs the real SS program against it. The constructor
 * builds the database through the engine under a temporary folder and creates a work folder beside
 * it. moveDatabaseToServer replaces that database with one on the PostgreSQL test server, so it
 * must be called before anything opens it. environment() points SSDIR at the folder and logs in as
 * Admin, and startSs and ss fall back to it. openAs opens the same srcsafe.ini inside the test
 * process so tests can check results directly.
 */
#include "SsTestDatabase.h"

#include "PgTestServer.h"
#include "ssengine/DatabaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

SsTestDatabase::SsTestDatabase()
{
    m_databaseFolder = QDir(m_dir.path()).filePath(QStringLiteral("db"));
    qgt::ss::createDatabase(m_databaseFolder, m_adminPassword);
    QDir(m_dir.path()).mkpath(QStringLiteral("work"));
}

void SsTestDatabase::moveDatabaseToServer()
{
    auto *server = qgt::ss::test::PgTestServer::instance();
    if (!server)
        GTEST_SKIP() << "PostgreSQL store not tested: " << qgt::ss::test::PgTestServer::reason().toStdString();
    QDir(m_databaseFolder).removeRecursively();
    qgt::ss::createServerDatabase(m_databaseFolder, server->newDatabase(), m_adminPassword);
}

QProcessEnvironment SsTestDatabase::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QGT_REGISTRY_DIR"), m_registry.path());
    env.insert(QStringLiteral("SSDIR"), m_databaseFolder);
    env.insert(QStringLiteral("SSUSER"), QStringLiteral("Admin"));
    env.insert(QStringLiteral("SSPWD"), m_adminPassword);
    return env;
}

QProcess *SsTestDatabase::startSs(const QStringList &args, const QProcessEnvironment &env, const QString &workDir)
{
    auto *p = new QProcess;
    // A default-constructed environment is empty and gets Admin's; a caller's environment replaces
    // it completely, so it must carry SSDIR too.
    p->setProcessEnvironment(env.isEmpty() ? environment() : env);
    p->setWorkingDirectory(workDir.isEmpty() ? work() : workDir);
    // With standard input on the null device, a prompt reads end of input instead of blocking the
    // test.
    p->setStandardInputFile(QProcess::nullDevice());
    p->start(qgt::test::programPath(QStringLiteral("SS")), args);
    return p;
}

SsRun SsTestDatabase::ss(const QStringList &args, const QProcessEnvironment &env, const QString &workDir)
{
    std::unique_ptr<QProcess> p(startSs(args, env, workDir));
    SsRun r;
    // SS gets 10 s to start and 60 s to finish; otherwise it is killed and r keeps exit code -1
    // and empty output.
    if (!p->waitForStarted(10000) || !p->waitForFinished(60000)) {
        ADD_FAILURE() << "SS did not run: " << p->errorString().toStdString();
        p->kill();
        p->waitForFinished();
        return r;
    }
    // A crashed or killed SS reports -1, so it never passes as a zero exit.
    r.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    r.out = QString::fromUtf8(p->readAllStandardOutput());
    r.err = QString::fromUtf8(p->readAllStandardError());
    return r;
}

std::shared_ptr<IVSSDatabase> SsTestDatabase::openAs(const QString &user, const QString &password)
{
    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(QDir(m_databaseFolder).filePath(QStringLiteral("srcsafe.ini")), user, password);
    return db;
}

QString SsTestDatabase::work(const QString &name) const
{
    const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("work"));
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

void SsTestDatabase::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray SsTestDatabase::readFile(const QString &path)
{
    QFile f(path);
    // A missing file gives an empty array, so a content comparison fails instead of aborting the
    // test.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
