// bench_ssmerge: SS Merge against git merge-file on the same three texts,
// whole processes side by side in one run.
//
// A base of 100,000 lines (DiffPair's Pascal-like lines, each distinct), a
// version checked in by another user with about 1% of its lines changed,
// deleted or followed by a new line, and the working file with another 1%
// changed the same way elsewhere (the two sides' changes lie apart, so the
// merge is clean). Each run merges one file of its own: SourceSafe holds
// one such file per run, checked out by Admin at the base with joe's version
// checked in since, so every `SS Merge` does the full job (read both stored
// versions, read the working file, merge, replace the working file, record
// the check-out). git merges a fresh copy of the working file in place:
// `git merge-file --diff3 <yours> <base> <theirs>`. Runs alternate; the
// figures are medians. Both results must be the same text, or the program
// fails (exit 1). Target: SS Merge at most 1.5 times git's time.
//
// usage: bench_ssmerge [--lines N] [--runs N] [--dir <scratch parent>] [--bin <folder of SS and mkss>] [--keep]
#include "BenchMain.h"
#include "BenchRun.h"
#include "DiffPair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <random>
#include <stdexcept>

using namespace qgt::bench;

namespace {

constexpr double Target = 1.5;

// Lines of one side's changes: in blocks of ten lines, `side` (0 or 1) takes
// every other block and changes some of its middle lines, so the two sides
// never touch each other's changes.
QByteArray changedSide(const QList<QByteArray> &base, int side, double percent, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> chance(0, 100);
    QByteArray out;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const bool mine = (i / 10) % 2 == side && i % 10 >= 2 && i % 10 <= 6;
        // A quarter of the lines are eligible: four times the share of them.
        if (!mine || chance(rng) >= percent * 4) {
            out += base[i] + '\n';
            continue;
        }
        const QByteArray fresh = "  { side " + QByteArray::number(side) + ", line " + QByteArray::number(i) + " }";
        switch (rng() % 3) {
        case 0:
            out += fresh + '\n'; // changed
            break;
        case 1:
            break; // deleted
        default:
            out += base[i] + '\n' + fresh + '\n'; // inserted after
        }
    }
    return out;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("can not write " + path.toStdString());
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("can not read " + path.toStdString());
    return f.readAll();
}

class Bench {
public:
    Bench(const BenchOptions &o, int lines, const QString &scratch) : m_o(o), m_lines(lines), m_scratch(scratch)
    {
        m_ss = QDir(o.bin).filePath(QStringLiteral("SS"));
        m_mkss = QDir(o.bin).filePath(QStringLiteral("mkss"));
        m_ssadmin = QDir(o.bin).filePath(QStringLiteral("ssadmin"));
        for (const QString &program : {m_ss, m_mkss, m_ssadmin})
            if (!QFileInfo(program).isExecutable())
                throw std::runtime_error(program.toStdString() + " is missing: build SS, mkss and ssadmin first");
        qputenv("QGT_REGISTRY_DIR", path(QStringLiteral("registry")).toLocal8Bit());
        qputenv("SSDIR", path(QStringLiteral("db")).toLocal8Bit());
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
    }

    void run()
    {
        makeTexts();
        prepareDatabase();
        std::vector<double> ss, git;
        for (int run = 0; run < m_o.runs; ++run) {
            ss.push_back(mergeWithSs(run));
            git.push_back(mergeWithGit(run));
        }
        say(QStringLiteral("texts: %1 lines, %2 bytes; runs: %3").arg(m_lines).arg(m_base.size()).arg(m_o.runs));
        say(ratioLine(QStringLiteral("merge (SS Merge)"), 1, median(ss), QStringLiteral("git merge-file"), median(git),
                      Target));
    }

private:
    QString path(const QString &name) const { return QDir(m_scratch).filePath(name); }
    QString fileName(int run) const { return QStringLiteral("f%1.pas").arg(run); }
    ProcessResult ss(const QStringList &args, const QString &user = QStringLiteral("Admin"))
    {
        qputenv("SSUSER", user.toLocal8Bit());
        return runTimed(m_ss, args + QStringList{QStringLiteral("-I-")}, m_scratch);
    }

    void makeTexts()
    {
        const DiffPair pair = makeDiffPair(m_lines, 0); // the base alone
        m_base = pair.left;
        QList<QByteArray> lines = m_base.split('\n');
        lines.removeLast(); // after the last line's LF
        m_theirs = changedSide(lines, 0, 1.0, 7);
        m_yours = changedSide(lines, 1, 1.0, 11);
        for (const auto &[name, bytes] : {std::pair{"base", m_base}, std::pair{"theirs", m_theirs}})
            writeBytes(path(QStringLiteral("git/%1").arg(QLatin1String(name))), bytes);
    }

    // One file per run in $/Bench: added by Admin, checked out by Admin and
    // joe, joe's version checked in, Admin's working file changed.
    void prepareDatabase()
    {
        runTimed(m_mkss, {path(QStringLiteral("db")), QStringLiteral("-name"), QStringLiteral("MergeBench")});
        runTimed(m_ssadmin, {QStringLiteral("multicheckout"), QStringLiteral("on")}, m_scratch);
        runTimed(m_ssadmin, {QStringLiteral("adduser"), QStringLiteral("joe")}, m_scratch);
        ss({QStringLiteral("Create"), QStringLiteral("$/Bench"), QStringLiteral("-C-")});
        ss({QStringLiteral("Workfold"), QStringLiteral("$/Bench"), path(QStringLiteral("admin"))});
        ss({QStringLiteral("CP"), QStringLiteral("$/Bench")});
        const QString joeFolder = QStringLiteral("-GL") + path(QStringLiteral("joe"));
        for (int run = 0; run < m_o.runs; ++run) {
            const QString item = QStringLiteral("$/Bench/") + fileName(run);
            writeBytes(path(QStringLiteral("admin/") + fileName(run)), m_base);
            ss({QStringLiteral("Add"), path(QStringLiteral("admin/") + fileName(run)), QStringLiteral("-C-")});
            ss({QStringLiteral("Checkout"), item, QStringLiteral("-M"), QStringLiteral("-C-")});
            ss({QStringLiteral("Checkout"), item, QStringLiteral("-M"), QStringLiteral("-C-"), joeFolder}, "joe");
            writeBytes(path(QStringLiteral("joe/") + fileName(run)), m_theirs);
            ss({QStringLiteral("Checkin"), item, QStringLiteral("-C-"), joeFolder}, "joe");
            writeBytes(path(QStringLiteral("admin/") + fileName(run)), m_yours);
        }
    }

    double mergeWithSs(int run)
    {
        const ProcessResult r = ss({QStringLiteral("Merge"), QStringLiteral("$/Bench/") + fileName(run)});
        if (!r.output.startsWith("Merged the changes of version 2"))
            throw std::runtime_error("SS Merge did not merge: " + r.output.toStdString());
        return r.seconds;
    }

    double mergeWithGit(int run)
    {
        const QString yours = path(QStringLiteral("git/yours%1").arg(run));
        writeBytes(yours, m_yours);
        const ProcessResult r = runTimed(QStringLiteral("git"),
                                         {QStringLiteral("merge-file"), QStringLiteral("--diff3"), yours,
                                          path(QStringLiteral("git/base")), path(QStringLiteral("git/theirs"))},
                                         m_scratch);
        if (readBytes(yours) != readBytes(path(QStringLiteral("admin/") + fileName(run))))
            throw std::runtime_error("SS Merge and git merge-file merged differently");
        return r.seconds;
    }

    BenchOptions m_o;
    int m_lines;
    QString m_scratch;
    QString m_ss, m_mkss, m_ssadmin;
    QByteArray m_base, m_theirs, m_yours;
};

} // namespace

int main(int argc, char **argv)
{
    return runBenchmark(argc, argv, "bench_ssmerge", [](const QStringList &args) {
        BenchOptions options;
        options.runs = 5;
        int lines = 100000;
        parseBenchOptions(args, TakesBin | TakesKeep,
                          "usage: bench_ssmerge [--lines N] [--runs N] [--dir <scratch parent>] "
                          "[--bin <folder of SS and mkss>] [--keep]",
                          options, [&](const QStringList &a, int &i) {
                              if (a[i] != u"--lines")
                                  return false;
                              lines = positiveNumberAfter(a, i);
                              return true;
                          });
        const auto scratch = makeScratch(options);
        Bench(options, lines, scratch->path()).run();
    });
}
