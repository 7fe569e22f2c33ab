// bench_ssserver: the SS program against a database on a PostgreSQL server
// beside the same database in its folder's SQLite file, in one run, on
// generated trees (2,000 and then 10,000 text files of 1-20 KB in 100
// folders unless told otherwise; BenchTree's seeded generator):
//
//   add:      SS Add <tree> -R into a fresh database of each store
//   get:      SS Get $/Bench -R -GL<empty folder>
//   status:   SS Diff $/Bench -R against the working folder (every file's
//             state against the database), SS Dir $/Bench -R (the listing)
//             and SS Status $/Bench -R (the check-outs)
//   checkin:  SS Checkin $/Bench -R after SS Checkout $/Bench -R -G- (timed
//             too, for information) and a line appended to every file
//
// The server is a private one started for the run (initdb in the scratch
// folder, a unix socket, as the tests use), so the figures show what the
// store costs, not a network. Each figure is the median of --runs runs, the
// two stores alternating; the status commands get one untimed warm-up each.
// The ratio printed is server / SQLite, beside the target where the server
// store has one. The program checks that each got copy equals the tree and
// that each check-in left the database equal to the working folder with
// nothing checked out, and fails (exit 1) otherwise.
//
// usage: bench_ssserver [--files N[,N...]] [--folders N] [--sizes KB-KB] [--runs N]
//                       [--dir <scratch parent>] [--bin <folder of SS, mkss>] [--keep]
#include "BenchMain.h"
#include "BenchRun.h"
#include "BenchTree.h"
#include "PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace qgt::bench;

namespace {

const QString ProjectPath = QStringLiteral("$/Bench");
const char *const Usage = "usage: bench_ssserver [--files N[,N...]] [--folders N] [--sizes KB-KB] [--runs N] "
                          "[--dir <scratch parent>] [--bin <folder of SS and mkss>] [--keep]";

// The server store's targets (server / SQLite): what a team should not
// notice against the file it knew.
constexpr double GetTarget = 1.5;
constexpr double AddTarget = 2.0;
constexpr double CheckinTarget = 2.0;

struct Options : BenchOptions {
    std::vector<int> fileCounts{2000, 10000};
    TreeSpec tree; // files set per measured size
};

Options parseOptions(const QStringList &args)
{
    Options o;
    o.tree.minBytes = 1024;
    o.tree.maxBytes = 20 * 1024;
    parseBenchOptions(args, TakesBin | TakesKeep, Usage, o, [&o](const QStringList &all, int &i) {
        if (all[i] == u"--files") {
            o.fileCounts.clear();
            for (const QString &n : all.value(++i).split(u',')) {
                bool ok = false;
                const int count = n.toInt(&ok);
                if (!ok || count < 1)
                    throw std::runtime_error("--files takes positive numbers separated by commas, e.g. 2000,10000");
                o.fileCounts.push_back(count);
            }
        } else if (all[i] == u"--folders") {
            o.tree.folders = positiveNumberAfter(all, i);
        } else if (all[i] == u"--sizes") {
            sizeRangeAfter(all, i, o.tree);
        } else {
            return false;
        }
        return true;
    });
    return o;
}

// "get (SS Get -R): 2000 files, server 0.500 s, SQLite 0.400 s, ratio 1.25 (target <= 1.5, met)";
// no target part where `target` is 0.
QString ratioOfStores(const QString &what, int files, double server, double sqlite, double target = 0)
{
    const double ratio = sqlite > 0 ? server / sqlite : 0;
    QString line = QStringLiteral("%1: %2 files, server %3 s, SQLite %4 s, ratio %5")
                       .arg(what)
                       .arg(files)
                       .arg(server, 0, 'f', 3)
                       .arg(sqlite, 0, 'f', 3)
                       .arg(ratio, 0, 'f', 2);
    if (target > 0)
        line += QStringLiteral(" (target <= %1, %2)")
                    .arg(target)
                    .arg(ratio <= target ? QStringLiteral("met") : QStringLiteral("MISSED"));
    return line;
}

// Appends a line to every file of the tree under `root` (a change every
// check-in has to store).
void changeEveryFile(const QString &root, const QStringList &files, int run)
{
    const QByteArray line = "// changed in run " + QByteArray::number(run) + "\r\n";
    for (const QString &relative : files) {
        QFile f(QDir(root).filePath(relative));
        if (!f.open(QIODevice::Append) || f.write(line) != line.size())
            throw std::runtime_error("can not change " + f.fileName().toStdString());
    }
}

class Bench {
public:
    Bench(const Options &o, const TreeSpec &spec, const QString &scratch) : m_o(o), m_spec(spec), m_scratch(scratch)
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
        const double made = timeIt([&] { m_tree = makeTree(path(QStringLiteral("Bench")), m_spec); });
        say(QStringLiteral("tree: %1 files of %2 in %3 folders, %4 MB, written in %5 s")
                .arg(m_tree.files.size())
                .arg(sizeRangeText(m_spec))
                .arg(m_tree.folders.size())
                .arg(double(m_tree.bytes) / 1e6, 0, 'f', 1)
                .arg(made, 0, 'f', 2));
        add();
        get();
        status();
        checkin();
    }

private:
    QString path(const QString &name) const { return QDir(m_scratch).filePath(name); }
    int files() const { return int(m_tree.files.size()); }

    ProcessResult ss(int store, const QStringList &args, int expectedExit = 0)
    {
        qputenv("SSDIR", m_databases[store].toLocal8Bit());
        return runTimed(m_ss, args + QStringList{QStringLiteral("-I-")}, m_scratch, expectedExit);
    }

    // Each run adds the tree to a fresh database of each store; the last
    // run's databases are the ones measured next.
    void add()
    {
        auto *server = qgt::ss::test::PgTestServer::instance();
        if (!server)
            throw std::runtime_error("no PostgreSQL server: " + qgt::ss::test::PgTestServer::reason().toStdString());
        std::vector<double> times[2];
        for (int r = 0; r < m_o.runs; ++r) {
            for (int s = 0; s < 2; ++s) {
                if (!m_databases[s].isEmpty())
                    removeTree(m_databases[s]);
                m_databases[s] = path(QStringLiteral("db-%1-%2").arg(s ? u"sqlite" : u"server").arg(r));
            }
            runTimed(m_mkss, {m_databases[0], QStringLiteral("--server"), server->newDatabase()});
            runTimed(m_mkss, {m_databases[1]});
            for (int s = 0; s < 2; ++s)
                times[s].push_back(
                    ss(s, {QStringLiteral("Add"), m_tree.root, QStringLiteral("-R"), QStringLiteral("-C-")}).seconds);
        }
        say(ratioOfStores(QStringLiteral("add (SS Add -R)"), files(), median(times[0]), median(times[1]), AddTarget));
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
        say(ratioOfStores(QStringLiteral("get (SS Get -R)"), files(), median(times[0]), median(times[1]), GetTarget));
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

    // Each store gets a working folder of its own (got untimed); each run
    // checks the tree out there, changes every file and checks it in.
    void checkin()
    {
        QString work[2];
        for (int s = 0; s < 2; ++s) {
            work[s] = path(QStringLiteral("work-%1").arg(s));
            ss(s, {QStringLiteral("Workfold"), ProjectPath, work[s]});
            ss(s, {QStringLiteral("Get"), ProjectPath, QStringLiteral("-R")});
        }
        const QStringList checkout{QStringLiteral("Checkout"), ProjectPath, QStringLiteral("-R"),
                                   QStringLiteral("-G-")};
        const QStringList checkin{QStringLiteral("Checkin"), ProjectPath, QStringLiteral("-R"), QStringLiteral("-C-")};
        std::vector<double> outs[2], ins[2];
        for (int r = 0; r < m_o.runs; ++r) {
            for (int s = 0; s < 2; ++s) {
                outs[s].push_back(ss(s, checkout).seconds);
                changeEveryFile(work[s], m_tree.files, r);
                ins[s].push_back(ss(s, checkin).seconds);
                checkCheckedIn(s);
            }
        }
        say(ratioOfStores(QStringLiteral("check-out (SS Checkout -R -G-, for information)"), files(), median(outs[0]),
                          median(outs[1])));
        say(ratioOfStores(QStringLiteral("checkin (SS Checkin -R, every file changed)"), files(), median(ins[0]),
                          median(ins[1]), CheckinTarget));
    }

    // Every change landed: nothing differs from the working folder and
    // nothing is left checked out.
    void checkCheckedIn(int store)
    {
        ss(store, {QStringLiteral("Diff"), ProjectPath, QStringLiteral("-R")}); // exit 1 (differs) throws
        const QByteArray left = ss(store, {QStringLiteral("Status"), ProjectPath, QStringLiteral("-R")}).output;
        if (!left.contains("No checked out files found"))
            throw std::runtime_error("files are still checked out after SS Checkin -R:\n"
                                     + left.left(2000).toStdString());
    }

    const Options &m_o;
    TreeSpec m_spec;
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
        say(QStringLiteral("runs: %1 (each figure the median)").arg(o.runs));
        for (int count : o.fileCounts) {
            TreeSpec spec = o.tree;
            spec.files = count;
            spec.folders = std::min(spec.folders, count);
            const QString folder = QDir(scratch->path()).filePath(QStringLiteral("tree-%1").arg(count));
            if (!QDir().mkpath(folder))
                throw std::runtime_error("can not create " + folder.toStdString());
            Bench(o, spec, folder).run();
            if (!o.keep)
                removeTree(folder); // room for the next tree
        }
    });
}
