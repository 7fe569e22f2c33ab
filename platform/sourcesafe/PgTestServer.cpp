#include "PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qgt::ss::test {

namespace {

QString g_reason;

// The newest installed server's programs (Debian keeps them per version).
QString findServerPrograms()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

// Runs a server program; as the postgres account when this process is root
// (the server refuses to run as root).
bool runProgram(const QString &program, QStringList args, bool asPostgres, QString &output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asPostgres) {
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("postgres"));
        args.prepend(QStringLiteral("-u"));
        p.start(QStringLiteral("runuser"), args);
    } else {
        p.start(program, args);
    }
    if (!p.waitForStarted(10000)) {
        output = p.errorString();
        return false;
    }
    p.waitForFinished(120000);
    output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool giveToPostgres(const QString &path)
{
    const passwd *pw = ::getpwnam("postgres");
    return pw && ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

} // namespace

PgTestServer *PgTestServer::instance()
{
    static std::unique_ptr<PgTestServer> server;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<PgTestServer> s(new PgTestServer);
        if (s->start(g_reason))
            server = std::move(s);
    }
    return server.get();
}

QString PgTestServer::reason() { return g_reason; }

bool PgTestServer::start(QString &why)
{
    m_bin = findServerPrograms();
    if (m_bin.isEmpty()) {
        why = QStringLiteral("PostgreSQL's server programs are not installed (no initdb under "
                             "/usr/lib/postgresql/*/bin; Debian package postgresql)");
        return false;
    }
    QByteArray pattern = QDir::temp().filePath(QStringLiteral("qgt-pg-XXXXXX")).toLocal8Bit();
    if (!::mkdtemp(pattern.data())) {
        why = QStringLiteral("no temporary folder for the server");
        return false;
    }
    m_folder = QString::fromLocal8Bit(pattern);
    m_dataDir = m_folder + QStringLiteral("/data");
    m_socketDir = m_folder + QStringLiteral("/socket");
    QDir().mkpath(m_dataDir);
    QDir().mkpath(m_socketDir);
    m_asPostgres = ::geteuid() == 0;
    if (m_asPostgres) {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        if (!giveToPostgres(m_dataDir) || !giveToPostgres(m_socketDir)) {
            why = QStringLiteral("running as root, and the postgres account can not own the server's folder");
            return false;
        }
    }
    QString out;
    if (!runProgram(m_bin + QStringLiteral("/initdb"),
                    {QStringLiteral("-D"), m_dataDir, QStringLiteral("-U"), QStringLiteral("qgt"),
                     QStringLiteral("--auth=trust"), QStringLiteral("--no-sync"), QStringLiteral("-E"),
                     QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                    m_asPostgres, out)) {
        why = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    const QString options = QStringLiteral("-k %1 -c listen_addresses= -c fsync=off -c full_page_writes=off "
                                           "-c max_connections=40 -c shared_buffers=32MB")
                                .arg(m_socketDir);
    if (!runProgram(m_bin + QStringLiteral("/pg_ctl"),
                    {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"), m_socketDir + QStringLiteral("/server.log"),
                     QStringLiteral("-w"), QStringLiteral("-o"), options, QStringLiteral("start")},
                    m_asPostgres, out)) {
        QFile log(m_socketDir + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        why = QStringLiteral("the server did not start: ") + out + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    m_running = true;
    return true;
}

QString PgTestServer::address(const QString &database) const
{
    return QStringLiteral("postgresql://%1/%2?user=qgt")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_socketDir)), database);
}

QString PgTestServer::logFile() const { return m_socketDir + QStringLiteral("/server.log"); }

QString PgTestServer::newDatabase()
{
    const QString name = QStringLiteral("qgt_%1_%2").arg(::getpid()).arg(++m_databases);
    PGconn *c = PQconnectdb(address(QStringLiteral("postgres")).toUtf8().constData());
    const QByteArray sql = "CREATE DATABASE " + name.toLatin1();
    PGresult *r = PQexec(c, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString error = QString::fromUtf8(PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error("the test database can not be created: " + error.toStdString());
    return address(name);
}

PgTestServer::~PgTestServer()
{
    if (m_running) {
        QString out;
        runProgram(m_bin + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("immediate"),
                    QStringLiteral("stop")},
                   m_asPostgres, out);
    }
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool PgTestServer::freeze(bool frozen)
{
    QFile pidFile(m_dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const pid_t main = pid_t(pidFile.readLine().trimmed().toLongLong());
    if (main <= 0)
        return false;
    std::vector<pid_t> processes{main};
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = pid_t(entry.toLongLong(&isNumber));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isNumber || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, not ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && pid_t(rest[1].toLongLong()) == main)
            processes.push_back(pid);
    }
    // The main process first when stopping (it would start new ones), last
    // when resuming.
    if (!frozen)
        std::reverse(processes.begin(), processes.end());
    for (pid_t pid : processes)
        ::kill(pid, frozen ? SIGSTOP : SIGCONT);
    return true;
}

} // namespace qgt::ss::test
