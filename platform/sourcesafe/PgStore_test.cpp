// The server store's own rules: how the engine's statements are read by the
// server, which addresses are accepted, and the guarantees between two
// connections to one server database.
#include "BlobStore.h"
#include "Errors.h"
#include "Integrity.h"
#include "PgStore.h"
#include "PgTestServer.h"
#include "Schema.h"
#include "SqliteDb.h"
#include "SsTestFixture.h"
#include "StoreBackend.h"
#include "ssengine/DatabaseFolder.h"

#include <QFile>
#include <optional>
#include <set>
#include <fcntl.h>
#include <unistd.h>

namespace qgt::ss::test {

namespace {

struct Translation {
    const char *engine;
    const char *server;
    bool returnsId;
};

TEST(PgStoreTest, TheEngineStatementsAreTranslatedOnceWithValuesLeftBound)
{
    const Translation cases[] = {
        {"SELECT id FROM chunks WHERE hash = ?", "SELECT id FROM chunks WHERE hash = $1", false},
        {"SELECT a FROM t WHERE x = ?1 AND y = ?2 ORDER BY n = ?1",
         "SELECT a FROM t WHERE x = $1 AND y = $2 ORDER BY n = $1", false},
        {"SELECT '?', user FROM t WHERE v = ?", "SELECT '?', \"user\" FROM t WHERE v = $1", false},
        {"SELECT name FROM users ORDER BY name COLLATE NOCASE", "SELECT name FROM users ORDER BY name", false},
        {"SELECT binary FROM items WHERE id = ?", "SELECT \"binary\" FROM items WHERE id = $1", false},
        {"SELECT typeof(size), group_concat(name, ', ') FROM c",
         "SELECT qgt_typeof(size), string_agg(name, ', ') FROM c", false},
        {"INSERT INTO items(kind, binary, latest) VALUES (1, ?, 0)",
         "INSERT INTO items(kind, \"binary\", latest) VALUES (1, $1, 0) RETURNING id", true},
        {"INSERT INTO entries(project, name, item, folded) VALUES (?, ?, ?, ?)",
         "INSERT INTO entries(project, name, item, folded) VALUES ($1, $2, $3, $4)", false},
        {"INSERT OR REPLACE INTO meta(key, value) VALUES ('multiple_checkouts', ?)",
         "INSERT INTO meta(key, value) VALUES ('multiple_checkouts', $1) ON CONFLICT (key) DO UPDATE SET value = "
         "EXCLUDED.value",
         false},
        {"INSERT OR REPLACE INTO working_folders(user, project, path) VALUES (?, ?, ?)",
         "INSERT INTO working_folders(\"user\", project, path) VALUES ($1, $2, $3) ON CONFLICT (\"user\", project) DO "
         "UPDATE SET path = EXCLUDED.path",
         false},
        {"PRAGMA synchronous=NORMAL", "SET synchronous_commit = off", false},
    };
    for (const Translation &c : cases) {
        bool returnsId = false;
        EXPECT_EQ(translateForPostgres(c.engine, returnsId), c.server) << c.engine;
        EXPECT_EQ(returnsId, c.returnsId) << c.engine;
    }
}

TEST(PgStoreTest, AServerAddressCarryingAPasswordOrAnotherSchemeIsRefused)
{
    const struct {
        const char *address;
        const char *reason;
    } refused[] = {
        {"postgresql://joe:hunter2@db.example/vss", "carries a password"},
        {"postgresql://db.example/vss?password=hunter2", "carries a password"},
        {"mysql://db.example/vss", "must start with postgresql://"},
        {"postgresql://db.example/vss?nosuchoption=1", "nosuchoption"},
        {"postgresql://db.example/vss\nData_Path = elsewhere", "control character"},
    };
    for (const auto &r : refused) {
        try {
            checkServerAddress(QString::fromLatin1(r.address));
            ADD_FAILURE() << r.address << " was accepted";
        } catch (const SqliteError &e) {
            EXPECT_TRUE(e.reason().contains(QLatin1String(r.reason))) << e.what();
            EXPECT_FALSE(e.reason().contains(QLatin1String("hunter2"))) << e.what();
        }
    }
    EXPECT_NO_THROW(checkServerAddress(QStringLiteral("postgresql://db.example:5433/vss")));
    EXPECT_NO_THROW(checkServerAddress(QStringLiteral("postgresql://%2Ftmp%2Fsock/vss?user=joe")));
}

TEST(PgStoreTest, AnIniNamingAServerWithAPasswordIsRefusedWithoutShowingIt)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("srcsafe.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("Server = postgresql://joe:hunter2@db.example/vss\n");
    ini.close();
    try {
        locateDatabase(dir.path());
        ADD_FAILURE() << "the ini was accepted";
    } catch (const EVSSAutomationError &e) {
        EXPECT_EQ(e.code(), ESS_BAD_DATABASE);
        EXPECT_TRUE(e.message().contains(QLatin1String("carries a password"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("hunter2")));
    }
}

// Two connections to one server database, as two users' programs.
class PgPairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PgTestServer *server = PgTestServer::instance();
        if (!server)
            GTEST_SKIP() << "PostgreSQL store not tested: " << PgTestServer::reason().toStdString();
        const QString url = server->newDatabase();
        createServerDatabase(dir.filePath(QStringLiteral("db")), url, QString());
        first = Connection::openServer(url);
        second = Connection::openServer(url);
    }
    QTemporaryDir dir;
    std::unique_ptr<Connection> first, second;
};

TEST_F(PgPairTest, AWriterWaitsForTheOtherAndFailsBusyWhenItMustNotWait)
{
    Transaction writing(*first, Transaction::Write);
    second->setBusyTimeout(0);
    try {
        Transaction t(*second, Transaction::Write);
        ADD_FAILURE() << "two writers at once";
    } catch (const SqliteError &e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
    }
    EXPECT_FALSE(second->inTransaction()) << "a failed begin leaves no transaction open";
    writing.commit();
    Transaction t(*second, Transaction::Write);
    t.commit();
}

TEST_F(PgPairTest, AReadSnapshotThatStartsWritingAfterAnotherCommitFailsBusy)
{
    ReadScope reading(*first);
    {
        auto q = first->query("SELECT latest FROM items WHERE id = 1");
        ASSERT_TRUE(q->step());
    }
    {
        Transaction t(*second, Transaction::Write);
        second->query("UPDATE items SET latest = latest WHERE id = 1")->run();
        t.commit();
    }
    try {
        Transaction upgrade(*first, Transaction::Write);
        ADD_FAILURE() << "a stale snapshot was written to";
    } catch (const SqliteError &e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
    }
}

// Writers of different items go side by side; of one item, one at a time;
// a writer of the whole database waits for every writer of items.
TEST_F(PgPairTest, WritersOfDifferentItemsDoNotWaitForEachOtherButWritersOfOneItemDo)
{
    second->setBusyTimeout(0);
    Transaction mine(*first, Transaction::Items);
    first->lockItem(1);
    {
        Transaction other(*second, Transaction::Items);
        second->lockItem(2); // no wait at all
        other.commit();
    }
    {
        Transaction same(*second, Transaction::Items);
        try {
            second->lockItem(1);
            ADD_FAILURE() << "two writers of one item at once";
        } catch (const SqliteError &e) {
            EXPECT_TRUE(e.isBusy()) << e.what();
        }
    }
    try {
        Transaction whole(*second, Transaction::Write);
        ADD_FAILURE() << "a writer of the whole database beside a writer of an item";
    } catch (const SqliteError &e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
    }
    mine.commit();
    Transaction whole(*second, Transaction::Write);
    whole.commit();
}

// The change mark moves with every writer's commit (and with a change made
// outside a transaction), and the log says which items changed since a
// mark, or that it can not tell.
TEST_F(PgPairTest, TheChangeLogTellsWhichItemsChangedSinceAMark)
{
    const auto markOf = [](Connection &c) {
        const auto mark = c.commitMark();
        EXPECT_TRUE(mark.has_value());
        return mark.value_or(QString());
    };
    const QString start = markOf(*first);
    for (std::int64_t item : {5, 7, 5}) {
        Transaction t(*second, Transaction::Items);
        second->lockItem(item);
        t.commit();
    }
    const QString afterItems = markOf(*first);
    EXPECT_NE(afterItems, start);
    const auto changed = first->changedSince(start);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(std::set<std::int64_t>(changed->begin(), changed->end()), (std::set<std::int64_t>{5, 7}));
    EXPECT_EQ(first->changedSince(afterItems), std::vector<std::int64_t>{}) << "nothing since the latest mark";

    {
        Transaction whole(*second, Transaction::Write);
        whole.commit();
    }
    EXPECT_FALSE(first->changedSince(afterItems).has_value()) << "a writer of the whole database changes anything";

    const QString beforeLone = markOf(*first);
    second->query("UPDATE items SET latest = latest WHERE id = 1")->run(); // outside any transaction
    EXPECT_NE(markOf(*first), beforeLone);
    EXPECT_FALSE(first->changedSince(beforeLone).has_value());

    const QString other = QStringLiteral("1:0"); // another database's number
    EXPECT_FALSE(first->changedSince(other).has_value());
    EXPECT_FALSE(first->changedSince(QStringLiteral("not a mark")).has_value());
}

TEST_F(PgPairTest, ACommitAfterAFailedStatementIsReportedAsAFailure)
{
    first->begin(Connection::TxKind::Write);
    EXPECT_THROW(first->query("INSERT INTO meta(key, value) VALUES ('schema', 'x')")->run(), SqliteError);
    EXPECT_THROW(first->commit(), SqliteError);
    EXPECT_FALSE(first->inTransaction());
    auto q = second->query("SELECT value FROM meta WHERE key = 'schema'");
    ASSERT_TRUE(q->step());
    EXPECT_EQ(q->text(0), QString::number(SchemaVersion));
}

TEST_F(PgPairTest, ALargeContentIsReadInPagesBesideOtherStatementsAndComesOutWhole)
{
    // 11 chunks of random bytes: more than two pages of the cursor.
    const QString source = dir.filePath(QStringLiteral("large.bin"));
    ASSERT_TRUE(writeRandomFile(source, 11));
    StoredContent stored;
    {
        Transaction t(*first, Transaction::Write);
        stored = storeFile(*first, source);
        t.commit();
    }
    const QString copy = dir.filePath(QStringLiteral("copy.bin"));
    {
        Transaction t(*second, Transaction::Read);
        const int fd = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        writeContent(*second, stored.id, fd, copy, [] { return QStringLiteral("large.bin"); });
        ::close(fd);
        // The statement is used again in the same transaction, and other
        // statements run while it is open.
        EXPECT_EQ(contentHash(*second, stored.id), stored.hash);
        const QString again = dir.filePath(QStringLiteral("again.bin"));
        const int fd2 = ::open(QFile::encodeName(again).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        writeContent(*second, stored.id, fd2, again, [] { return QStringLiteral("large.bin"); });
        ::close(fd2);
        EXPECT_EQ(hashFile(again), stored.hash);
        t.commit();
    }
    EXPECT_EQ(hashFile(copy), hashFile(source));
    // Outside a transaction it comes in one answer, the same bytes.
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    const int fd = ::open(QFile::encodeName(plain).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    writeContent(*second, stored.id, fd, plain, [] { return QStringLiteral("large.bin"); });
    ::close(fd);
    EXPECT_EQ(hashFile(plain), hashFile(source));
    EXPECT_EQ(checkIntegrity(*second), QStringList());
}

TEST_F(PgPairTest, ResultsWithBinaryColumnsComeInBinaryFormAndReadAsTheTextFormDoes)
{
    const QByteArray bytes("\0\xff\x01"
                           "ab\0",
                           6);
    // The same columns with a binary one (a binary answer) and without (a
    // text answer).
    auto binary = first->query("SELECT CAST(-2 AS smallint), CAST(-70000 AS integer), CAST(-5000000000 AS bigint), "
                               "1 = 1, 'gr\xc3\xbc\xc3\x9f e', CAST(NULL AS bigint), CAST(? AS bytea)");
    auto text = first->query("SELECT CAST(-2 AS smallint), CAST(-70000 AS integer), CAST(-5000000000 AS bigint), "
                             "1 = 1, 'gr\xc3\xbc\xc3\x9f e', CAST(NULL AS bigint)");
    binary->bind(1, bytes);
    ASSERT_TRUE(binary->step());
    ASSERT_TRUE(text->step());
    for (auto *q : {&binary, &text}) {
        SCOPED_TRACE(q == &binary ? "binary answer" : "text answer");
        EXPECT_EQ((*q)->int64(0), -2);
        EXPECT_EQ((*q)->int64(1), -70000);
        EXPECT_EQ((*q)->int64(2), -5000000000LL);
        EXPECT_EQ((*q)->int64(3), 1);
        EXPECT_EQ((*q)->text(4), QStringLiteral("gr\u00fc\u00df e"));
        EXPECT_TRUE((*q)->isNull(5));
        EXPECT_EQ((*q)->int64(5), 0);
    }
    for (int column : {0, 1, 2, 4})
        EXPECT_EQ(binary->text(column), text->text(column)) << column;
    EXPECT_EQ(binary->blob(6), bytes);
    std::int64_t size = 0;
    const char *data = binary->blobData(6, size);
    EXPECT_EQ(QByteArray(data, qsizetype(size)), bytes);
    EXPECT_FALSE(binary->step());
}

TEST_F(PgPairTest, ManySmallContentsAreReadTogetherAndLargerOnesLeftToBeReadAlone)
{
    std::vector<std::int64_t> ids;
    std::vector<QByteArray> texts;
    StoredContent large;
    {
        Transaction t(*first, Transaction::Write);
        for (size_t i = 0; i < SmallContentBatch - 2; ++i) {
            texts.push_back(QByteArray("content ") + QByteArray::number(qulonglong(i)).repeated(int(i) * 50 + 1));
            const QString path = dir.filePath(QStringLiteral("f%1.txt").arg(i));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(texts.back());
            f.close();
            ids.push_back(storeFile(*first, path).id);
        }
        const QString path = dir.filePath(QStringLiteral("large.bin"));
        ASSERT_TRUE(writeRandomFile(path, 2));
        large = storeFile(*first, path);
        t.commit();
    }
    ids.push_back(large.id);
    ids.push_back(0);
    // Inside a transaction the rows come through a cursor, outside in one
    // answer: the same contents either way.
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside");
        std::optional<Transaction> t;
        if (inTransaction)
            t.emplace(*second, Transaction::Read);
        std::unordered_map<std::int64_t, PackedContent> read;
        const std::uint64_t before = storeRequests();
        readSmallContents(*second, ids, read);
        EXPECT_LE(storeRequests() - before, 3u);
        ASSERT_EQ(read.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(read.count(ids[i])) << i;
            QByteArray plain;
            EXPECT_TRUE(unpackSmallContent(read[ids[i]], plain)) << i;
            EXPECT_EQ(plain, texts[i]) << i;
        }
        EXPECT_FALSE(read.count(large.id)) << "two chunks: read alone";
    }
}

} // namespace

} // namespace qgt::ss::test
