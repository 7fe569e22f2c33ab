/*
 * Runs the add, remove, purge and recover operations against a SourceSafe database and a temporary
 * working tree, where folder "p" is bound to "$/Proj". Each test builds items from local paths or
 * from database items, asks Accepts, runs the operation, and then compares the log lines, the
 * database contents and the IDE's saved and reloaded files. Dialogs are answered through ui, in
 * the order the answers were queued.
 */
#include "operations/uQGTExecuteAddFile.h"
#include "operations/uQGTExecuteDelete.h"

#include "OperationTestSupport.h"
#include "dialogs/uFrmAddProject.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "SSAuto.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using qgt::operations::test::OperationTest;
using namespace qgt::vcl;

class AddFileTest : public OperationTest {
protected:
    // The IDE project one level deeper, in <tmp>/w/Proj, so that a file in
    // <tmp> lies above the SourceSafe root as the project sees it.
    void bindDeeper() { project = boundProject("w/Proj", "$/Proj"); }
    // LookUpItem raises EVSSAutomationError for a path it cannot find, and that is read as "not
    // there"; without the second argument, deleted items count as absent too.
    bool inSourceSafe(const QString &path)
    {
        try {
            return db->LookUpItem(path) != nullptr;
        } catch (const EVSSAutomationError &) {
            return false;
        }
    }
    QString parentQuestion(const QString &file) const
    {
        // Must match AskParentProject's text exactly, including "\r" between the two sentences.
        return "Quillgate Can not find the parent project for " + file + ".\rWould you like to select it?";
    }
};

TEST_F(AddFileTest, AddingAUnitInASubFolderCreatesTheMatchingSubProjectsFirst)
{
    // Neither Sub nor Deep exists under $/Proj, so the add must create both projects before it
    // adds the file.
    writeFile("p/Sub/Deep/n.pas", "unit n;");
    TQGTExecuteAddFile add;
    auto items = itemsOf({"p/Sub/Deep/n.pas"});
    ASSERT_TRUE(add.Accepts(items->ItemAt(0)));
    run(add, *items, "first version");

    EXPECT_EQ(logLines(add), QStringList{path("p/Sub/Deep/n.pas") + " - OK"});
    EXPECT_EQ(db->LookUpItem("$/Proj/Sub")->ItemKind(), VSSITEM_PROJECT);
    EXPECT_EQ(db->LookUpItem("$/Proj/Sub/Deep")->ItemKind(), VSSITEM_PROJECT);
    auto added = db->LookUpItem("$/Proj/Sub/Deep/n.pas");
    EXPECT_EQ(added->ItemKind(), VSSITEM_FILE);
    // Entry 1 is the newest (the recover test reads "second" there), so EntryAt(EntryCount()) is
    // the oldest entry, the add itself.
    EXPECT_EQ(added->HistoryList(0)->EntryAt(added->HistoryList(0)->EntryCount())->Comment(), "first version");
    // Each file is saved in the IDE before it is added.
    EXPECT_EQ(ide.saved, QStringList{path("p/Sub/Deep/n.pas")});
    EXPECT_TRUE(ide.reloaded.isEmpty()) << "adding does not reload";
    // MarkStale makes the item read its status afresh, so it now shows as in SourceSafe.
    EXPECT_TRUE(items->ItemAt(0)->IsInSourceSafe()) << "the item reads its new status";
    EXPECT_FALSE(add.Accepts(items->ItemAt(0)));
}

TEST_F(AddFileTest, OnlySavedFilesOutsideSourceSafeWithAllowedNamesAreOfferedForAdding)
{
    // Exclusions are read when the operation is constructed, so these patterns, separated by CRLF,
    // are written before the add below is made.
    QGTRegFactory().CreateOptionsSettings()->WriteDontCheckIn("*.dcu\r\nvss.qgt");
    addFile(db, "$/Proj", "old.pas", "old");
    writeFile("p/old.pas", "old");
    writeFile("p/new.pas");
    writeFile("p/new.dcu");
    // A directory with a unit's name; Accepts needs QFileInfo::isFile, so it is refused.
    QDir().mkpath(path("p/folder.pas"));
    const struct {
        const char *file;
        bool offered;
    } cases[] = {
        {"p/new.pas", true},      {"p/new.dcu", false}, // excluded by name
        {"p/vss.qgt", false},                           // excluded by name (the binding file)
        {"p/unsaved.pas", false},                       // not on disk yet
        {"p/folder.pas", false},                        // a folder, not a file
        {"p/old.pas", false},                           // in SourceSafe already
    };
    TQGTExecuteAddFile add;
    for (const auto &c : cases)
        EXPECT_EQ(add.Accepts(itemsOf({c.file})->ItemAt(0)), c.offered) << c.file;
}

TEST_F(AddFileTest, AFileAboveTheProjectFolderAsksForItsParentProjectAndFailsWhenDeclined)
{
    // With the project in <tmp>/w/Proj, x.pas in <tmp> gets an item path containing "..", which
    // sends the add to the parent-project question.
    bindDeeper();
    writeFile("x.pas");
    writeFile("w/Proj/y.pas");
    TQGTExecuteAddFile add;
    auto items = itemsOf({"x.pas", "w/Proj/y.pas"});
    ASSERT_TRUE(items->ItemAt(0)->GetItemPath().contains(".."));
    // Declining makes AskParentProject return none, so x.pas fails, while y.pas is still added.
    ui.answer(mrNo);
    run(add, *items);

    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests()[0].text, parentQuestion(path("x.pas")));
    EXPECT_EQ(ui.requests()[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ui.requests()[0].caption, "Quillgate");
    EXPECT_EQ(logLines(add), (QStringList{path("x.pas") + " - Quillgate could not find under which project "
                                              + path("x.pas") + " should be added",
                                          path("w/Proj/y.pas") + " - OK"}));
    EXPECT_TRUE(inSourceSafe("$/Proj/y.pas")) << "the run goes on";
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(AddFileTest, TheParentProjectPickedInTheDialogReceivesTheFileAndBindsItsFolder)
{
    // The project the dialog will pick must exist beforehand.
    makeProject(db, "$/Lib");
    bindDeeper();
    writeFile("x.pas", "unit x;");
    TQGTExecuteAddFile add;
    auto items = itemsOf({"x.pas"});
    // The first answer accepts the question; the callback below then handles the picker dialog.
    ui.answer(mrYes);
    QString caption;
    ui.answerWith([&](const UiRequest &request) {
        auto *dialog = qobject_cast<TFrmAddProject *>(request.dialog);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return UiAnswer{mrCancel, {}, {}};
        caption = dialog->windowTitle();
        // Selects /Lib/, clears edProject and confirms, and the helper is told to use whatever
        // result the dialog set itself.
        dialog->SelectNode(dialog->FindNode("/Lib/"));
        dialog->edProject->clear();
        dialog->OkClick();
        return UiAnswer{UiAnswer::kUseDialogResult, {}, {}};
    });
    run(add, *items);

    EXPECT_EQ(caption, "Select project");
    EXPECT_EQ(logLines(add), QStringList{path("x.pas") + " - OK"});
    EXPECT_TRUE(inSourceSafe("$/Lib/x.pas"));
    // The folder binding for <tmp>, made in PickParentProject, leaves its vss.qgt beside x.pas.
    EXPECT_TRUE(QFileInfo::exists(path("vss.qgt"))) << "the folder remembers its project";
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(AddFileTest, CancellingTheParentDialogFailsTheFile)
{
    bindDeeper();
    writeFile("x.pas");
    TQGTExecuteAddFile add;
    auto items = itemsOf({"x.pas"});
    ui.answer(mrYes);
    // Cancelling makes PickProject fail, so no parent results and the file is logged as failed.
    ui.answer(mrCancel); // the dialog
    run(add, *items);
    EXPECT_EQ(logLines(add), QStringList{path("x.pas") + " - Quillgate could not find under which project "
                                         + path("x.pas") + " should be added"});
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(AddFileTest, AFileThatMapsBesideTheRootProjectFailsWithTheEmptyProjectName)
{
    // <tmp>/x.pas is "/x.pas" as seen from <tmp>/p bound to $/Proj: its
    // parent path is empty, which names no project to create.
    writeFile("x.pas");
    TQGTExecuteAddFile add;
    auto items = itemsOf({"x.pas"});
    ASSERT_EQ(items->ItemAt(0)->GetItemPath(), "/x.pas");
    run(add, *items);
    // CreateProjectPath's own refusal passes through to the log unchanged.
    EXPECT_EQ(logLines(add), QStringList{path("x.pas") + " - Can not create a project named ''"});
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

class RemoveTest : public AddFileTest {
protected:
    void SetUp() override
    {
        AddFileTest::SetUp();
        // Version 1 comes from the add; the check-out and check-in below make version 2, with the
        // comment "second".
        addFile(db, "$/Proj", "a.pas", "A1");
        // A second version, so that the history has something to keep.
        auto a = db->LookUpItem("$/Proj/a.pas");
        a->CheckOutFile(QString(), path("p/a.pas"), 0);
        writeFile("p/a.pas", "A2");
        a->CheckInFile("second", path("p/a.pas"), 0);
    }
    // The item as the explorer lists it, deleted ones included.
    std::unique_ptr<TQGTItems> explorerItem(const QString &ssPath)
    {
        auto items = QGTFactory().CreateItems();
        // The second argument also finds deleted items, which an item made from a local path would
        // not show as deleted.
        items->TakeItem(QGTFactory().CreateItemFromItems(db->LookUpItem(ssPath, true), project->GetProjectDatabase()));
        return items;
    }
};

TEST_F(RemoveTest, RemovingAndThenRecoveringAFileRestoresItWithItsHistory)
{
    TQGTExecuteRemoveFile remove;
    auto items = itemsOf({"p/a.pas"});
    ASSERT_TRUE(remove.Accepts(items->ItemAt(0)));
    run(remove, *items);
    EXPECT_EQ(logLines(remove), QStringList{path("p/a.pas") + " - OK"});
    EXPECT_FALSE(inSourceSafe("$/Proj/a.pas"));
    // Removal only marks the item deleted, so it is still found when deleted items are included.
    EXPECT_TRUE(db->LookUpItem("$/Proj/a.pas", true)->IsMarkedDeleted());
    EXPECT_TRUE(QFileInfo::exists(path("p/a.pas"))) << "the local copy stays";

    TQGTExecuteRecover recover;
    // After removal the item is looked up from the database, deleted ones included, as recover
    // needs.
    auto deleted = explorerItem("$/Proj/a.pas");
    ASSERT_TRUE(recover.Accepts(deleted->ItemAt(0)));
    run(recover, *deleted);
    EXPECT_EQ(log.Failed, QList<bool>{false});
    auto back = db->LookUpItem("$/Proj/a.pas");
    EXPECT_FALSE(back->IsMarkedDeleted());
    // Version 2 and its comment survive, so recovery kept the whole history.
    EXPECT_EQ(back->LatestVersion(), 2);
    EXPECT_EQ(back->HistoryList(0)->EntryAt(1)->Comment(), "second");
    EXPECT_FALSE(recover.Accepts(deleted->ItemAt(0))) << "nothing left to recover";
}

TEST_F(RemoveTest, APurgedFileIsGoneForGoodAndCannotBeRecovered)
{
    TQGTExecutePurge purge;
    auto items = explorerItem("$/Proj/a.pas");
    ASSERT_TRUE(purge.Accepts(items->ItemAt(0)));
    run(purge, *items);
    EXPECT_EQ(log.Failed, QList<bool>{false});
    // After a purge even the lookup that includes deleted items raises.
    EXPECT_THROW(db->LookUpItem("$/Proj/a.pas", true), EVSSAutomationError);

    TQGTExecuteRecover recover;
    EXPECT_FALSE(recover.Accepts(items->ItemAt(0)));
    // run does not filter with Accepts, so the refused recover still executes and logs one
    // failure.
    run(recover, *items);
    EXPECT_EQ(log.Failed, QList<bool>{true});
    EXPECT_THROW(db->LookUpItem("$/Proj/a.pas", true), EVSSAutomationError);
}

TEST_F(RemoveTest, RecoverOffersOnlyDeletedFilesAndRemoveAndPurgeOnlyFilesInSourceSafe)
{
    // A file on disk that was never added, so it lies outside SourceSafe.
    writeFile("p/new.pas");
    auto present = itemsOf({"p/a.pas"});
    auto outside = itemsOf({"p/new.pas"});
    TQGTExecuteRemoveFile remove;
    TQGTExecutePurge purge;
    TQGTExecuteRecover recover;
    EXPECT_TRUE(remove.Accepts(present->ItemAt(0)));
    EXPECT_TRUE(purge.Accepts(present->ItemAt(0)));
    EXPECT_FALSE(recover.Accepts(present->ItemAt(0)));
    EXPECT_FALSE(remove.Accepts(outside->ItemAt(0)));
    EXPECT_FALSE(purge.Accepts(outside->ItemAt(0)));
    EXPECT_FALSE(recover.Accepts(outside->ItemAt(0)));
}

} // namespace
