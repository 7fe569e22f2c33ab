/*
 * Exercises the project operations through the automation interface: LookUpItem, ShareInto,
 * AttachLabel, MarkDeleted and the related calls. Each TEST_P runs once per store through
 * AcrossStores and QGT_ACROSS_STORES. The TEST_F edits the database file directly. The tests check
 * both the tree that results and the history entries that the operations write, read through the
 * actions helper.
 */
#include "SsTestFixture.h"

#include "ssengine/DatabaseFolder.h"
#include "SqliteDb.h"

namespace qgt::ss::test {

class ProjectOpsTest : public AcrossStores<SsTest> {};

namespace {

// Lists the history from EntryAt(1) onward, newest first, as "Action" or "Action Label". EntryAt
// is 1-based.
QStringList actions(const std::shared_ptr<IVSSItem> &item)
{
    QStringList out;
    auto h = item->HistoryList(VSSFLAG_RECURSNO);
    for (int i = 1; i <= h->EntryCount(); ++i)
        out.append(h->EntryAt(i)->Action()
                   + (h->EntryAt(i)->Label().isEmpty() ? QString() : u' ' + h->EntryAt(i)->Label()));
    return out;
}

} // namespace

// A check-in through $/B raises the version that $/A sees to 2 and shows up in $/A's history as
// "Checked in $/B". Sharing the same file into B a second time hits the existing entry and fails
// with ESS_EXISTS.
TEST_P(ProjectOpsTest, ASharedFileHasOneHistoryInEveryProject)
{
    auto db = open();
    auto root = db->LookUpItem(QStringLiteral("$/"));
    root->CreateSubproject(QStringLiteral("A"), QString());
    auto b = root->CreateSubproject(QStringLiteral("B"), QString());
    auto inA = addFile(db, QStringLiteral("$/A"), QStringLiteral("s.pas"), "one");
    b->ShareInto(inA, QString(), 0);
    auto inB = db->LookUpItem(QStringLiteral("$/B/s.pas"));
    const QString local = work(QStringLiteral("b/s.pas"));
    inB->CheckOutFile(QString(), local, 0);
    writeFile(local, "two");
    inB->CheckInFile(QString(), local, 0);
    EXPECT_EQ(inA->LatestVersion(), 2);
    QString got = work(QStringLiteral("a/s.pas"));
    inA->FetchFile(got, 0);
    EXPECT_EQ(readFile(got), QByteArray("two"));
    EXPECT_EQ(inA->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    EXPECT_EQ(actions(inA).first(), QStringLiteral("Checked in $/B"));
    EXPECT_EQ(actions(b).first(), QStringLiteral("Shared $/A/s.pas"));
    EXPECT_EQ(expectError([&] { b->ShareInto(inA, QString(), 0); }).code(), ESS_EXISTS);
}

// Deep gets A with Sub and deep.pas, while Flat gets only A's own files. After one check-in
// through Flat, all three paths to top.pas report version 2, because they are one item.
TEST_P(ProjectOpsTest, AProjectSharedRecursivelyTakesItsSubProjectsAndOneLevelOnlyItsFiles)
{
    auto db = open();
    auto root = db->LookUpItem(QStringLiteral("$/"));
    auto a = root->CreateSubproject(QStringLiteral("A"), QString());
    a->CreateSubproject(QStringLiteral("Sub"), QString());
    addFile(db, QStringLiteral("$/A"), QStringLiteral("top.pas"), "top");
    addFile(db, QStringLiteral("$/A/Sub"), QStringLiteral("deep.pas"), "deep");
    auto deep = root->CreateSubproject(QStringLiteral("Deep"), QString());
    auto flat = root->CreateSubproject(QStringLiteral("Flat"), QString());

    deep->ShareInto(a, QString(), VSSFLAG_RECURSYES);
    flat->ShareInto(a, QString(), VSSFLAG_RECURSNO);

    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/Deep/A/Sub/deep.pas"))->LatestVersion(), 1);
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/Flat/A/top.pas"))->LatestVersion(), 1);
    EXPECT_EQ(expectError([&] { db->LookUpItem(QStringLiteral("$/Flat/A/Sub")); }).code(), ESS_NOT_FOUND);
    // Both copies share the files themselves, not copies of them.
    auto shared = db->LookUpItem(QStringLiteral("$/Flat/A/top.pas"));
    const QString local = work(QStringLiteral("flat/top.pas"));
    shared->CheckOutFile(QString(), local, 0);
    writeFile(local, "changed");
    shared->CheckInFile(QString(), local, 0);
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/A/top.pas"))->LatestVersion(), 2);
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/Deep/A/top.pas"))->LatestVersion(), 2);
}

// The file's history holds three entries: the project label "Release 1" (newest), the file label
// "Beta", and "Created". LabelComment is reached only through IVSSVersion2. The ";LBeta" lookup
// lands on version 2, the version that labeling the file created.
TEST_P(ProjectOpsTest, LabelsShowInHistoryIncludingThoseOfParentProjects)
{
    auto db = open();
    auto p = db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("P"), QString());
    auto f = addFile(db, QStringLiteral("$/P"), QStringLiteral("f.txt"), "x");
    f->AttachLabel(QStringLiteral("Beta"), QStringLiteral("file label"));
    p->AttachLabel(QStringLiteral("Release 1"), QStringLiteral("project label"));
    auto h = f->HistoryList(VSSFLAG_RECURSNO);
    ASSERT_EQ(h->EntryCount(), 3);
    auto projectLabel = vssQueryInterface<IVSSVersion2>(h->EntryAt(1), IID_IVSSVersion2);
    ASSERT_TRUE(projectLabel);
    EXPECT_EQ(projectLabel->Label(), QStringLiteral("Release 1"));
    EXPECT_EQ(projectLabel->LabelComment(), QStringLiteral("project label"));
    EXPECT_EQ(projectLabel->VSSItem()->ItemPath(), QStringLiteral("$/P"));
    EXPECT_EQ(h->EntryAt(2)->Action(), QStringLiteral("Labeled"));
    EXPECT_EQ(h->EntryAt(2)->Label(), QStringLiteral("Beta"));
    EXPECT_EQ(h->EntryAt(2)->VSSItem()->ItemPath(), QStringLiteral("$/P/f.txt"));
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/P/f.txt;LBeta"))->LatestVersion(), 2);
    EXPECT_EQ(expectError([&] { f->AttachLabel(QString(), QString()); }).code(), ESS_BAD_NAME);
}

// Not run across stores. The first block's scope ends the session before the data file is opened
// and edited directly.
TEST_F(SsTest, HistoryKeepsTheOrderOfMakingForEntriesOfOneMillisecond)
{
    {
        auto db = open();
        auto p = db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("P"), QString());
        auto f = addFile(db, QStringLiteral("$/P"), QStringLiteral("f.txt"), "x");
        f->AttachLabel(QStringLiteral("Beta"), QString());
        p->AttachLabel(QStringLiteral("Release 1"), QString());
    }
    {
        // A fast machine makes all of these within one millisecond.
        Connection c(locateDatabase(dbFolder).dataFile, false);
        // Every version gets the same date, so the expected order, newest first, cannot come from
        // the dates.
        c.exec("UPDATE versions SET date = 1000");
    }
    EXPECT_EQ(
        actions(open()->LookUpItem(QStringLiteral("$/P/f.txt"))),
        (QStringList{QStringLiteral("Labeled Release 1"), QStringLiteral("Labeled Beta"), QStringLiteral("Created")}));
}

// After deletion, the plain lookup fails, but passing true still finds the file, and only
// ChildItems(true) counts it. After destroy, even that lookup fails.
TEST_P(ProjectOpsTest, DeleteRecoverAndDestroy)
{
    auto db = open();
    auto p = db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("P"), QString());
    auto f = addFile(db, QStringLiteral("$/P"), QStringLiteral("f.txt"), "x");
    f->MarkDeleted(true);
    EXPECT_TRUE(f->IsMarkedDeleted());
    EXPECT_EQ(expectError([&] { db->LookUpItem(QStringLiteral("$/P/f.txt")); }).code(), ESS_NOT_FOUND);
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/P/f.txt"), true)->ItemPath(), QStringLiteral("$/P/f.txt"));
    EXPECT_EQ(p->ChildItems(false)->EntryCount(), 0);
    EXPECT_EQ(p->ChildItems(true)->EntryCount(), 1);
    f->MarkDeleted(false);
    EXPECT_FALSE(f->IsMarkedDeleted());
    f->DestroyPermanently();
    EXPECT_EQ(expectError([&] { db->LookUpItem(QStringLiteral("$/P/f.txt"), true); }).code(), ESS_NOT_FOUND);
    // The handle that was held before the destroy reports ESS_ITEM_DESTROYED on use.
    auto e = expectError([&] {
        f->CheckoutStatus();
        f->ShortName();
    });
    EXPECT_EQ(e.code(), ESS_ITEM_DESTROYED);
    // Every step left a note in P, newest first.
    EXPECT_EQ(actions(p).mid(0, 4), (QStringList{QStringLiteral("Destroyed f.txt"), QStringLiteral("Recovered f.txt"),
                                                 QStringLiteral("Deleted f.txt"), QStringLiteral("Added f.txt")}));
    // The name is free again.
    addFile(db, QStringLiteral("$/P"), QStringLiteral("f.txt"), "new");
}

// Without any folder set, the path is empty. A's folder passes down with each name appended, for
// example wa/B/f.txt, until B sets its own. Another user, joe, sees none of admin's folders.
TEST_P(ProjectOpsTest, WorkingFoldersAreInheritedPerUser)
{
    addUser(QStringLiteral("joe"));
    auto db = open();
    auto a = db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("A"), QString());
    auto b = a->CreateSubproject(QStringLiteral("B"), QString());
    auto f = addFile(db, QStringLiteral("$/A/B"), QStringLiteral("f.txt"), "x");
    EXPECT_EQ(f->WorkingFilePath(), QString());
    a->SetWorkingFilePath(work(QStringLiteral("wa")));
    EXPECT_EQ(b->WorkingFilePath(), work(QStringLiteral("wa/B")));
    EXPECT_EQ(f->WorkingFilePath(), work(QStringLiteral("wa/B/f.txt")));
    b->SetWorkingFilePath(work(QStringLiteral("elsewhere")));
    EXPECT_EQ(f->WorkingFilePath(), work(QStringLiteral("elsewhere/f.txt")));
    EXPECT_EQ(open(QStringLiteral("joe"))->LookUpItem(QStringLiteral("$/A/B/f.txt"))->WorkingFilePath(), QString());
    EXPECT_EQ(f->OwnerProject()->ItemPath(), QStringLiteral("$/A/B"));
    EXPECT_EQ(f->ShortName(), QStringLiteral("f.txt"));
}

// A non-recursive get writes only P's own files. The "<missing>" value shows that Sub/b.txt was
// not written; only the recursive get creates it.
TEST_P(ProjectOpsTest, GetOfAProjectFetchesItsFilesRecursivelyWhenAsked)
{
    auto db = open();
    auto p = db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("P"), QString());
    p->CreateSubproject(QStringLiteral("Sub"), QString());
    addFile(db, QStringLiteral("$/P"), QStringLiteral("a.txt"), "a");
    addFile(db, QStringLiteral("$/P/Sub"), QStringLiteral("b.txt"), "b");
    QString flat = work(QStringLiteral("flat"));
    p->FetchFile(flat, VSSFLAG_RECURSNO);
    EXPECT_EQ(readFile(work(QStringLiteral("flat/a.txt"))), QByteArray("a"));
    EXPECT_EQ(readFile(work(QStringLiteral("flat/Sub/b.txt"))), QByteArray("<missing>"));
    QString deep = work(QStringLiteral("deep"));
    p->FetchFile(deep, VSSFLAG_RECURSYES);
    EXPECT_EQ(readFile(work(QStringLiteral("deep/Sub/b.txt"))), QByteArray("b"));
}

// The third AddUser argument makes "reader" read-only. joe may change his own password but may not
// add users, and a 32-character password gives DISP_E_OVERFLOW.
TEST_P(ProjectOpsTest, OnlyAdminAdministersAndReadOnlyUsersCannotChange)
{
    auto admin = open();
    admin->AddUser(QStringLiteral("reader"), QString(), true);
    admin->AddUser(QStringLiteral("joe"), QStringLiteral("pw"), false);
    EXPECT_EQ(admin->UserNames(),
              (QStringList{QStringLiteral("Admin"), QStringLiteral("joe"), QStringLiteral("reader")}));
    auto joe = open(QStringLiteral("joe"), QStringLiteral("pw"));
    EXPECT_EQ(expectError([&] { joe->AddUser(QStringLiteral("x"), QString(), false); }).code(), ESS_ACCESS_DENIED);
    joe->SetUserPassword(QStringLiteral("joe"), QStringLiteral("new"));
    open(QStringLiteral("joe"), QStringLiteral("new"));
    EXPECT_EQ(expectError([&] { joe->SetUserPassword(QStringLiteral("joe"), QString(32, u'x')); }).code(),
              DISP_E_OVERFLOW);
    auto reader = open(QStringLiteral("reader"));
    // The read-only user is refused at the write check, before any change is made.
    EXPECT_EQ(expectError([&] {
                  reader->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("X"), QString());
              }).code(),
              ESS_ACCESS_DENIED);
    // After DeleteUser, logging in with joe's latest password gives ESS_BAD_LOGIN.
    admin->DeleteUser(QStringLiteral("joe"));
    EXPECT_EQ(expectError([&] { open(QStringLiteral("joe"), QStringLiteral("new")); }).code(), ESS_BAD_LOGIN);
}

QGT_ACROSS_STORES(ProjectOpsTest);

} // namespace qgt::ss::test
