// SS's recursive commands commit in few transactions (not one per file), and
// a recursive command killed half-way keeps the guarantees a single-file
// operation gives: every file old or new, the database clean.
#include "SsTestDatabase.h"

#include "Integrity.h"
#include "Session.h"
#include "SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>
#include <functional>
#include <sys/stat.h>

namespace {

// Commits recorded in a write-ahead log file: frames of the log's current
// generation (their salts match the header's) that end a transaction.
int commitsInLog(const QString &walFile)
{
    QFile f(walFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray log = f.readAll();
    if (log.size() < 32)
        return 0;
    auto word = [&](qsizetype at) { return qFromBigEndian<quint32>(log.constData() + at); };
    const quint32 pageSize = word(8);
    const quint32 salt1 = word(16), salt2 = word(20);
    int commits = 0;
    for (qsizetype at = 32; at + 24 + qsizetype(pageSize) <= log.size(); at += 24 + pageSize) {
        if (word(at + 8) != salt1 || word(at + 12) != salt2)
            break;
        if (word(at + 4) != 0)
            ++commits;
    }
    return commits;
}

class SsBatch : public SsTestDatabase {
protected:
    QString ok(const QStringList &args)
    {
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }

    QString dataFile() const { return QDir(m_databaseFolder).filePath(QStringLiteral("data/vss.db")); }

    // The commits `args` makes. A reader holds a snapshot meanwhile, so the
    // log is not started over under the count.
    int commitsOf(const QStringList &args, QString *out = nullptr)
    {
        qgt::ss::Connection reader(dataFile(), false);
        qgt::ss::Transaction snapshot(reader, qgt::ss::Transaction::Read);
        auto q = reader.query("SELECT count(*) FROM items");
        EXPECT_TRUE(q->step());
        const QString wal = dataFile() + QStringLiteral("-wal");
        const int before = commitsInLog(wal);
        const QString printed = ok(args);
        if (out)
            *out = printed;
        return commitsInLog(wal) - before;
    }

    // $/tree: files a0..a9 in the root, b0..b9 in sub, c0..c9 in sub/deeper,
    // added from (and with its working folder at) <work>/tree.
    QStringList makeTree()
    {
        QStringList files;
        const QStringList folders{QString(), QStringLiteral("sub"), QStringLiteral("sub/deeper")};
        for (int f = 0; f < folders.size(); ++f)
            for (int i = 0; i < 10; ++i) {
                const QString rel = (folders[f].isEmpty() ? QString() : folders[f] + u'/') + QChar(u'a' + f)
                                    + QString::number(i) + QStringLiteral(".txt");
                writeFile(work(QStringLiteral("tree/") + rel), "first " + rel.toUtf8() + "\n");
                files << rel;
            }
        ok({"Create", "$/tree", "-C-"});
        ok({"Create", "$/tree/sub", "-C-"});
        ok({"Create", "$/tree/sub/deeper", "-C-"});
        ok({"Workfold", "$/tree", work("tree")});
        for (const QString &folder : folders) {
            const QString project = folder.isEmpty() ? QStringLiteral("$/tree") : QStringLiteral("$/tree/") + folder;
            ok({"CP", project});
            QStringList add{"Add", "-C-"};
            for (const QString &rel : files)
                if (QFileInfo(rel).path() == (folder.isEmpty() ? QStringLiteral(".") : folder))
                    add << work(QStringLiteral("tree/") + rel);
            ok(add);
        }
        ok({"CP", "$/"});
        return files;
    }
};

// A batch commits after a second at the latest (so other writers never wait
// long), so a slow machine may need a second commit; one per file would be 30.
constexpr int FewCommits = 3;

TEST_F(SsBatch, RecursiveCommandsCommitAWholeTreeInFewCommits)
{
    const QStringList files = makeTree();
    QString out;
    EXPECT_LE(commitsOf({"Checkout", "$/tree", "-R", "-C-"}, &out), FewCommits);
    EXPECT_EQ(out.count(QStringLiteral("Checked out ")), 30) << out.toStdString();
    for (const QString &rel : files)
        EXPECT_TRUE(QFileInfo(work("tree/" + rel)).permissions() & QFileDevice::WriteOwner) << rel.toStdString();

    for (const QString &rel : files)
        writeFile(work("tree/" + rel), "second " + rel.toUtf8() + "\n");
    EXPECT_LE(commitsOf({"Checkin", "$/tree", "-R", "-CBoth"}, &out), FewCommits);
    EXPECT_EQ(out.count(QStringLiteral("(version 2)")), 30) << out.toStdString();
    EXPECT_EQ(ok({"Status", "$/tree", "-R"}), "No checked out files found.\n");

    // Undo restores every local copy of the tree, in one commit too.
    ok({"Checkout", "$/tree", "-R", "-C-"});
    for (const QString &rel : files)
        writeFile(work("tree/" + rel), "scribbled\n");
    EXPECT_LE(commitsOf({"Undocheckout", "$/tree", "-R"}), FewCommits);
    for (const QString &rel : files)
        EXPECT_EQ(readFile(work("tree/" + rel)), "second " + rel.toUtf8() + "\n") << rel.toStdString();

    const QString got = work("got");
    EXPECT_LE(commitsOf({"Get", "$/tree", "-R", "-GL" + got}, &out), FewCommits);
    EXPECT_EQ(out.count(QStringLiteral("Getting ")), 30);
    for (const QString &rel : files)
        EXPECT_EQ(readFile(got + u'/' + rel), "second " + rel.toUtf8() + "\n") << rel.toStdString();

    // Without -R a project stands for its own files only.
    ok({"Checkout", "$/tree", "-C-"});
    const QString status = ok({"Status", "$/tree", "-R"});
    EXPECT_EQ(status.count(QStringLiteral("$/tree/a")), 10) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("$/tree/sub"))) << status.toStdString();
}

TEST_F(SsBatch, AFileThatFailsInABatchIsReportedAndTheOthersAreStillRecorded)
{
    const QStringList files = makeTree();
    ok({"Checkout", "$/tree", "-R", "-C-"});
    for (const QString &rel : files)
        writeFile(work("tree/" + rel), "second " + rel.toUtf8() + "\n");
    QFile::remove(work("tree/sub/b3.txt")); // its check-in fails
    const SsRun r = ss({"Checkin", "$/tree", "-R", "-C-"});
    EXPECT_EQ(r.exitCode, 100);
    EXPECT_TRUE(r.err.contains(QStringLiteral("$/tree/sub/b3.txt: "))) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("(version 2)")), 29) << r.out.toStdString();
    const QString status = ok({"Status", "$/tree", "-R"});
    EXPECT_TRUE(status.contains(QStringLiteral("$/tree/sub/b3.txt"))) << status.toStdString();
    EXPECT_EQ(status.count(QStringLiteral("$/tree/")), 1) << status.toStdString();
}

// SS checks in a tree of large files and is killed (SIGKILL) half-way: every
// file is then either still version 1 and checked out, or version 2 with the
// new content and checked in; the database is clean; running the command
// again finishes the work.
TEST_F(SsBatch, AKilledRecursiveCheckInLeavesEveryFileOldOrNewAndTheDatabaseClean)
{
    ok({"Create", "$/big", "-C-"});
    ok({"Workfold", "$/big", work("big")});
    ok({"CP", "$/big"});
    constexpr int Files = 8;
    QStringList add{"Add", "-C-"};
    for (int i = 0; i < Files; ++i) {
        writeFile(work(QStringLiteral("big/f%1.bin").arg(i)), "version 1\n");
        add << work(QStringLiteral("big/f%1.bin").arg(i));
    }
    ok(add);
    ok({"Checkout", "$/big", "-C-"});
    std::vector<QByteArray> newContent;
    for (int i = 0; i < Files; ++i) {
        QByteArray bytes(12 << 20, Qt::Uninitialized); // incompressible, so storing takes a while
        QRandomGenerator(quint32(i + 1)).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        writeFile(work(QStringLiteral("big/f%1.bin").arg(i)), bytes);
        newContent.push_back(bytes);
    }
    const QString wal = dataFile() + QStringLiteral("-wal");
    const qint64 walBefore = QFileInfo(wal).size();
    std::unique_ptr<QProcess> p(startSs({"Checkin", "$/big", "-C-"}, environment()));
    ASSERT_TRUE(p->waitForStarted(10000));
    // Kill it once a good part of the tree has been written to the log.
    for (int i = 0; i < 12000 && p->state() == QProcess::Running && QFileInfo(wal).size() < walBefore + (20 << 20); ++i)
        QThread::msleep(5);
    p->kill();
    p->waitForFinished();
    ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << "the check-in finished before it could be killed";

    auto session = qgt::ss::Session::open(QDir(m_databaseFolder).filePath(QStringLiteral("srcsafe.ini")),
                                          QStringLiteral("Admin"), m_adminPassword);
    EXPECT_EQ(qgt::ss::checkIntegrity(*session->db), QStringList());
    auto db = openAs(QStringLiteral("Admin"), m_adminPassword);
    for (int i = 0; i < Files; ++i) {
        auto item = db->LookUpItem(QStringLiteral("$/big/f%1.bin").arg(i));
        QString got = work(QStringLiteral("check/f%1.bin").arg(i));
        QDir().mkpath(QFileInfo(got).absolutePath());
        item->FetchFile(got, 0);
        if (item->LatestVersion() == 1) {
            EXPECT_EQ(item->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME) << i;
            EXPECT_EQ(readFile(got), QByteArray("version 1\n")) << i;
        } else {
            EXPECT_EQ(item->LatestVersion(), 2) << i;
            EXPECT_EQ(item->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT) << i;
            EXPECT_TRUE(readFile(got) == newContent[size_t(i)]) << i;
        }
    }
    db.reset();

    const SsRun again = ss({"Checkin", "$/big", "-C-"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(ok({"Status", "$/big"}), "No checked out files found.\n");
    EXPECT_EQ(qgt::ss::checkIntegrity(*session->db), QStringList());
}

// SS adds many files and is killed (SIGKILL) before its batch commits: none
// of them is in the database, so every working file must still be writable
// (a read-only file tells its user that SourceSafe holds it). Adding them
// again records them all and makes them read-only.
TEST_F(SsBatch, AKilledAddLeavesNoFileAddedAndEveryWorkingFileWritable)
{
    ok({"Create", "$/add", "-C-"});
    ok({"CP", "$/add"});
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    QStringList add{"Add", "-C-"};
    for (const QString &name : names) {
        writeFile(work("add/" + name), "small " + name.toUtf8() + "\n");
        add << work("add/" + name);
    }
    // Last a large file (incompressible, so storing it takes a while): the
    // small files are added by then, and a batch commits only between two
    // files or at the end, so it stays open while this one is stored.
    QByteArray big(40 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    writeFile(work("add/zbig.bin"), big);
    names << QStringLiteral("zbig.bin");
    add << work("add/zbig.bin");

    const QString wal = dataFile() + QStringLiteral("-wal");
    {
        // A reader holds a snapshot, so the log is not started over and its
        // commits can be counted.
        qgt::ss::Connection reader(dataFile(), false);
        qgt::ss::Transaction snapshot(reader, qgt::ss::Transaction::Read);
        EXPECT_TRUE(reader.query("SELECT count(*) FROM items")->step());
        const int commitsBefore = commitsInLog(wal);
        const qint64 walBefore = QFileInfo(wal).size();
        std::unique_ptr<QProcess> p(startSs(add, environment()));
        ASSERT_TRUE(p->waitForStarted(10000));
        // Kill it once a good part of the large file is in the log.
        for (int i = 0; i < 12000 && p->state() == QProcess::Running && QFileInfo(wal).size() < walBefore + (10 << 20);
             ++i)
            QThread::msleep(5);
        p->kill();
        p->waitForFinished();
        ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << "the add finished before it could be killed";
        ASSERT_EQ(commitsInLog(wal), commitsBefore) << "the batch committed before SS was killed";
    }

    auto db = openAs(QStringLiteral("Admin"), m_adminPassword);
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/add"))->ChildItems(false)->EntryCount(), 0);
    for (const QString &name : names)
        EXPECT_TRUE(QFileInfo(work("add/" + name)).permissions() & QFileDevice::WriteOwner) << name.toStdString();
    auto session = qgt::ss::Session::open(QDir(m_databaseFolder).filePath(QStringLiteral("srcsafe.ini")),
                                          QStringLiteral("Admin"), m_adminPassword);
    EXPECT_EQ(qgt::ss::checkIntegrity(*session->db), QStringList());

    const QString out = ok(add);
    EXPECT_EQ(out.count(QStringLiteral("Added $/add/")), names.size()) << out.toStdString();
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/add"))->ChildItems(false)->EntryCount(), names.size());
    for (const QString &name : names)
        EXPECT_FALSE(QFileInfo(work("add/" + name)).permissions() & QFileDevice::WriteOwner) << name.toStdString();
}

} // namespace

namespace {

// A local tree: src/{a.txt, b.txt, sub/c.txt, sub/deeper/d.txt}.
class SsTree : public SsBatch {
protected:
    void makeLocalTree()
    {
        writeFile(work("src/a.txt"), "alpha\n");
        writeFile(work("src/b.txt"), "bravo\n");
        writeFile(work("src/sub/c.txt"), "charlie\n");
        writeFile(work("src/sub/deeper/d.txt"), "delta\n");
    }
};

TEST_F(SsTree, AddingAFolderRecursivelyMakesItsSubprojectsInOneBatch)
{
    makeLocalTree();
    QString out;
    EXPECT_LE(commitsOf({"Add", "src", "-R", "-C-"}, &out), FewCommits) << "7 changes";
    EXPECT_TRUE(out.contains("Created $/src\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("Added $/src/sub/deeper/d.txt\n")) << out.toStdString();
    const QString dir = ok({"Dir", "$/src", "-R"});
    for (const char *listing :
         {"$/src:\n$sub\na.txt\nb.txt\n", "$/src/sub:\n$deeper\nc.txt\n", "$/src/sub/deeper:\nd.txt\n"})
        EXPECT_TRUE(dir.contains(QLatin1String(listing))) << dir.toStdString();
    QString got = work("check");
    ok({"Get", "$/src", "-R", "-GL" + got});
    EXPECT_EQ(readFile(got + "/sub/deeper/d.txt"), QByteArray("delta\n"));

    // Again: the projects are there already, and so is every file.
    const SsRun again = ss({"Add", "src", "-R", "-C-"});
    EXPECT_EQ(again.exitCode, 100);
    EXPECT_EQ(again.err.count(QStringLiteral("already exists")), 4) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains("Created")) << again.out.toStdString();
}

TEST_F(SsTree, WithoutRAFolderBringsOnlyItsOwnFiles)
{
    makeLocalTree();
    ok({"Add", "src", "-C-"});
    EXPECT_EQ(ok({"Dir", "$/src", "-R"}), "$/src:\na.txt\nb.txt\n\n2 item(s)\n") << "no subproject";
    const SsRun missing = ss({"Add", "nowhere", "-C-"});
    EXPECT_EQ(missing.exitCode, 100);
    EXPECT_TRUE(missing.err.contains("nowhere: ")) << missing.err.toStdString();
}

TEST_F(SsTree, DiffOfAProjectListsWhatDiffersFromItsFolderInSourceSafesForm)
{
    makeLocalTree();
    ok({"Add", "src", "-R", "-C-"});
    ok({"Workfold", "$/src", work("src")});
    const QString src = QDir::toNativeSeparators(work("src"));
    const SsRun same = ss({"Diff", "$/src", "-R"});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, QStringLiteral("Diffing: $/src\nAgainst: %1\n\nDiffing: $/src/sub\nAgainst: %1/sub\n\n"
                                       "Diffing: $/src/sub/deeper\nAgainst: %1/sub/deeper\n\n")
                            .arg(src));

    QFile(work("src/sub/c.txt")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(work("src/sub/c.txt"), "CHARLIE\n"); // same size, other content
    QFile(work("src/a.txt")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(work("src/a.txt"));
    writeFile(work("src/sub/deeper/new.txt"), "new\n");
    QDir().mkpath(work("src/notaproject")); // folders are not files
    const SsRun changed = ss({"Diff", "$/src", "-R"});
    EXPECT_EQ(changed.exitCode, 1) << changed.err.toStdString();
    EXPECT_EQ(changed.out, QStringLiteral("Diffing: $/src\nAgainst: %1\n\n"
                                          "SourceSafe files not in the current folder:\n  a.txt\n\n"
                                          "Diffing: $/src/sub\nAgainst: %1/sub\n\n"
                                          "SourceSafe files different from local files:\n  c.txt\n\n"
                                          "Diffing: $/src/sub/deeper\nAgainst: %1/sub/deeper\n\n"
                                          "Local files not in the current project:\n  new.txt\n\n")
                               .arg(src));
    // Without -R only the project itself; -GL names another folder.
    EXPECT_EQ(ss({"Diff", "$/src"}).out.count("Diffing:"), 1);
    const QString got = work("got");
    ok({"Get", "$/src", "-R", "-GL" + got});
    EXPECT_EQ(ss({"Diff", "$/src", "-R", "-GL" + got}).exitCode, 0);
    EXPECT_TRUE(ok({"Help", "Diff"}).contains("-R")) << "documented";
}

// SS Diff keeps what it read of the database between runs; whatever is
// committed since, by any program, must show in the next run.
TEST_F(SsTree, DiffOfAProjectSeesEveryChangeSinceItsLastRun)
{
    makeLocalTree();
    ok({"Add", "src", "-R", "-C-"});
    ok({"Workfold", "$/src", work("src")});
    // The cache of this test's SS runs alone.
    QProcessEnvironment env = environment();
    env.insert("XDG_CACHE_HOME", work("cache"));
    const QString kept = work("cache/quillgate/diff");
    const auto diff = [&] { return ss({"Diff", "$/src", "-R"}, env); };
    // The one snapshot kept: its file, its bytes (they hold the database's
    // mark) and when it was written (a file written anew may get the inode
    // of the one it replaced, never its modification time).
    struct Kept {
        QString path;
        QByteArray bytes;
        std::int64_t writtenNs = -1;
    };
    const auto snapshot = [&] {
        const QStringList files = QDir(kept).entryList({"*.snapshot"}, QDir::Files);
        struct stat st {};
        if (files.size() != 1 || ::stat(QFile::encodeName(kept + '/' + files[0]).constData(), &st) != 0)
            return Kept{};
        const QString path = kept + '/' + files[0];
        return Kept{path, readFile(path), std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    };
    // The first run hashes the added files, which changes the database;
    // the second keeps what it read.
    const SsRun first = diff();
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(diff().out, first.out);
    const Kept written = snapshot();
    ASSERT_FALSE(written.path.isEmpty()) << "one snapshot is kept";
    EXPECT_EQ(diff().out, first.out);
    EXPECT_EQ(snapshot().writtenNs, written.writtenNs) << "nothing changed: read, not written again";

    const QString other = work("other");
    struct Change {
        const char *name;
        std::function<void()> make;
        QString shows;
    };
    const std::vector<Change> changes{
        {"a version checked in from another folder",
         [&] {
             ok({"Checkout", "$/src/sub/c.txt", "-C-", "-GL" + other});
             writeFile(other + "/c.txt", "charlie, changed\n");
             ok({"Checkin", "$/src/sub/c.txt", "-C-", "-GL" + other});
         },
         "Diffing: $/src/sub\nAgainst: %1/sub\n\nSourceSafe files different from local files:\n  c.txt\n"},
        {"a file added from another folder",
         [&] {
             writeFile(other + "/e.txt", "echo\n");
             ok({"CP", "$/src/sub/deeper"});
             ok({"Add", other + "/e.txt", "-C-"});
         },
         "Against: %1/sub/deeper\n\nSourceSafe files not in the current folder:\n  e.txt\n"},
        {"a file deleted",
         [&] {
             ok({"Delete", "$/src/b.txt"});
         },
         "Against: %1\n\nLocal files not in the current project:\n  b.txt\n"},
    };
    const QString src = QDir::toNativeSeparators(work("src"));
    QString out;
    for (const Change &change : changes) {
        change.make();
        const SsRun r = diff();
        EXPECT_EQ(r.exitCode, 1) << change.name;
        EXPECT_TRUE(r.out.contains(change.shows.arg(src))) << change.name << "\n" << r.out.toStdString();
        out = r.out;
    }
    EXPECT_NE(snapshot().bytes, written.bytes) << "the tree was read again, under a new mark";

    // A damaged snapshot is read from the database again, and replaced.
    writeFile(snapshot().path, "not a snapshot");
    EXPECT_EQ(diff().out, out);
    const Kept replaced = snapshot();
    EXPECT_TRUE(replaced.bytes.startsWith("QGTDIFF1")) << "replaced";
    EXPECT_EQ(diff().out, out);
    EXPECT_EQ(snapshot().writtenNs, replaced.writtenNs) << "the new one is used";
}

// A folder may hold names that differ only in letter case; the one spelt as
// in the project is its file, the other is the folder's own.
TEST_F(SsTree, DiffOfAProjectMatchesNamesSpeltAsInTheProjectFirst)
{
    makeLocalTree();
    ok({"Add", "src", "-C-"});
    ok({"Workfold", "$/src", work("src")});
    writeFile(work("src/A.TXT"), "ALPHA\n");
    const SsRun r = ss({"Diff", "$/src"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("\n\nLocal files not in the current project:\n  A.TXT\n\n")) << r.out.toStdString();
    QFile(work("src/a.txt")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(work("src/a.txt"));
    const QString folded = ss({"Diff", "$/src"}).out;
    EXPECT_FALSE(folded.contains("A.TXT")) << "matched by SourceSafe's form of its name now";
    EXPECT_TRUE(folded.contains("SourceSafe files different from local files:\n  a.txt\n")) << folded.toStdString();
}

} // namespace
