// SS Get of a project tree: every file written exactly, read-only unless
// checked out, remembered for status; damaged contents and copies in the
// way reported per file while the others are got; a killed get leaves only
// whole files and a clean database.
#include "SsTestDatabase.h"

#include "Integrity.h"
#include "Session.h"
#include "SqliteDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <sys/stat.h>

namespace {

class SsTreeGet : public SsTestDatabase {
protected:
    QString ok(const QStringList &args)
    {
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }

    QString dataFile() const { return QDir(m_databaseFolder).filePath(QStringLiteral("data/vss.db")); }

    // Writes `files` (path relative to <work>/src -> content) and adds the
    // folder as $/src with -R.
    void addTree(const std::vector<std::pair<QString, QByteArray>> &files)
    {
        for (const auto &[rel, bytes] : files)
            writeFile(work(QStringLiteral("src/") + rel), bytes);
        ok({"Add", work("src"), "-R", "-C-"});
    }

    // Every file below `folder`, relative, sorted (temporary files too).
    QStringList filesBelow(const QString &folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    static bool writable(const QString &path) { return QFileInfo(path).permissions() & QFileDevice::WriteOwner; }
};

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

TEST_F(SsTreeGet, AGetOfATreeWritesEveryFileExactlyInTheOrderOfTheTree)
{
    const std::vector<std::pair<QString, QByteArray>> files{
        {"b.txt", "bravo\n"},
        {"a.txt", "alpha\n"},
        {"empty.txt", ""},
        {"binary.bin", QByteArray("\0\1\2\3 binary", 12)},
        {"big.bin", randomBytes((1 << 20) * 2 + 17, 7)}, // more than one stored chunk
        {"sub/c.txt", "charlie\n"},
        {"sub/deeper/d.txt", "delta\n"},
        {"zsub/e.txt", "echo\n"},
    };
    addTree(files);
    ok({"Checkout", "$/src/sub/c.txt", "-G-", "-C-"});

    const QString got = work("got");
    const QString out = ok({"Get", "$/src", "-R", "-GL" + got});
    // As the item objects list them: in each project its sub-projects first
    // (depth first), then its files, each in name order.
    QStringList expected;
    for (const char *rel :
         {"sub/deeper/d.txt", "sub/c.txt", "zsub/e.txt", "a.txt", "b.txt", "big.bin", "binary.bin", "empty.txt"})
        expected << QStringLiteral("Getting ") + QDir::toNativeSeparators(got + u'/' + QLatin1String(rel));
    EXPECT_EQ(out.trimmed().split(u'\n'), expected) << out.toStdString();

    for (const auto &[rel, bytes] : files) {
        const QString path = got + u'/' + rel;
        EXPECT_EQ(readFile(path), bytes) << rel.toStdString();
        EXPECT_EQ(writable(path), rel == u"sub/c.txt")
            << rel.toStdString() << ": only the checked-out copy is writable";
    }
    QStringList names;
    for (const auto &[rel, bytes] : files)
        names << rel;
    names.sort();
    EXPECT_EQ(filesBelow(got), names) << "nothing else, no temporary file left";

    // Every file got is remembered with its stat and hash.
    qgt::ss::Connection reader(dataFile(), false);
    auto q = reader.query("SELECT count(*) FROM got_files WHERE local_path LIKE ?");
    q->bind(1, got + QStringLiteral("/%"));
    ASSERT_TRUE(q->step());
    EXPECT_EQ(q->int64(0), qint64(files.size()));
    // So the copy compares equal to the project, and a change of the same
    // size made right after the get is still found.
    EXPECT_EQ(ss({"Diff", "$/src", "-R", "-GL" + got}).exitCode, 0);
    QFile(got + "/sub/deeper/d.txt").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(got + "/sub/deeper/d.txt", "DELTA\n");
    const SsRun changed = ss({"Diff", "$/src", "-R", "-GL" + got});
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_TRUE(changed.out.contains("SourceSafe files different from local files:\n  d.txt\n"))
        << changed.out.toStdString();
}

TEST_F(SsTreeGet, ACopyInTheWayIsReportedAndTheFilesAroundItAreStillGot)
{
    addTree({{"a.txt", "alpha\n"}, {"b.txt", "bravo\n"}, {"c.txt", "charlie\n"}, {"old.txt", "same\n"}});
    const QString got = work("got");
    writeFile(got + "/b.txt", "my own edit\n"); // writable: refused without -GWR
    writeFile(got + "/old.txt", "same\n");
    QFile(got + "/old.txt").setPermissions(QFileDevice::ReadOwner); // read-only, already right
    const SsRun r = ss({"Get", "$/src", "-GL" + got});
    EXPECT_EQ(r.exitCode, 100);
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(got + "/b.txt") + ": ")) << r.err.toStdString();
    EXPECT_EQ(
        r.out,
        QStringLiteral("Getting %1/a.txt\nGetting %1/c.txt\nGetting %1/old.txt\n").arg(QDir::toNativeSeparators(got)));
    EXPECT_EQ(readFile(got + "/b.txt"), QByteArray("my own edit\n"));
    EXPECT_EQ(readFile(got + "/c.txt"), QByteArray("charlie\n"));
    EXPECT_EQ(readFile(got + "/old.txt"), QByteArray("same\n"));

    // -GWR replaces it.
    EXPECT_EQ(ok({"Get", "$/src", "-GWR", "-GL" + got}).count("Getting "), 4);
    EXPECT_EQ(readFile(got + "/b.txt"), QByteArray("bravo\n"));
}

// The stored content of b.txt is damaged in two ways: its chunk holds
// another well-formed chunk of the same size (found by the hash it names,
// which the writing thread checks), or bytes that are no frame at all
// (found while it is decompressed).
TEST_F(SsTreeGet, ADamagedContentIsReportedAndNeverWrittenWhileTheOthersAreGot)
{
    for (const bool wellFormed : {true, false}) {
        SCOPED_TRACE(wellFormed ? "another frame" : "not a frame");
        const QString project = wellFormed ? QStringLiteral("frame") : QStringLiteral("garbage");
        const QString src = work(project);
        writeFile(src + "/a.txt", "alpha\n");
        writeFile(src + "/b.txt", "bravo\n");
        writeFile(src + "/c.txt", "CHARL\n"); // the size of b.txt's content
        ok({"Add", src, "-R", "-C-"});
        {
            qgt::ss::Connection db(dataFile(), false);
            auto chunkOf = [&](const QString &name) {
                auto q = db.query("SELECT cc.chunk FROM entries e JOIN items i ON i.id = e.item "
                                  "JOIN versions v ON v.item = i.id AND v.version = i.latest "
                                  "JOIN content_chunks cc ON cc.content = v.content "
                                  "WHERE e.name = ? AND e.project = (SELECT item FROM entries WHERE name = ?)");
                q->bind(1, name).bind(2, project);
                EXPECT_TRUE(q->step());
                return q->int64(0);
            };
            const std::int64_t b = chunkOf(QStringLiteral("b.txt")), c = chunkOf(QStringLiteral("c.txt"));
            auto q = wellFormed
                         ? db.query("UPDATE chunks SET data = (SELECT data FROM chunks WHERE id = ?2) WHERE id = ?1")
                         : db.query("UPDATE chunks SET data = zeroblob(length(data)) WHERE id = ?1 AND ?2 > 0");
            q->bind(1, b).bind(2, c).run();
        }
        const QString got = work(project + "-got");
        const SsRun r = ss({"Get", "$/" + project, "-GL" + got});
        EXPECT_EQ(r.exitCode, 100);
        EXPECT_EQ(r.err, QStringLiteral("%1/b.txt: The stored content of $/%2/b.txt version 1 is damaged; "
                                        "run `ssadmin check`\n")
                             .arg(QDir::toNativeSeparators(got), project));
        EXPECT_EQ(r.out.count("Getting "), 2) << r.out.toStdString();
        EXPECT_EQ(filesBelow(got), QStringList({"a.txt", "c.txt"})) << "b.txt never written, no temporary file";
    }
}

// The copies and the folders made for them get the modes the user's file
// creation mask allows, though two threads write them: read-only copies,
// writable ones for the files checked out, folders as mkdir makes them.
TEST_F(SsTreeGet, CopiesAndFoldersGetTheModesTheUsersMaskAllows)
{
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < 120; ++i)
        files.push_back(
            {QStringLiteral("d%1/e%2/f%3.txt").arg(i % 4).arg(i % 3).arg(i), randomBytes(4096, quint32(i))});
    addTree(files);
    QStringList checkout{"Checkout"};
    for (int i = 0; i < 120; i += 10)
        checkout << QStringLiteral("$/src/") + files[size_t(i)].first;
    checkout << "-G-"
             << "-C-";
    ok(checkout);

    const QString got = work("got");
    const mode_t before = ::umask(027);
    const SsRun r = ss({"Get", "$/src", "-R", "-GL" + got});
    ::umask(before);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    auto modeOf = [](const QString &path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    };
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(modeOf(got + u'/' + files[i].first), i % 10 == 0 ? 0640u : 0440u) << files[i].first.toStdString();
    QDirIterator folders(got, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int seen = 0;
    while (folders.hasNext()) {
        const QString folder = folders.next();
        EXPECT_EQ(modeOf(folder), 0750u) << folder.toStdString();
        ++seen;
    }
    EXPECT_EQ(seen, 4 + 12);
}

// A get of many files is killed (SIGKILL) once some of them are in place:
// every file there is whole, the database is clean, and the next get
// brings the rest.
TEST_F(SsTreeGet, AKilledGetLeavesOnlyWholeFilesAndACleanDatabase)
{
    constexpr int Files = 400;
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < Files; ++i)
        files.push_back({QStringLiteral("d%1/f%2.bin").arg(i % 6).arg(i), randomBytes(64 << 10, quint32(i + 1))});
    addTree(files);
    const QString got = work("got");
    std::unique_ptr<QProcess> p(startSs({"Get", "$/src", "-R", "-GL" + got, "-I-"}, environment()));
    ASSERT_TRUE(p->waitForStarted(10000));
    // Wait for the first files to be in place (a condition, not a time).
    for (int i = 0; i < 20000 && p->state() == QProcess::Running && filesBelow(got).size() < 20; ++i)
        QThread::usleep(500);
    p->kill();
    p->waitForFinished();
    ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << "the get finished before it could be killed";

    const QStringList there = filesBelow(got);
    EXPECT_LT(there.size(), Files);
    QStringList broken;
    for (const auto &[rel, bytes] : files)
        if (there.contains(rel) && readFile(got + u'/' + rel) != bytes)
            broken << rel;
    EXPECT_EQ(broken, QStringList()) << "every file there is whole";
    auto session = qgt::ss::Session::open(QDir(m_databaseFolder).filePath(QStringLiteral("srcsafe.ini")),
                                          QStringLiteral("Admin"), m_adminPassword);
    EXPECT_EQ(qgt::ss::checkIntegrity(*session->db), QStringList());

    const SsRun again = ss({"Get", "$/src", "-R", "-GL" + got});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.count("Getting "), Files);
    for (const auto &[rel, bytes] : files)
        EXPECT_TRUE(readFile(got + u'/' + rel) == bytes) << rel.toStdString();
    EXPECT_EQ(filesBelow(got).size(), Files) << "no temporary file left";
}

} // namespace
