// bench_sscli: the SS program as users run it, whole processes side by side
// with the tools they would call fast on the same tree, in one run:
//
//   add:      SS Add <tree> -R (a fresh database each run) against
//             git add -A && git commit (a fresh repository each run)
//   get:      SS Get $/Bench -R -GL<empty folder> against cp -r of the tree
//   diff:     SS Diff $/Bench -R against the working folder, unchanged and
//             with 1% of the files changed, against git status --porcelain
//   status:   SS Status $/Bench -R with nothing and with 1% of the files
//             checked out, against git status --porcelain
//   whoami:   SS Whoami for an account without a password and one with
//             (target: at most 30 ms each)
//
// The tree is bench_sourcesafe's (text files of 1-100 KB from a fixed seed).
// Each figure is the median of --runs runs; SourceSafe and the reference
// alternate, so a burst of load from elsewhere hits both alike; the diff and
// status commands get one untimed warm-up each. The program checks what each
// command did (the got copy equals the tree, the diffs find exactly the
// changed files) and fails (exit 1) otherwise.
//
// usage: bench_sscli [--files N] [--folders N] [--runs N] [--dir <scratch parent>] [--bin <folder of SS and mkss>]
// [--keep]
#include "BenchRun.h"
#include "BenchTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace qgt::bench;

namespace {

constexpr double AddTarget = 2.0;
constexpr double GetTarget = 2.0;
constexpr double DiffTarget = 2.0;
constexpr double StatusTarget = 2.0;
constexpr double WhoamiTargetMs = 30.0;
const QString ProjectPath = QStringLiteral("$/Bench");

using Options = TreeBenchOptions;

Options parseOptions(const QStringList &args)
{
    return parseTreeBenchOptions(args, TakesBin | TakesKeep,
                                 "usage: bench_sscli [--files N] [--folders N] [--runs N] "
                                 "[--dir <scratch parent>] [--bin <folder of SS and mkss>] [--keep]");
}

QStringList gitArgs(const QString &gitDir, const QString &workTree, const QStringList &command)
{
    return QStringList{QString(QStringLiteral("--git-dir=") + gitDir),
                       QString(QStringLiteral("--work-tree=") + workTree),
                       QStringLiteral("-c"),
                       QStringLiteral("user.name=bench"),
                       QStringLiteral("-c"),
                       QStringLiteral("user.email=bench@localhost"),
                       QStringLiteral("-c"),
                       QStringLiteral("core.autocrlf=false"),
                       QStringLiteral("-c"),
                       QStringLiteral("gc.auto=0"),
                       QStringLiteral("-c"),
                       QStringLiteral("maintenance.auto=false")}
           + command;
}

class Bench {
public:
    Bench(const Options &o, const QString &scratch) : m_o(o), m_scratch(scratch)
    {
        m_ss = QDir(o.bin).filePath(QStringLiteral("SS"));
        m_mkss = QDir(o.bin).filePath(QStringLiteral("mkss"));
        m_ssadmin = QDir(o.bin).filePath(QStringLiteral("ssadmin"));
        for (const QString &program : {m_ss, m_mkss, m_ssadmin})
            if (!QFileInfo(program).isExecutable())
                throw std::runtime_error(program.toStdString() + " is missing: build SS, mkss and ssadmin first");
        // Every registry write of this run stays in the scratch folder.
        qputenv("QGT_REGISTRY_DIR", path(QStringLiteral("registry")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toLocal8Bit()); // SS Diff's snapshots
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
    }

    void run()
    {
        const double made = timeIt([&] { m_tree = makeTree(path(QStringLiteral("Bench")), m_o.tree); });
        say(QStringLiteral("tree: %1 files in %2 folders, %3 MB, written in %4 s")
                .arg(m_tree.files.size())
                .arg(m_tree.folders.size())
                .arg(double(m_tree.bytes) / 1e6, 0, 'f', 1)
                .arg(made, 0, 'f', 2));
        add();
        get();
        diff();
        status();
        whoami();
    }

private:
    QString path(const QString &name) const { return QDir(m_scratch).filePath(name); }
    int files() const { return int(m_tree.files.size()); }

    ProcessResult ss(const QStringList &args, int expectedExit = 0)
    {
        return runTimed(m_ss, args + QStringList{QStringLiteral("-I-")}, m_scratch, expectedExit);
    }

    // A fresh database, current through SSDIR.
    void freshDatabase(int run)
    {
        const QString db = path(QStringLiteral("db-%1").arg(run));
        runTimed(m_mkss, {db, QStringLiteral("-name"), QStringLiteral("Bench%1").arg(run)});
        qputenv("SSDIR", db.toLocal8Bit());
        m_database = db;
    }

    void add()
    {
        std::vector<double> adds, commits;
        for (int r = 0; r < m_o.runs; ++r) {
            const QString gitDir = path(QStringLiteral("git-%1").arg(r));
            runTimed(QStringLiteral("git"),
                     gitArgs(gitDir, m_tree.root, {QStringLiteral("init"), QStringLiteral("-q")}));
            commits.push_back(timeIt([&] {
                runTimed(QStringLiteral("git"),
                         gitArgs(gitDir, m_tree.root, {QStringLiteral("add"), QStringLiteral("-A")}));
                runTimed(QStringLiteral("git"), gitArgs(gitDir, m_tree.root,
                                                        {QStringLiteral("commit"), QStringLiteral("-q"),
                                                         QStringLiteral("-m"), QStringLiteral("tree")}));
            }));
            if (r + 1 < m_o.runs)
                removeTree(gitDir);
            else
                m_gitDir = gitDir;
            if (!m_database.isEmpty())
                removeTree(m_database);
            freshDatabase(r);
            const double added =
                ss({QStringLiteral("Add"), m_tree.root, QStringLiteral("-R"), QStringLiteral("-C-")}).seconds;
            adds.push_back(added);
        }
        say(ratioLine(QStringLiteral("add (SS Add -R)"), files(), median(adds),
                      QStringLiteral("git add -A && git commit"), median(commits), AddTarget));
    }

    void get()
    {
        std::vector<double> gets, copies;
        QString got;
        for (int r = 0; r < m_o.runs; ++r) {
            const QString copy = path(QStringLiteral("cp-%1").arg(r));
            // Both sides write 514 MB; each starts with nothing of the other
            // left to write back, which would take the same cores meanwhile.
            ::sync();
            copies.push_back(runTimed(QStringLiteral("cp"), {QStringLiteral("-r"), m_tree.root, copy}).seconds);
            removeTree(copy);
            if (!got.isEmpty())
                removeTree(got);
            got = path(QStringLiteral("get-%1").arg(r));
            ::sync();
            gets.push_back(
                ss({QStringLiteral("Get"), ProjectPath, QStringLiteral("-R"), QString(QStringLiteral("-GL") + got)})
                    .seconds);
        }
        runTimed(QStringLiteral("diff"), {QStringLiteral("-rq"), m_tree.root, got}); // the get is complete and exact
        say(ratioLine(QStringLiteral("get (SS Get -R)"), files(), median(gets), QStringLiteral("cp -r"), median(copies),
                      GetTarget));
    }

    // SS Diff of the project against its working folder (the tree itself,
    // which Add remembered) and git status of the same tree; both must
    // find exactly `changed` files.
    void diffOnce(const QString &what, int changed)
    {
        const QStringList diffArgs{QStringLiteral("Diff"), ProjectPath, QStringLiteral("-R")};
        const QStringList status =
            gitArgs(m_gitDir, m_tree.root, {QStringLiteral("status"), QStringLiteral("--porcelain")});
        const int expected = changed ? 1 : 0;
        const QByteArray listing = ss(diffArgs, expected).output; // warm-up
        const QByteArray porcelain = runTimed(QStringLiteral("git"), status, m_scratch).output;
        const int listed = int(listing.count("\n  "));
        if (listed != changed || porcelain.count('\n') != changed)
            throw std::runtime_error(QStringLiteral("%1: SS Diff listed %2 files, git status %3; %4 were changed")
                                         .arg(what)
                                         .arg(listed)
                                         .arg(porcelain.count('\n'))
                                         .arg(changed)
                                         .toStdString());
        std::vector<double> diffs, statuses;
        for (int r = 0; r < m_o.runs; ++r) {
            statuses.push_back(runTimed(QStringLiteral("git"), status, m_scratch).seconds);
            diffs.push_back(ss(diffArgs, expected).seconds);
        }
        say(ratioLine(what, files(), median(diffs), QStringLiteral("git status --porcelain"), median(statuses),
                      DiffTarget));
    }

    void diff()
    {
        ss({QStringLiteral("Workfold"), ProjectPath, m_tree.root});
        diffOnce(QStringLiteral("diff, no changes (SS Diff -R)"), 0);
        // 1% of the files get one more line (fixed choice: every 100th).
        int changed = 0;
        for (int i = 0; i < files(); i += 100) {
            const QString file = QDir(m_tree.root).filePath(m_tree.files[i]);
            QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
            QFile f(file);
            if (!f.open(QIODevice::Append))
                throw std::runtime_error("can not change " + file.toStdString());
            f.write("{ changed }\n");
            ++changed;
        }
        diffOnce(QStringLiteral("diff, 1% changed (SS Diff -R)"), changed);
    }

    // SS Status -R lists the check-outs of the tree; it must list exactly
    // `checkedOut` files.
    void statusOnce(const QString &what, int checkedOut)
    {
        const QStringList statusArgs{QStringLiteral("Status"), ProjectPath, QStringLiteral("-R")};
        const QStringList porcelain =
            gitArgs(m_gitDir, m_tree.root, {QStringLiteral("status"), QStringLiteral("--porcelain")});
        const QByteArray listing = ss(statusArgs).output; // warm-up
        const int listed = int(listing.count("\n$/"));
        if (listed != checkedOut)
            throw std::runtime_error(QStringLiteral("%1: SS Status listed %2 files; %3 are checked out")
                                         .arg(what)
                                         .arg(listed)
                                         .arg(checkedOut)
                                         .toStdString());
        runTimed(QStringLiteral("git"), porcelain, m_scratch);
        std::vector<double> statuses, gits;
        for (int r = 0; r < m_o.runs; ++r) {
            gits.push_back(runTimed(QStringLiteral("git"), porcelain, m_scratch).seconds);
            statuses.push_back(ss(statusArgs).seconds);
        }
        say(ratioLine(what, files(), median(statuses), QStringLiteral("git status --porcelain"), median(gits),
                      StatusTarget));
    }

    void status()
    {
        statusOnce(QStringLiteral("status, nothing checked out (SS Status -R)"), 0);
        // 1% of the files (every 100th, from the 50th) checked out without a get.
        QStringList checkout{QStringLiteral("Checkout")};
        for (int i = 50; i < files(); i += 100)
            checkout << ProjectPath + u'/' + m_tree.files[i];
        checkout << QStringLiteral("-G-") << QStringLiteral("-C-");
        ss(checkout);
        statusOnce(QStringLiteral("status, 1% checked out (SS Status -R)"), int(checkout.size()) - 3);
    }

    void whoami()
    {
        runTimed(m_ssadmin, {QStringLiteral("-s"), m_database, QStringLiteral("adduser"), QStringLiteral("joe"),
                             QStringLiteral("joes-password")});
        struct Account {
            QString user, password, what;
        };
        for (const Account &a :
             {Account{QStringLiteral("Admin"), QString(), QStringLiteral("no password")},
              Account{QStringLiteral("joe"), QStringLiteral("joes-password"), QStringLiteral("with a password")}}) {
            qputenv("SSUSER", a.user.toLocal8Bit());
            qputenv("SSPWD", a.password.toLocal8Bit());
            ss({QStringLiteral("Whoami")}); // warm-up (and the rehash of a new account, if any)
            std::vector<double> times;
            for (int r = 0; r < std::max(m_o.runs, 10); ++r)
                times.push_back(ss({QStringLiteral("Whoami")}).seconds);
            const double ms = median(times) * 1000;
            say(QStringLiteral("whoami (%1): SS Whoami %2 ms (target <= %3 ms, %4)")
                    .arg(a.what)
                    .arg(ms, 0, 'f', 1)
                    .arg(WhoamiTargetMs)
                    .arg(ms <= WhoamiTargetMs ? QStringLiteral("met") : QStringLiteral("MISSED")));
        }
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
    }

    const Options &m_o;
    QString m_scratch;
    QString m_ss, m_mkss, m_ssadmin;
    Tree m_tree;
    QString m_database;
    QString m_gitDir;
};

} // namespace

int main(int argc, char **argv)
{
    return runBenchmark(argc, argv, "bench_sscli", [](const QStringList &args) {
        const Options o = parseOptions(args);
        const auto scratch = makeScratch(o);
        Bench(o, scratch->path()).run();
    });
}
