// The synchronizing operations on a real database: which files they take and
// which action each file gets; and the questions asked before synchronizing
// on opening and closing a project.
#include "operations/uQGTExecuteSynchronize.h"

#include "OperationTestSupport.h"
#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTFilesCommands.h"
#include "settings/uFlags.h"

#include <gtest/gtest.h>

namespace qgt::operations::test {
namespace {

class SynchronizeOperation : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        addFile(db, "$/Proj", "Same.pas", "same");        // checked in, identical
        addFile(db, "$/Proj", "Theirs.pas", "theirs v1"); // changed in SourceSafe since the get
        addFile(db, "$/Proj", "Mine.pas", "mine");        // checked out by the user and changed
        addFile(db, "$/Proj", "Missing.pas", "missing");  // not on the local disk
        writeFile("p/Same.pas", "same");
        writeFile("p/Theirs.pas", "theirs v0");
        for (const char *got : {"p/Same.pas", "p/Theirs.pas"}) // read-only, as a get leaves them
            QFile::setPermissions(path(got), QFile::ReadOwner | QFile::ReadUser);
        db->LookUpItem("$/Proj/Mine.pas")->CheckOutFile(QString(), path("p/Mine.pas"), 0);
        writeFile("p/Mine.pas", "mine, changed");
        writeFile("p/Local.pas", "only here"); // not in SourceSafe
    }
};

TEST_F(SynchronizeOperation, TakesWhatDiffersIsMissingOrIsOnlyLocal)
{
    auto operation = QGTExecuteFactory().MakeSynchronize();
    ASSERT_NE(dynamic_cast<TQGTExecuteSynchronize *>(operation.get()), nullptr);
    const struct {
        const char *file;
        bool taken;
    } cases[] = {{"p/Same.pas", false},   {"p/Theirs.pas", true}, {"p/Mine.pas", true},
                 {"p/Missing.pas", true}, {"p/Local.pas", true},  {"p/Nowhere.pas", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        auto item = QGTFactory().CreateItemByName(path(c.file), project.get());
        EXPECT_EQ(operation->Accepts(item.get()), c.taken);
    }
}

TEST_F(SynchronizeOperation, GetsChecksInOrAddsEachFileAndItsSubOperationsReloadWhenItGoes)
{
    auto items = itemsOf({"p/Theirs.pas", "p/Mine.pas", "p/Missing.pas", "p/Local.pas"});
    {
        auto operation = QGTExecuteFactory().MakeSynchronize();
        run(*operation, *items, "synchronized");
        EXPECT_EQ(logLines(*operation), (QStringList{path("p/Theirs.pas") + " - OK", path("p/Mine.pas") + " - OK",
                                                     path("p/Missing.pas") + " - OK", path("p/Local.pas") + " - OK"}));
        EXPECT_TRUE(ide.reloaded.isEmpty()) << "the sub-operations reload when they are freed";
    }
    EXPECT_EQ(contentOf(path("p/Missing.pas")), QByteArray("missing"));
    EXPECT_EQ(db->LookUpItem("$/Proj/Mine.pas")->LatestVersion(), 2);
    EXPECT_EQ(db->LookUpItem("$/Proj/Mine.pas")->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    EXPECT_NO_THROW(db->LookUpItem("$/Proj/Local.pas"));
    EXPECT_TRUE(ide.reloaded.contains(path("p/Missing.pas")));
    EXPECT_TRUE(ide.reloaded.contains(path("p/Mine.pas")));
}

TEST_F(SynchronizeOperation, OnClosingOnlyWhatIsCheckedOutOrNotInSourceSafeIsTakenAndPutIn)
{
    auto operation = QGTExecuteFactory().MakeSyncClose();
    ASSERT_NE(dynamic_cast<TQGTExecuteSyncClose *>(operation.get()), nullptr);
    auto all = itemsOf({"p/Same.pas", "p/Theirs.pas", "p/Mine.pas", "p/Missing.pas", "p/Local.pas"});
    QStringList taken;
    for (int i = 0; i < all->ItemCount(); ++i)
        if (operation->Accepts(all->ItemAt(i)))
            taken << QFileInfo(all->ItemAt(i)->GetLocalName()).fileName();
    EXPECT_EQ(taken, (QStringList{"Mine.pas", "Local.pas"}));

    auto items = itemsOf({"p/Mine.pas", "p/Local.pas"});
    run(*operation, *items, "closing");
    EXPECT_EQ(db->LookUpItem("$/Proj/Mine.pas")->LatestVersion(), 2);
    EXPECT_NO_THROW(db->LookUpItem("$/Proj/Local.pas"));
}

TEST(SynchronizeQuestions, NameTheProjectAndCountNewAndChangedFiles)
{
    qgt::test::TempRegistry registry;
    const struct {
        int added, changed;
        const char *text;
    } cases[] = {
        {1, 0, "Project P has 1 new file in SourceSafe. Would you like to get this file now?"},
        {2, 0, "Project P has 2 new files in SourceSafe. Would you like to get these files now?"},
        {0, 1, "Project P has 1 file that has changed in SourceSafe. Would you like to get this file now?"},
        {0, 3, "Project P has 3 files that has changed in SourceSafe. Would you like to get these files now?"},
        {1, 1,
         "Project P has 1 new file in SourceSafe, and 1 file that has changed in SourceSafe. "
         "Would you like to get these files now?"},
        {2, 5,
         "Project P has 2 new files in SourceSafe, and 5 files that has changed in SourceSafe. "
         "Would you like to get these files now?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SyncOnOpenQuestion("P", c.added, c.changed), QString::fromLatin1(c.text));
    EXPECT_EQ(SyncOnCloseQuestion("P"), "Project P is not synchronized, Would you like to synchronize it now?");
}

} // namespace
} // namespace qgt::operations::test
