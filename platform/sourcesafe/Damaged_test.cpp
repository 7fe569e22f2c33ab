// Damaged data must never be handed out as good: stored versions are
// verified when read, names and the tree are checked as strictly when read
// as when added, and every failure names the item.
#include "SsTestFixture.h"

#include "ssengine/DatabaseFolder.h"
#include "Integrity.h"
#include "Session.h"
#include "SqliteDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zstd.h>

namespace qgt::ss::test {

namespace {

const QString DamagedMessage =
    QStringLiteral("The stored content of $/P/a.txt version 1 is damaged; run `ssadmin check`");

class DamagedTest : public OneFileTest {
protected:
    QString dataFile() const { return locateDatabase(dbFolder).dataFile; }

    // Runs `sql` on the database file directly, as a damaged disk or a
    // careless tool would change it.
    void changeDirectly(const std::function<void(Connection &)> &change)
    {
        Connection c(dataFile(), false);
        change(c);
    }

    // The first chunk of version 1 of a.txt, replaced by `packed`.
    void replaceChunkOfA(const std::function<QByteArray(QByteArray)> &edit)
    {
        changeDirectly([&](Connection &c) {
            auto q = c.query("SELECT k.id, k.data FROM entries e JOIN versions v ON v.item = e.item AND v.version = 1 "
                             "JOIN content_chunks cc ON cc.content = v.content JOIN chunks k ON k.id = cc.chunk "
                             "WHERE e.name = 'a.txt'");
            ASSERT_TRUE(q->step());
            const std::int64_t id = q->int64(0);
            const QByteArray packed = edit(q->blob(1));
            q->reset();
            auto u = c.query("UPDATE chunks SET data = ? WHERE id = ?");
            u->bind(1, packed).bind(2, id).run();
        });
    }
};

TEST_F(DamagedTest, AFlippedByteInAStoredChunkFailsGetCheckoutAndStatusNamingItemAndVersion)
{
    replaceChunkOfA([](QByteArray packed) {
        packed[packed.size() - 3] = char(packed[packed.size() - 3] ^ 0x20);
        return packed;
    });
    QString target = work(QStringLiteral("got/a.txt"));
    EXPECT_EQ(expectError([&] { file->FetchFile(target, 0); }).message(), DamagedMessage);
    EXPECT_FALSE(QFile::exists(target));

    writeFile(local(), "my own copy\n");
    EXPECT_EQ(expectError([&] { file->CheckOutFile(QString(), local(), VSSFLAG_REPREPLACE); }).message(),
              DamagedMessage);
    EXPECT_EQ(readFile(local()), QByteArray("my own copy\n")) << "the working copy is left as it was";
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    EXPECT_TRUE(temporaryFiles(workFolder).isEmpty());
}

TEST_F(DamagedTest, AStoredChunkThatDecompressesToOtherBytesOfTheSameSizeIsRefused)
{
    // A whole, valid stored chunk of other content: only the hash it names
    // can tell.
    auto db2 = open();
    addFile(db2, QStringLiteral("$/P"), QStringLiteral("b.txt"), "VERSION 1\n");
    QByteArray otherFrame;
    changeDirectly([&](Connection &c) {
        auto q = c.query("SELECT k.data FROM entries e JOIN versions v ON v.item = e.item "
                         "JOIN content_chunks cc ON cc.content = v.content JOIN chunks k ON k.id = cc.chunk "
                         "WHERE e.name = 'b.txt'");
        ASSERT_TRUE(q->step());
        otherFrame = q->blob(0);
    });
    replaceChunkOfA([&](QByteArray) { return otherFrame; });
    QString target = work(QStringLiteral("got/a.txt"));
    EXPECT_EQ(expectError([&] { file->FetchFile(target, 0); }).message(), DamagedMessage);
    EXPECT_FALSE(QFile::exists(target));
}

// Older versions stored a chunk as a bare zstd frame, with neither the tag
// naming its hash nor zstd's checksum: such a chunk still reads back, and
// is checked against its hash, so another frame of the same size is refused.
TEST_F(DamagedTest, ChunksStoredWithoutTagOrChecksumReadBackAndAreCheckedByTheirHash)
{
    const auto bareFrame = [](const QByteArray &plain) {
        QByteArray packed(qsizetype(ZSTD_compressBound(size_t(plain.size()))), Qt::Uninitialized);
        const size_t n =
            ZSTD_compress(packed.data(), size_t(packed.size()), plain.constData(), size_t(plain.size()), 3);
        EXPECT_FALSE(ZSTD_isError(n));
        packed.truncate(qsizetype(n));
        return packed;
    };
    struct Case {
        const char *what;
        QByteArray stored; // the plain bytes of the bare frame
        bool intact;
    } cases[] = {
        {"its own content", "version 1\n", true},
        {"other bytes of the same size", "VERSION 1\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        replaceChunkOfA([&](const QByteArray &) { return bareFrame(c.stored); });
        QString target = work(QStringLiteral("got/a.txt"));
        QFile::remove(target);
        auto session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
        if (c.intact) {
            file->FetchFile(target, 0);
            EXPECT_EQ(readFile(target), QByteArray("version 1\n"));
            EXPECT_EQ(checkIntegrity(*session->db), QStringList());
        } else {
            EXPECT_EQ(expectError([&] { file->FetchFile(target, 0); }).message(), DamagedMessage);
            EXPECT_FALSE(QFile::exists(target));
            EXPECT_FALSE(checkIntegrity(*session->db).isEmpty());
        }
    }
}

TEST_F(DamagedTest, ImpossibleStoredSizesAreRefusedWithoutAHugeAllocation)
{
    struct Case {
        const char *what;
        const char *sql;
    } cases[] = {
        {"a chunk larger than any chunk", "UPDATE chunks SET size = 9223372036854775807"},
        {"a negative chunk size", "UPDATE chunks SET size = -1"},
        {"a content larger than its chunks", "UPDATE contents SET size = size + 1"},
        {"a content size that is no whole number", "UPDATE contents SET size = 1.5"},
        {"a chunk out of sequence", "UPDATE content_chunks SET seq = 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        changeDirectly([&](Connection &conn) {
            conn.exec("SAVEPOINT damage");
            conn.exec(c.sql);
            conn.exec("RELEASE damage");
        });
        QString target = work(QStringLiteral("got/a.txt"));
        EXPECT_EQ(expectError([&] { file->FetchFile(target, 0); }).message(), DamagedMessage);
        EXPECT_FALSE(QFile::exists(target));
        auto session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
        EXPECT_FALSE(checkIntegrity(*session->db).isEmpty());
        // Undo the damage for the next case: a fresh database.
        session.reset();
        file.reset();
        db.reset();
        QDir(dbFolder).removeRecursively();
        QDir(workFolder).removeRecursively();
        QDir().mkpath(workFolder);
        OneFileTest::SetUp();
    }
}

TEST_F(DamagedTest, ARecursiveGetGoesOnAfterADamagedFileAndNamesIt)
{
    for (int i = 0; i < 12; ++i)
        addFile(db, QStringLiteral("$/P"), QStringLiteral("f%1.txt").arg(i),
                QByteArray("file ") + QByteArray::number(i));
    replaceChunkOfA([](QByteArray packed) {
        packed[packed.size() / 2] = char(packed[packed.size() / 2] ^ 1);
        return packed;
    });
    QString folder = work(QStringLiteral("all"));
    const EVSSAutomationError e =
        expectError([&] { db->LookUpItem(QStringLiteral("$/P"))->FetchFile(folder, VSSFLAG_RECURSYES); });
    EXPECT_TRUE(e.message().contains(DamagedMessage)) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("a.txt")))));
    EXPECT_NE(e.helpContext(), 0) << "not taken for a writable-copy refusal";
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("f%1.txt").arg(i))),
                  QByteArray("file ") + QByteArray::number(i));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("a.txt"))));
}

TEST_F(DamagedTest, StoredNamesThatLeaveTheFolderAreRefusedWhenReadAndReportedByCheck)
{
    struct Case {
        const char *name;
    } cases[] = {{".."}, {"."}, {"../escaped.txt"}, {"/tmp/absolute.txt"}, {"sub\\dir.txt"}, {"line\nbreak.txt"}};
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        changeDirectly([&](Connection &conn) {
            auto q = conn.query("UPDATE entries SET name = ?, folded = ? WHERE name = 'a.txt' OR folded = 'x'");
            q->bind(1, name).bind(2, QStringLiteral("x")).run();
        });
        auto fresh = open();
        QString folder = work(QStringLiteral("get"));
        const EVSSAutomationError e =
            expectError([&] { fresh->LookUpItem(QStringLiteral("$/P"))->FetchFile(folder, VSSFLAG_RECURSYES); });
        EXPECT_EQ(e.code(), ESS_BAD_DATABASE);
        EXPECT_TRUE(e.message().contains(QStringLiteral("$/P holds an item stored with the invalid name")))
            << e.message().toStdString();
        EXPECT_THROW(fresh->LookUpItem(QStringLiteral("$/P"))->ChildItems(false), EVSSAutomationError);
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFile::exists(work(QStringLiteral("escaped.txt"))));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute.txt")));
        auto session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
        const QStringList problems = checkIntegrity(*session->db);
        EXPECT_EQ(problems.filter(QStringLiteral("invalid name")).size(), 1) << problems.join('\n').toStdString();
    }
}

TEST_F(DamagedTest, AProjectInsideItselfOrInTwoProjectsEndsTheWalkWithAClearError)
{
    db->LookUpItem(QStringLiteral("$/P"))->CreateSubproject(QStringLiteral("Sub"), QString());
    std::int64_t sub = 0;
    changeDirectly([&](Connection &c) {
        auto q = c.query("SELECT item FROM entries WHERE name = 'Sub'");
        ASSERT_TRUE(q->step());
        sub = q->int64(0);
    });
    struct Case {
        const char *what;
        QString sql;
    } cases[] = {
        {"a project inside itself",
         QStringLiteral("INSERT INTO entries(project, name, item, folded) VALUES (%1, 'again', %1, 'again')").arg(sub)},
        {"a project in two projects",
         QStringLiteral("INSERT INTO entries(project, name, item, folded) VALUES (1, 'twice', %1, 'twice')").arg(sub)},
        {"the root inside a project",
         QStringLiteral("INSERT INTO entries(project, name, item, folded) VALUES (%1, 'root', 1, 'root')").arg(sub)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        changeDirectly([&](Connection &conn) {
            conn.exec("DELETE FROM entries WHERE name IN ('again', 'twice', 'root')");
            conn.exec(c.sql.toUtf8().constData());
        });
        auto fresh = open();
        QString folder = work(QStringLiteral("cycle"));
        const EVSSAutomationError e =
            expectError([&] { fresh->LookUpItem(QStringLiteral("$/"))->FetchFile(folder, VSSFLAG_RECURSYES); });
        EXPECT_TRUE(e.message().contains(QStringLiteral("run `ssadmin check`"))) << e.message().toStdString();
        EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("P/a.txt"))), QByteArray("version 1\n"))
            << "the sound part of the tree is still got";
        auto session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
        EXPECT_FALSE(checkIntegrity(*session->db).isEmpty());
    }
}

TEST_F(DamagedTest, AStoredNumberOutOfRangeIsADamagedDatabaseNotACrash)
{
    changeDirectly([](Connection &c) { c.exec("UPDATE items SET latest = 4294967297 WHERE kind = 1"); });
    QString target = work(QStringLiteral("got/a.txt"));
    const EVSSAutomationError e = expectError([&] { file->FetchFile(target, 0); });
    EXPECT_EQ(e.code(), ESS_BAD_DATABASE);
    EXPECT_TRUE(e.message().contains(QStringLiteral("ssadmin check"))) << e.message().toStdString();
    auto session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
    const QStringList problems = checkIntegrity(*session->db);
    EXPECT_EQ(problems.filter(QStringLiteral("records an impossible version number")).size(), 1)
        << problems.join('\n').toStdString();
}

} // namespace

} // namespace qgt::ss::test
