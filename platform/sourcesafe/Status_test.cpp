// Status between calls: the remembered records of working files and the
// session's status cache must never hide a change, whoever made it.
#include "Clock.h"
#include "ssengine/DatabaseFolder.h"
#include "LocalFiles.h"
#include "Schema.h"
#include "SqliteDb.h"
#include "SsTestFixture.h"

#include <QFile>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>

namespace qgt::ss::test {

namespace {

class StatusTest : public OneFileTest {
protected:
    void get()
    {
        QString path = local();
        file->FetchFile(path, VSSFLAG_USERRONO | VSSFLAG_REPREPLACE);
    }
    QString dataFile() const { return locateDatabase(dbFolder).dataFile; }
    // Ends the session (writing what it kept to write) and opens another.
    void reopen()
    {
        file.reset();
        db.reset();
        db = open();
        file = db->LookUpItem(QStringLiteral("$/P/a.txt"));
    }
};

class StatusAcrossStoresTest : public AcrossStores<StatusTest> {};

struct timespec mtimeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

void setMtime(const QString &path, const struct timespec &mtime)
{
    const struct timespec times[2] = {mtime, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Moves the engine's clock forward for one test and back after it, so a
// test never waits for time to pass.
struct ClockAhead {
    explicit ClockAhead(std::int64_t ns) { clock::setOffsetForTesting(ns); }
    ~ClockAhead() { clock::setOffsetForTesting(0); }
    ClockAhead(const ClockAhead &) = delete;
    ClockAhead &operator=(const ClockAhead &) = delete;
};

} // namespace

// Each edit keeps the size; some also put the old modification time back or
// replace the file by another one. None may go unnoticed, however soon after
// the get it happens.
TEST_P(StatusAcrossStoresTest, AnEditRightAfterAGetIsSeenWhateverItKeeps)
{
    struct Case {
        const char *name;
        bool restoreMtime;
        bool replaceFile;
    };
    const Case cases[] = {
        {"same size", false, false},
        {"same size and modification time", true, false},
        {"another file of the same size and time in its place", true, true},
    };
    for (const Case &c : cases) {
        get();
        ASSERT_FALSE(file->DiffersFromWorkingFile(local())) << c.name;
        const struct timespec before = mtimeOf(local());
        if (c.replaceFile) {
            const QString other = work(QStringLiteral("p/other.tmp"));
            writeFile(other, "version 2\n");
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(local()).constData()), 0);
        } else {
            writeFile(local(), "version 2\n");
        }
        if (c.restoreMtime)
            setMtime(local(), before);
        EXPECT_TRUE(file->DiffersFromWorkingFile(local())) << c.name;
        EXPECT_TRUE(file->DiffersFromWorkingFile(local())) << c.name << " (asked again)";
    }
}

TEST_F(StatusTest, ASettledRecordIsTrustedAndAnyChangeAfterItIsSeen)
{
    get();
    const ClockAhead settled(2'100'000'000);             // the copy settles
    ASSERT_FALSE(file->DiffersFromWorkingFile(local())); // hashed, remembered as settled
    reopen();                                            // and written
    {
        // Trusted means not hashed again: a record that claims other content
        // is believed while the file's stat matches it.
        Connection c(dataFile(), false);
        c.exec("UPDATE got_files SET hash = x'00'");
    }
    EXPECT_TRUE(file->DiffersFromWorkingFile(local()));
    // The same bytes written again change the times: hashed, found equal.
    writeFile(local(), "version 1\n");
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
    // A change of the same size with the old time put back is seen too.
    const struct timespec before = mtimeOf(local());
    writeFile(local(), "version 7\n");
    setMtime(local(), before);
    EXPECT_TRUE(file->DiffersFromWorkingFile(local()));
}

// A list asks about every file: the hashes it had to compute are written in
// batches while it goes and the rest when the session ends, and the next
// session trusts them.
TEST_F(StatusTest, HashesOfAListAreWrittenWhileItGoesAndWhenTheSessionEnds)
{
    const int files = int(PendingRecords::Batch) + 44;
    auto name = [](int i) { return QStringLiteral("f%1.txt").arg(i); };
    for (int i = 0; i < files; ++i)
        addFile(db, QStringLiteral("$/P"), name(i), "text\n");
    Connection other(dataFile(), false);
    auto remembered = [&] {
        auto q = other.query("SELECT count(*) FROM got_files");
        return q->step() ? q->int64(0) : -1;
    };
    other.exec("DELETE FROM got_files");
    const ClockAhead settled(2'100'000'000);
    auto ask = [&](int i) {
        return db->LookUpItem(QStringLiteral("$/P/") + name(i))
            ->DiffersFromWorkingFile(work(QStringLiteral("add/") + name(i)));
    };
    for (int i = 0; i < files; ++i)
        ASSERT_FALSE(ask(i)) << i;
    const auto whileOpen = remembered();
    EXPECT_GE(whileOpen, std::int64_t(PendingRecords::Batch));
    EXPECT_LT(whileOpen, files);
    reopen();
    EXPECT_EQ(remembered(), files);
    // Trusted: a record that claims other content is believed.
    other.exec("UPDATE got_files SET hash = x'00'");
    for (int i = 0; i < files; ++i)
        EXPECT_TRUE(ask(i)) << i;
}

TEST_P(StatusAcrossStoresTest, ACheckOutOrCheckInByAnotherUserShowsAtOnce)
{
    addUser(QStringLiteral("joe"));
    auto joe = open(QStringLiteral("joe"))->LookUpItem(QStringLiteral("$/P/a.txt"));
    get();
    // Asked twice each, so the second answer comes from what was kept.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
        ASSERT_FALSE(file->DiffersFromWorkingFile(local()));
    }
    const QString joes = work(QStringLiteral("joe/a.txt"));
    joe->CheckOutFile(QString(), joes, 0);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_CHECKEDOUT);
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
    writeFile(joes, "joe's version\n");
    joe->CheckInFile(QString(), joes, 0);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    EXPECT_TRUE(file->DiffersFromWorkingFile(local()));
    get();
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
}

// Items' paths start with their project's, kept while nothing is committed:
// a project destroyed elsewhere whose number a new project gets must never
// lend the new one its old path.
TEST_P(StatusAcrossStoresTest, AnItemsPathFollowsItsProjectWhoeverChangedIt)
{
    auto root = db->LookUpItem(QStringLiteral("$/"));
    root->CreateSubproject(QStringLiteral("A"), QString());
    auto inA = addFile(db, QStringLiteral("$/A"), QStringLiteral("f.txt"), "f\n");
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(inA->ItemPath(), QStringLiteral("$/A/f.txt"));
        ASSERT_EQ(file->ItemPath(), QStringLiteral("$/P/a.txt"));
    }
    {
        auto other = open();
        other->LookUpItem(QStringLiteral("$/A"))->DestroyPermanently();
        other->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("C"), QString());
        addFile(other, QStringLiteral("$/C"), QStringLiteral("f.txt"), "f\n");
    }
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/C/f.txt"))->ItemPath(), QStringLiteral("$/C/f.txt"));
    EXPECT_EQ(file->ItemPath(), QStringLiteral("$/P/a.txt"));
}

TEST_P(StatusAcrossStoresTest, MyOwnCheckOutAndUndoShowAtOnce)
{
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    file->CheckOutFile(QString(), local(), 0);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
    file->UndoCheckOutFile(local(), 0);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
}

TEST_F(StatusTest, TheLogMarkChangesWithEveryCommitOfAnyConnectionOnly)
{
    Connection mine(dataFile(), false);
    mine.exec("SELECT COUNT(*) FROM items"); // the shared index is mapped once read
    const auto first = mine.walMark();
    ASSERT_TRUE(first.has_value());
    mine.exec("SELECT COUNT(*) FROM items");
    EXPECT_EQ(mine.walMark(), first) << "a read changed it";
    {
        Connection other(dataFile(), false);
        other.exec("INSERT OR REPLACE INTO meta(key, value) VALUES ('probe', '1')");
    }
    const auto second = mine.walMark();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
    mine.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    mine.exec("INSERT OR REPLACE INTO meta(key, value) VALUES ('probe', '2')");
    EXPECT_NE(mine.walMark(), second);
}

// The commit mark outlives the connections and the log: it is compared
// across processes, after the log has been folded back and removed.
TEST_F(StatusTest, TheCommitMarkChangesWithEveryCommitThatChangesSomethingOnly)
{
    const auto probe = [](Connection &c, const char *value) {
        auto q = c.query("INSERT OR REPLACE INTO meta(key, value) VALUES ('probe', ?)");
        q->bind(1, QString::fromLatin1(value)).run();
    };
    struct Case {
        const char *name;
        std::function<void(Connection &)> action;
        bool changes;
    };
    const std::vector<Case> cases{
        {"a read",
         [](Connection &c) {
             ReadScope r(c);
             c.exec("SELECT COUNT(*) FROM items");
             r.commit();
         },
         false},
        {"a write transaction that writes nothing",
         [](Connection &c) {
             Transaction t(c, Transaction::Write);
             t.commit();
         },
         false},
        {"a write transaction",
         [&](Connection &c) {
             Transaction t(c, Transaction::Write);
             probe(c, "1");
             t.commit();
         },
         true},
        {"a rolled-back write",
         [&](Connection &c) {
             Transaction t(c, Transaction::Write);
             probe(c, "2");
         },
         false},
        {"a write outside a transaction", [&](Connection &c) { probe(c, "3"); }, true},
        {"a read that starts writing",
         [&](Connection &c) {
             ReadScope r(c);
             probe(c, "4");
             r.commit();
         },
         true},
        {"a nested write kept by its transaction",
         [&](Connection &c) {
             Transaction t(c, Transaction::Write);
             Transaction inner(c, Transaction::Write);
             probe(c, "5");
             inner.commit();
             t.commit();
         },
         true},
    };
    std::optional<QString> before;
    {
        Connection c(dataFile(), false);
        before = c.commitMark();
    }
    ASSERT_TRUE(before.has_value()) << "a new database has no mark";
    EXPECT_EQ(before->size(), 32);
    for (const Case &k : cases) {
        {
            Connection c(dataFile(), false);
            k.action(c);
        }
        Connection reader(dataFile(), false); // another connection, after the log is folded back
        const auto after = reader.commitMark();
        ASSERT_TRUE(after.has_value()) << k.name;
        EXPECT_EQ(*after != *before, k.changes) << k.name;
        before = after;
    }
    Connection c(dataFile(), false);
    auto q = c.query("SELECT value FROM meta WHERE key = 'probe'");
    ASSERT_TRUE(q->step());
    EXPECT_EQ(q->text(0), QStringLiteral("5")) << "the write outside a transaction or the nested one was lost";
}

TEST_F(StatusTest, ADatabaseWithoutACommitMarkGetsOneWhenOpened)
{
    db.reset();
    file.reset();
    {
        Connection c(dataFile(), false);
        c.exec("DELETE FROM meta WHERE key = 'commit_mark'; UPDATE meta SET value = '4' WHERE key = 'schema';");
        EXPECT_FALSE(c.commitMark().has_value());
    }
    db = open();
    Connection c(dataFile(), false);
    EXPECT_TRUE(c.commitMark().has_value());
    auto q = c.query("SELECT value FROM meta WHERE key = 'schema'");
    ASSERT_TRUE(q->step());
    EXPECT_EQ(q->text(0), QString::number(SchemaVersion));
}

TEST_F(StatusTest, ADatabaseOfTheFirstVersionIsUpgradedWhenOpened)
{
    db.reset();
    file.reset();
    {
        // The first version's got_files, with a record of it.
        Connection c(dataFile(), false);
        c.exec("DELETE FROM got_files;"
               "ALTER TABLE got_files DROP COLUMN inode; ALTER TABLE got_files DROP COLUMN settled_ns;"
               "UPDATE meta SET value = '1' WHERE key = 'schema';");
        c.exec("INSERT INTO got_files(user, local_path, size, mtime_ns, ctime_ns, hash) "
               "VALUES ('Admin', '/nowhere/a.txt', 1, 1, 1, x'00')");
    }
    db = open();
    {
        Connection c(dataFile(), false);
        auto q = c.query("SELECT value FROM meta WHERE key = 'schema'");
        ASSERT_TRUE(q->step());
        EXPECT_EQ(q->text(0), QString::number(SchemaVersion));
        auto r = c.query("SELECT inode, settled_ns FROM got_files WHERE local_path = '/nowhere/a.txt'");
        ASSERT_TRUE(r->step()) << "the upgrade lost a record";
        EXPECT_EQ(r->int64(0), -1);
        EXPECT_EQ(r->int64(1), 0);
    }
    file = db->LookUpItem(QStringLiteral("$/P/a.txt"));
    get();
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
    writeFile(local(), "version 2\n");
    EXPECT_TRUE(file->DiffersFromWorkingFile(local()));
}

TEST_F(StatusTest, ADatabaseOfALaterVersionIsRefused)
{
    {
        Connection c(dataFile(), false);
        c.exec("UPDATE meta SET value = '99' WHERE key = 'schema'");
    }
    EXPECT_EQ(expectError([&] { open(); }).code(), ESS_BAD_DATABASE);
}

QGT_ACROSS_STORES(StatusAcrossStoresTest);

} // namespace qgt::ss::test
