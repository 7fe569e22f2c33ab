// bench_sswriters: writers of different files on one server database, with
// the server store's per-item locks against the single lock of the whole
// database (QGT_PG_SINGLE_WRITER=1 in every SS's environment), in one run.
//
// 8 clients (users w1..w8 of one database on a private PostgreSQL server,
// each with a working folder of its own) each check in 50 files of their
// own, one `SS Checkin <file> -K` after another, a line appended to the file
// before each; the clients run at the same time. The files stay checked out
// (-K), so every run of either mode does the same work. Each run measures
// both modes (side by side first in odd runs, the single lock first in even
// ones); the figures are medians of --runs runs.
//
// Printed per run and mode: the wall time from the clients' start to the
// last one's end, the check-ins' own times, the processor time the SS
// processes and the server used, and the time sessions spent waiting for
// locks, measured by the server: log_lock_waits is on and deadlock_timeout
// 1 ms for the benchmark's database, and every wait that outlasted that
// millisecond is logged when it ends with its length; the sum of those
// lengths over all sessions is the lock-wait time (shorter waits are left
// out). Then the ratio single lock / side by side, target >= 2.
//
// An SS command that fails is reported with its exact message, and the
// program exits 1; so it does when a client's working files differ from
// the database after a mode (a check-in that did not land).
//
// usage: bench_sswriters [--clients N] [--checkins N] [--sizes KB-KB] [--runs N]
//                        [--dir <scratch parent>] [--bin <folder of SS, mkss, ssadmin>] [--keep]
#include "BenchMain.h"
#include "BenchRun.h"
#include "BenchTree.h"
#include "LockWaits.h"
#include "PgTestServer.h"
#include "WriterClients.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <libpq-fe.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

using namespace qgt::bench;

namespace {

const char *const Usage = "usage: bench_sswriters [--clients N] [--checkins N] [--sizes KB-KB] [--runs N] "
                          "[--dir <scratch parent>] [--bin <folder of SS, mkss and ssadmin>] [--keep]";
constexpr double Target = 2.0; // single lock / side by side
constexpr int LockLogThresholdMs = 1;

struct Options : BenchOptions {
    int clients = 8;
    int checkins = 50;
    TreeSpec tree;
};

Options parseOptions(const QStringList &args)
{
    Options o;
    o.tree.minBytes = 1024;
    o.tree.maxBytes = 20 * 1024;
    parseBenchOptions(args, TakesBin | TakesKeep, Usage, o, [&o](const QStringList &all, int &i) {
        if (all[i] == u"--clients")
            o.clients = positiveNumberAfter(all, i);
        else if (all[i] == u"--checkins")
            o.checkins = positiveNumberAfter(all, i);
        else if (all[i] == u"--sizes")
            sizeRangeAfter(all, i, o.tree);
        else
            return false;
        return true;
    });
    o.tree.files = o.clients * o.checkins;
    o.tree.folders = o.clients;
    return o;
}

// One SQL command on the server as its superuser; throws with the server's
// message when it fails.
class ServerSession {
public:
    explicit ServerSession(const QString &address) : m_conn(PQconnectdb(address.toUtf8().constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error("can not reach the private server: " + std::string(PQerrorMessage(m_conn)));
    }
    ~ServerSession() { PQfinish(m_conn); }
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    QString value(const char *sql)
    {
        PGresult *r = PQexec(m_conn, sql);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString v = ok && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        if (!ok)
            throw std::runtime_error(std::string(sql) + ": " + PQerrorMessage(m_conn));
        return v;
    }

private:
    PGconn *m_conn;
};

// Processor seconds of a process and of its children it has waited for,
// from /proc/<pid>/stat (fields 14-17: utime, stime, cutime, cstime).
double processorSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' '); // f[0] is field 3
    double ticks = 0;
    for (int i = 11; i <= 14 && i < f.size(); ++i)
        ticks += f[i].toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

double childrenProcessorSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct ModeFigures {
    double wall = 0;
    LockWaits waits;
};

class Bench {
public:
    Bench(const Options &o, const QString &scratch) : m_o(o), m_scratch(scratch)
    {
        const QDir bin(o.bin);
        for (const char *name : {"SS", "mkss", "ssadmin"}) {
            const QString program = bin.filePath(QString::fromLatin1(name));
            if (!QFileInfo(program).isExecutable())
                throw std::runtime_error(program.toStdString() + " is missing: build SS, mkss and ssadmin first");
        }
        m_ss = bin.filePath(QStringLiteral("SS"));
        qputenv("QGT_REGISTRY_DIR", path(QStringLiteral("registry")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toLocal8Bit());
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
        qunsetenv("QGT_PG_SINGLE_WRITER");
    }

    void run()
    {
        setUp();
        std::vector<double> walls[2], waits[2];
        for (int r = 0; r < m_o.runs; ++r) {
            for (int i = 0; i < 2; ++i) {
                const WriterMode mode = (r % 2 == 0) == (i == 0) ? WriterMode::SideBySide : WriterMode::SingleLock;
                const ModeFigures f = measure(mode, r);
                walls[int(mode)].push_back(f.wall);
                waits[int(mode)].push_back(f.waits.seconds);
            }
        }
        const double side = median(walls[int(WriterMode::SideBySide)]);
        const double single = median(walls[int(WriterMode::SingleLock)]);
        const double ratio = side > 0 ? single / side : 0;
        say(QStringLiteral("writers (%1 clients x %2 SS Checkin): side by side %3 s, single lock %4 s, "
                           "ratio %5 (target >= %6, %7)")
                .arg(m_o.clients)
                .arg(m_o.checkins)
                .arg(side, 0, 'f', 3)
                .arg(single, 0, 'f', 3)
                .arg(ratio, 0, 'f', 2)
                .arg(Target)
                .arg(ratio >= Target ? QStringLiteral("met") : QStringLiteral("MISSED")));
        say(QStringLiteral("lock waits (all sessions together, waits over %1 ms as the server logged them): "
                           "side by side %2 s, single lock %3 s")
                .arg(LockLogThresholdMs)
                .arg(median(waits[int(WriterMode::SideBySide)]), 0, 'f', 3)
                .arg(median(waits[int(WriterMode::SingleLock)]), 0, 'f', 3));
    }

private:
    QString path(const QString &name) const { return QDir(m_scratch).filePath(name); }

    ProcessResult admin(const QString &program, const QStringList &args)
    {
        return runTimed(QDir(m_o.bin).filePath(program), args, m_scratch);
    }

    // The database on the server, its lock waits logged; the tree added by
    // Admin; each client's user, working folder and check-outs.
    void setUp()
    {
        auto *server = qgt::ss::test::PgTestServer::instance();
        if (!server)
            throw std::runtime_error("no PostgreSQL server: " + qgt::ss::test::PgTestServer::reason().toStdString());
        m_server = server;
        const QString address = server->newDatabase();
        {
            ServerSession s(address);
            const QString name = s.value("SELECT quote_ident(current_database())");
            s.value(QStringLiteral("ALTER DATABASE %1 SET log_lock_waits = on").arg(name).toUtf8().constData());
            s.value(QStringLiteral("ALTER DATABASE %1 SET deadlock_timeout = '%2ms'")
                        .arg(name)
                        .arg(LockLogThresholdMs)
                        .toUtf8()
                        .constData());
            m_postmaster = pid_t(s.value("SELECT pg_backend_pid()").toLongLong());
            m_postmaster = parentOf(m_postmaster);
        }
        m_database = path(QStringLiteral("db"));
        admin(QStringLiteral("mkss"), {m_database, QStringLiteral("--server"), address});
        qputenv("SSDIR", m_database.toLocal8Bit());
        const Tree tree = makeTree(path(QStringLiteral("W")), m_o.tree);
        say(QStringLiteral("setup: %1 clients (users w1..w%1), %2 files each of %3, one database on a private "
                           "PostgreSQL server (unix socket); %4 MB in all")
                .arg(m_o.clients)
                .arg(m_o.checkins)
                .arg(sizeRangeText(m_o.tree))
                .arg(double(tree.bytes) / 1e6, 0, 'f', 1));
        admin(QStringLiteral("SS"),
              {QStringLiteral("Add"), tree.root, QStringLiteral("-R"), QStringLiteral("-C-"), QStringLiteral("-I-")});
        for (int k = 0; k < m_o.clients; ++k) {
            WriterClient c;
            c.user = QStringLiteral("w%1").arg(k + 1);
            c.project = QStringLiteral("$/W/") + tree.folders[k];
            c.workFolder = path(QStringLiteral("work-") + c.user);
            for (const QString &file : tree.files)
                if (file.startsWith(tree.folders[k] + u'/'))
                    c.files << file.mid(tree.folders[k].size() + 1);
            admin(QStringLiteral("ssadmin"),
                  {QStringLiteral("-y"), QStringLiteral("Admin"), QStringLiteral("adduser"), c.user});
            c.environment = clientEnvironment(c.user);
            runAs(c, {QStringLiteral("Workfold"), c.project, c.workFolder});
            runAs(c, {QStringLiteral("Checkout"), c.project, QStringLiteral("-R")});
            m_clients.push_back(c);
        }
    }

    QProcessEnvironment clientEnvironment(const QString &user) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("SSUSER"), user);
        e.insert(QStringLiteral("SSPWD"), QString());
        e.insert(QStringLiteral("QGT_REGISTRY_DIR"), path(QStringLiteral("registry-") + user));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache-") + user));
        e.remove(QStringLiteral("QGT_PG_SINGLE_WRITER"));
        return e;
    }

    void runAs(const WriterClient &c, const QStringList &args, int expectedExit = 0)
    {
        const CommandOutcome o = runSs(m_ss, c.environment, args, m_scratch);
        if (o.exitCode != expectedExit)
            throw std::runtime_error(QStringLiteral("SS %1 as %2 failed (exit code %3): %4")
                                         .arg(args.join(u' '), c.user)
                                         .arg(o.exitCode)
                                         .arg(o.message)
                                         .toStdString());
    }

    ModeFigures measure(WriterMode mode, int run)
    {
        QFile log(m_server->logFile());
        const qint64 logStart = log.size();
        const double serverBefore = processorSeconds(m_postmaster);
        const double clientsBefore = childrenProcessorSeconds();
        const WriterRun result = runWriters(m_ss, m_clients, mode, run, m_scratch);
        const double clientsCpu = childrenProcessorSeconds() - clientsBefore;
        const double serverCpu = processorSeconds(m_postmaster) - serverBefore;
        ModeFigures f;
        f.wall = result.wall;
        if (!log.open(QIODevice::ReadOnly) || !log.seek(logStart))
            throw std::runtime_error("can not read the server's log " + log.fileName().toStdString());
        f.waits = lockWaitsInLog(log.readAll());
        const QString name =
            mode == WriterMode::SideBySide ? QStringLiteral("side by side") : QStringLiteral("single lock");
        say(QStringLiteral("run %1, %2: %3 check-ins in %4 s (each: median %5 s, slowest %6 s); processor time: "
                           "SS %7 s, server %8 s; lock waits %9")
                .arg(run + 1)
                .arg(name)
                .arg(result.checkinSeconds.size())
                .arg(result.wall, 0, 'f', 3)
                .arg(median(result.checkinSeconds), 0, 'f', 3)
                .arg(result.slowest, 0, 'f', 3)
                .arg(clientsCpu, 0, 'f', 1)
                .arg(serverCpu, 0, 'f', 1)
                .arg(describe(f.waits)));
        if (!result.failures.isEmpty())
            throw std::runtime_error(QStringLiteral("%1 of the check-ins failed (%2):\n%3")
                                         .arg(result.failures.size())
                                         .arg(name, result.failures.join(u'\n'))
                                         .toStdString());
        for (const WriterClient &c : m_clients)
            runAs(c, {QStringLiteral("Diff"), c.project, QStringLiteral("-R")}); // exit 1: a change did not land
        return f;
    }

    static pid_t parentOf(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        return pid_t(line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
    }

    const Options &m_o;
    QString m_scratch;
    QString m_ss;
    QString m_database;
    qgt::ss::test::PgTestServer *m_server = nullptr;
    pid_t m_postmaster = 0;
    std::vector<WriterClient> m_clients;
};

} // namespace

int main(int argc, char **argv)
{
    return runBenchmark(argc, argv, "bench_sswriters", [](const QStringList &args) {
        const Options o = parseOptions(args);
        const auto scratch = makeScratch(o);
        say(QStringLiteral("runs: %1 (each figure the median)").arg(o.runs));
        Bench(o, scratch->path()).run();
    });
}
