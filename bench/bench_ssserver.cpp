// bench_ssserver: the SS program against a database on a PostgreSQL server
// beside the same database in its folder's SQLite file, in one run, on
// bench_sourcesafe's tree (10,000 text files of 1-100 KB in 100 folders):
//
//   add:     SS Add <tree> -R into each store (timed once, for information)
//   get:     SS Get $/Bench -R -GL<empty folder>
//   status:  SS Diff $/Bench -R against the working folder (every file's
//            state against the database), SS Dir $/Bench -R (the listing)
//            and SS Status $/Bench -R (the check-outs)
//
// The server is a private one started for the run (initdb in the scratch
// folder, a unix socket, as the tests use), so the figures show what the
// store costs, not a network. Each figure is the median of --runs runs, the
// two stores alternating; the status commands get one untimed warm-up each.
// The ratio printed is server / SQLite (no target: a team chooses the server
// for sharing, this says what it costs). The program checks that each got
// copy equals the tree and fails (exit 1) otherwise.
//
// usage: bench_ssserver [--files N] [--folders N] [--runs N] [--dir <scratch parent>] [--bin <folder of SS, mkss>]
#include "BenchRun.h"
#include "BenchTree.h"
#include "PgTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

using namespace qgt::bench;

namespace {

const QString ProjectPath = QStringLiteral("$/Bench");

using Options = TreeBenchOptions;

Options parseOptions(const QStringList &args)
{
    return parseTreeBenchOptions(args, TakesBin,
                                 "usage: bench_ssserver [--files N] [--folders N] [--runs N] "
                                 "[--dir <scratch parent>] [--bin <folder of SS and mkss>]");
}

QString ratioOfStores(const QString &what, int files, double server, double sqlite)
{
    return QStringLiteral("%1: %2 files, server %3 s, SQLite %4 s, ratio %5")
        .arg(what)
        .arg(files)
        .arg(server, 0, 'f', 3)
        .arg(sqlite, 0, 'f', 3)
        .arg(server / sqlite, 0, 'f', 2);
}

class Bench {
public:
    Bench(const Options &o, const QString &scratch) : m_o(o), m_scratch(scratch)
    {
        m_ss = QDir(o.bin).filePath(QStringLiteral("SS"));
        m_mkss = QDir(o.bin).filePath(QStringLiteral("mkss"));
        for (const QString &program : {m_ss, m_mkss})
            if (!QFileInfo(program).isExecutable())
                throw std::runtime_error(program.toStdString() + " is missing: build SS and mkss first");
        qputenv("QGT_REGISTRY_DIR", path(QStringLiteral("registry")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toLocal8Bit()); // SS Diff's snapshots
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
    }

    void run()
    {
        auto *server = qgt::ss::test::PgTestServer::instance();
        if (!server)
            throw std::runtime_error("no PostgreSQL server: " + qgt::ss::test::PgTestServer::reason().toStdString());
        const double made = timeIt([&] { m_tree = makeTree(path(QStringLiteral("Bench")), m_o.tree); });
        say(QStringLiteral("tree: %1 files in %2 folders, %3 MB, written in %4 s")
                .arg(m_tree.files.size())
                .arg(m_tree.folders.size())
                .arg(double(m_tree.bytes) / 1e6, 0, 'f', 1)
                .arg(made, 0, 'f', 2));
        m_databases[0] = path(QStringLiteral("db-server"));
        m_databases[1] = path(QStringLiteral("db-sqlite"));
        runTimed(m_mkss, {m_databases[0], QStringLiteral("--server"), server->newDatabase()});
        runTimed(m_mkss, {m_databases[1]});
        double adds[2];
        for (int s = 0; s < 2; ++s)
            adds[s] = ss(s, {QStringLiteral("Add"), m_tree.root, QStringLiteral("-R"), QStringLiteral("-C-")}).seconds;
        say(ratioOfStores(QStringLiteral("add (SS Add -R, once)"), files(), adds[0], adds[1]));
        get();
        status();
    }

private:
    QString path(const QString &name) const { return QDir(m_scratch).filePath(name); }
    int files() const { return int(m_tree.files.size()); }

    ProcessResult ss(int store, const QStringList &args, int expectedExit = 0)
    {
        qputenv("SSDIR", m_databases[store].toLocal8Bit());
        return runTimed(m_ss, args + QStringList{QStringLiteral("-I-")}, m_scratch, expectedExit);
    }

    void get()
    {
        std::vector<double> times[2];
        for (int r = 0; r < m_o.runs; ++r) {
            for (int s = 0; s < 2; ++s) {
                const QString got = path(QStringLiteral("get-%1-%2").arg(s).arg(r));
                times[s].push_back(
                    ss(s, {QStringLiteral("Get"), ProjectPath, QStringLiteral("-R"), QStringLiteral("-GL") + got})
                        .seconds);
                runTimed(QStringLiteral("diff"), {QStringLiteral("-rq"), m_tree.root, got});
                removeTree(got);
            }
        }
        say(ratioOfStores(QStringLiteral("get (SS Get -R)"), files(), median(times[0]), median(times[1])));
    }

    void status()
    {
        for (int s = 0; s < 2; ++s)
            ss(s, {QStringLiteral("Workfold"), ProjectPath, m_tree.root});
        const struct {
            QString what;
            QStringList args;
        } commands[] = {
            {QStringLiteral("status (SS Diff -R)"), {QStringLiteral("Diff"), ProjectPath, QStringLiteral("-R")}},
            {QStringLiteral("listing (SS Dir -R)"), {QStringLiteral("Dir"), ProjectPath, QStringLiteral("-R")}},
            {QStringLiteral("check-outs (SS Status -R)"),
             {QStringLiteral("Status"), ProjectPath, QStringLiteral("-R")}},
        };
        for (const auto &c : commands) {
            std::vector<double> times[2];
            for (int s = 0; s < 2; ++s)
                ss(s, c.args); // warm-up
            for (int r = 0; r < m_o.runs; ++r)
                for (int s = 0; s < 2; ++s)
                    times[s].push_back(ss(s, c.args).seconds);
            say(ratioOfStores(c.what, files(), median(times[0]), median(times[1])));
        }
    }

    const Options &m_o;
    QString m_scratch;
    QString m_ss, m_mkss;
    Tree m_tree;
    QString m_databases[2];
};

} // namespace

int main(int argc, char **argv)
{
    return runBenchmark(argc, argv, "bench_ssserver", [](const QStringList &args) {
        const Options o = parseOptions(args);
        const auto scratch = makeScratch(o);
        Bench(o, scratch->path()).run();
    });
}
