// bench_sourcesafe: how the SourceSafe stand-in's Get and status compare with
// the tools a user would call fast on the same tree, measured in one run:
//
//   get:    recursive FetchFile of the whole project into an empty folder
//           (what a get of a project does) against `cp -r` of the tree
//   status: for every file item, CheckoutStatus + DiffersFromWorkingFile
//           against the got copy (the items listed once beforehand through
//           ChildItems, as a client's model holds them; that listing is
//           timed and reported on its own), against
//           `git status --porcelain` in a git repository of the same tree
//
// Each measurement is the median of --runs runs (default 3); get and cp runs
// alternate, so a burst of load from elsewhere hits both alike; status and
// git status get one untimed warm-up each. Adding the tree to a fresh
// database is timed and reported too, without a target.
//
// usage: bench_sourcesafe [--files N] [--folders N] [--runs N] [--dir <scratch parent>] [--keep]
#include "BenchRun.h"
#include "BenchTree.h"
#include "ssengine/DatabaseFolder.h"
#include "SSAuto.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

using namespace qgt::bench;

namespace {

constexpr double GetTarget = 3.0;
constexpr double StatusTarget = 2.0;
const QString ProjectPath = QStringLiteral("$/Bench");

using Options = TreeBenchOptions;

Options parseOptions(const QStringList &args)
{
    return parseTreeBenchOptions(args, TakesKeep,
                                 "usage: bench_sourcesafe [--files N] [--folders N] [--runs N] "
                                 "[--dir <scratch parent>] [--keep]");
}

// Adds every folder as a subproject of $/Bench and every file to it.
void addTree(IVSSDatabase &db, const Tree &tree)
{
    auto project = db.LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("Bench"), QString());
    for (const QString &folder : tree.folders)
        project->CreateSubproject(folder, QString());
    for (const QString &file : tree.files) {
        // Left writable: the tree stays as the other tools see it.
        db.LookUpItem(QString(ProjectPath + u'/' + file.section(u'/', 0, 0)))
            ->AddWorkingFile(QDir(tree.root).filePath(file), QString(), VSSFLAG_USERRONO);
    }
}

void getProject(IVSSDatabase &db, const QString &folder)
{
    QString local = folder;
    db.LookUpItem(ProjectPath)->FetchFile(local, VSSFLAG_RECURSYES | VSSFLAG_REPREPLACE | VSSFLAG_USERROYES);
}

struct FileItem {
    std::shared_ptr<IVSSItem> item;
    QString workingFile;
};

// Every file below `project`, its working copy in `folder`, listed the way a
// client builds its model of a project: through ChildItems.
void listFiles(const std::shared_ptr<IVSSItem> &project, const QString &folder, std::vector<FileItem> &files)
{
    auto children = project->ChildItems(false);
    for (int i = 1; i <= children->EntryCount(); ++i) {
        auto item = children->EntryAt(i);
        const QString path = QString(folder + u'/' + item->ShortName());
        if (item->ItemKind() == VSSITEM_PROJECT)
            listFiles(item, path, files);
        else
            files.push_back(FileItem{item, path});
    }
}

struct StatusCount {
    int checkedOut = 0;
    int differing = 0;
};

// What a status refresh asks of every file of its model.
StatusCount statusOf(const std::vector<FileItem> &files)
{
    StatusCount count;
    for (const FileItem &f : files) {
        if (f.item->CheckoutStatus() != VSSFILE_NOTCHECKEDOUT)
            ++count.checkedOut;
        if (f.item->DiffersFromWorkingFile(f.workingFile))
            ++count.differing;
    }
    return count;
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
                       QStringLiteral("core.autocrlf=false")}
           + command;
}

void run(const Options &o)
{
    const auto scratchFolder = makeScratch(o);
    const QTemporaryDir &scratch = *scratchFolder;
    // The database is registered nowhere, but keep every registry write of
    // this run away from the user's own registry all the same.
    qputenv("QGT_REGISTRY_DIR", scratch.filePath(QStringLiteral("registry")).toLocal8Bit());

    Tree tree;
    const double made = timeIt([&] { tree = makeTree(scratch.filePath(QStringLiteral("src")), o.tree); });
    say(QStringLiteral("tree: %1 files in %2 folders, %3 MB, written in %4 s")
            .arg(tree.files.size())
            .arg(tree.folders.size())
            .arg(double(tree.bytes) / 1e6, 0, 'f', 1)
            .arg(made, 0, 'f', 2));
    const int files = int(tree.files.size());

    const QString dbFolder = scratch.filePath(QStringLiteral("db"));
    qgt::ss::createDatabase(dbFolder, QString());
    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(dbFolder + QStringLiteral("/srcsafe.ini"), QStringLiteral("Admin"), QString());
    const double added = timeIt([&] { addTree(*db, tree); });
    say(QStringLiteral("add: %1 files, SourceSafe %2 s (AddWorkingFile per file; no target)")
            .arg(files)
            .arg(added, 0, 'f', 3));

    // get against cp -r, alternating.
    std::vector<double> gets, copies;
    QString got;
    for (int r = 0; r < o.runs; ++r) {
        const QString copy = scratch.filePath(QStringLiteral("cp-%1").arg(r));
        copies.push_back(runTimed(QStringLiteral("cp"), {QStringLiteral("-r"), tree.root, copy}).seconds);
        removeTree(copy);
        if (!got.isEmpty())
            removeTree(got);
        got = scratch.filePath(QStringLiteral("get-%1").arg(r));
        gets.push_back(timeIt([&] { getProject(*db, got); }));
    }
    runTimed(QStringLiteral("diff"), {QStringLiteral("-rq"), tree.root, got}); // the get is complete and exact
    say(QStringLiteral("get (recursive FetchFile of the project):"));
    say(ratioLine(QStringLiteral("get"), files, median(gets), QStringLiteral("cp -r"), median(copies), GetTarget));

    // status against git status on a repository of the same tree.
    const QString gitDir = scratch.filePath(QStringLiteral("git"));
    const QString gitRun = scratch.path();
    runTimed(QStringLiteral("git"), gitArgs(gitDir, tree.root, {QStringLiteral("init"), QStringLiteral("-q")}), gitRun);
    runTimed(QStringLiteral("git"), gitArgs(gitDir, tree.root, {QStringLiteral("add"), QStringLiteral("-A")}), gitRun);
    runTimed(QStringLiteral("git"),
             gitArgs(gitDir, tree.root,
                     {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("tree")}),
             gitRun);
    const QStringList gitStatus = gitArgs(gitDir, tree.root, {QStringLiteral("status"), QStringLiteral("--porcelain")});
    const QByteArray gitOutput = runTimed(QStringLiteral("git"), gitStatus, gitRun).output; // warm-up
    if (!gitOutput.isEmpty())
        throw std::runtime_error("git status found changes in the committed tree: "
                                 + gitOutput.left(200).toStdString());
    std::vector<FileItem> items;
    const double listed = timeIt([&] { listFiles(db->LookUpItem(ProjectPath), got, items); });
    const StatusCount count = statusOf(items); // warm-up
    if (int(items.size()) != files || count.checkedOut != 0 || count.differing != 0)
        throw std::runtime_error(QStringLiteral("status saw %1 files, %2 checked out, %3 differing; expected %4, 0, 0")
                                     .arg(items.size())
                                     .arg(count.checkedOut)
                                     .arg(count.differing)
                                     .arg(files)
                                     .toStdString());
    std::vector<double> statuses, gitStatuses;
    for (int r = 0; r < o.runs; ++r) {
        gitStatuses.push_back(runTimed(QStringLiteral("git"), gitStatus, gitRun).seconds);
        statuses.push_back(timeIt([&] { statusOf(items); }));
    }
    say(QStringLiteral("status (CheckoutStatus + DiffersFromWorkingFile per file item):"));
    say(ratioLine(QStringLiteral("status"), files, median(statuses), QStringLiteral("git status"), median(gitStatuses),
                  StatusTarget));
    say(QStringLiteral("  listing the file items through ChildItems once: %1 s (not in the ratio; a client keeps "
                       "its items between refreshes)")
            .arg(listed, 0, 'f', 3));
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmark(argc, argv, "bench_sourcesafe", [](const QStringList &args) {
        try {
            run(parseOptions(args));
        } catch (const EVSSAutomationError &e) {
            throw std::runtime_error(e.message().toStdString()); // its message, not what()
        }
    });
}
