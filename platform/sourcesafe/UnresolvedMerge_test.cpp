// The record of a merge whose conflicts wait to be resolved, kept on the
// check-out: its place in the database format and its life on a check-out.
#include "Checkouts.h"
#include "Schema.h"
#include "Session.h"
#include "SqliteDb.h"
#include "SsTestFixture.h"

namespace qgt::ss::test {

namespace {

// Each test checks out the one file a.txt, then reads and changes the check-out directly in the
// database through sessions opened as Admin.
class UnresolvedMergeTest : public AcrossStores<OneFileTest> {
protected:
    // Each call opens a new session, so a test can close one (end of scope) and reopen to see what
    // opening does.
    std::shared_ptr<Session> session() { return Session::open(iniPath(), QStringLiteral("Admin"), QString()); }
    std::int64_t itemId()
    {
        auto s = session();
        auto q = s->db->query("SELECT item FROM entries WHERE name = 'a.txt'");
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros work only in
        // functions returning void.
        EXPECT_TRUE(q->step());
        return q->int64(0);
    }
};

} // namespace

TEST_P(UnresolvedMergeTest, ADatabaseOfFormat5GetsTheRecordOnItsCheckOutsWhenOpened)
{
    file->CheckOutFile(QString(), local(), 0);
    const std::int64_t item = itemId();
    {
        // A check-out as a program of format 5 wrote it.
        auto s = session();
        // Mimics a format-5 database: no unresolved_merge column and schema '5'. The scope then
        // closes this session so the next open must upgrade.
        s->db->exec("ALTER TABLE checkouts DROP COLUMN unresolved_merge;"
                    "UPDATE meta SET value = '5' WHERE key = 'schema';");
    }
    auto s = session();
    auto q = s->db->query("SELECT value FROM meta WHERE key = 'schema'");
    ASSERT_TRUE(q->step());
    EXPECT_EQ(q->text(0), QString::number(SchemaVersion));
    const auto mine = checkoutOf(*s->db, item, QStringLiteral("Admin"));
    ASSERT_TRUE(mine.has_value()) << "the upgrade lost the check-out";
    EXPECT_EQ(mine->version, 1);
    // After the upgrade, 0 stands for no merge waiting, and the check-out keeps its version 1.
    EXPECT_EQ(mine->unresolvedMerge, 0);
}

TEST_P(UnresolvedMergeTest, ResolvingMakesTheCheckOutCountFromTheMergedVersion)
{
    file->CheckOutFile(QString(), local(), 0);
    const std::int64_t item = itemId();
    auto s = session();
    const QString admin = QStringLiteral("Admin");
    {
        Transaction t(*s->db, Transaction::Write);
        resolveMerge(*s->db, item, admin); // nothing waits: nothing changes
        // Records that version 4 was merged and waits; the check-out still counts from 1 until
        // resolved.
        setUnresolvedMerge(*s->db, item, admin, 4);
        t.commit();
    }
    EXPECT_EQ(checkoutOf(*s->db, item, admin)->version, 1);
    EXPECT_EQ(checkoutOf(*s->db, item, admin)->unresolvedMerge, 4);
    {
        Transaction t(*s->db, Transaction::Write);
        resolveMerge(*s->db, item, admin);
        t.commit();
    }
    const auto resolved = checkoutOf(*s->db, item, admin);
    // Resolving moves the check-out to the merged version 4 and clears the record back to 0.
    EXPECT_EQ(resolved->version, 4);
    EXPECT_EQ(resolved->unresolvedMerge, 0);
}

QGT_ACROSS_STORES(UnresolvedMergeTest);

} // namespace qgt::ss::test
