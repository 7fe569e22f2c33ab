/*
 * Tests the item model against the SourceSafe database and the ide object set up by ModelTest. It
 * covers resolving items from local names, SourceSafe paths and folder bindings, status reads,
 * reloading and saving in the IDE, the merged and indexed lists, and the front editor's current
 * item. Before each test, ItemTest logs in as Admin and creates $/Proj holding u.pas. Live counts
 * of items and projects show which objects each operation makes and frees.
 */
#include "sourcesafe/uQGTItems.h"

#include "ModelTestSupport.h"
#include "core/uQGTFactory.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using qgt::model::test::ModelTest;

class ItemTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        qputenv("SSUSER", "Admin"); // the automatic login's account
        db = openAsAdmin();
        makeProject(db, "$/Proj");
        // u.pas is in SourceSafe in every test; the local file exists only where a test writes it.
        addFile(db, "$/Proj", "u.pas", "unit u;");
    }
    std::shared_ptr<IVSSDatabase> db;
    qgt::test::RecordingResponder ui;
};

TEST_F(ItemTest, AFileInTheProjectFolderMapsBesideTheProjectItem)
{
    auto project = boundProject("p", "$/Proj");
    // A file in the bound folder maps to the project's SourceSafe path plus its name, and keeps
    // the given project without owning it.
    auto item = QGTFactory().CreateItemByName(path("p/u.pas"), project.get());
    ASSERT_TRUE(item->IsInSourceSafe());
    EXPECT_EQ(item->GetItemPath(), "/Proj/u.pas");
    EXPECT_EQ(item->GetLocalName(), path("p/u.pas"));
    EXPECT_EQ(item->ItemProject, project.get());
    EXPECT_FALSE(item->OwnsProject);
    EXPECT_EQ(item->ItemDatabase, project->ProjectDatabase);
}

TEST_F(ItemTest, AFileTwoFoldersAboveTheProjectResolvesThroughParentSteps)
{
    makeProject(db, "$/A");
    makeProject(db, "$/A/B");
    makeProject(db, "$/A/B/Proj");
    addFile(db, "$/A", "x.pas", "x");
    // The project sits three levels deep, and x.pas, two folders above it in $/A, is still found.
    auto project = boundProject("w/A/B/Proj", "$/A/B/Proj");
    auto item = QGTFactory().CreateItemByName(path("w/A/x.pas"), project.get());
    ASSERT_TRUE(item->IsInSourceSafe());
    EXPECT_EQ(item->GetItemPath(), "/A/x.pas");
}

TEST_F(ItemTest, AFileAboveTheSourceSafeRootIsNotInSourceSafe)
{
    auto project = boundProject("w/Proj", "$/Proj");
    // x.pas lies further above the project's folder than the SourceSafe tree goes, so the computed
    // path keeps a ".." and no item is found.
    auto item = QGTFactory().CreateItemByName(path("x.pas"), project.get());
    EXPECT_FALSE(item->IsInSourceSafe());
    EXPECT_TRUE(item->GetItemPath().contains(".."));
    EXPECT_EQ(item->ItemProject, project.get());
    EXPECT_FALSE(item->OwnsProject);
}

TEST_F(ItemTest, ANewFileKeepsThePathWhereItBelongs)
{
    auto project = boundProject("p", "$/Proj");
    // sub is no SourceSafe project and its folder has no binding, so the item stays new and keeps
    // the path it would get.
    auto item = QGTFactory().CreateItemByName(path("p/sub/new.pas"), project.get());
    EXPECT_FALSE(item->IsInSourceSafe());
    EXPECT_EQ(item->GetItemPath(), "/Proj/sub/new.pas"); // parent missing, no folder binding there
    auto beside = QGTFactory().CreateItemByName(path("p/new.pas"), project.get());
    EXPECT_EQ(beside->GetItemPath(), "/Proj/new.pas");
    EXPECT_FALSE(beside->OwnsProject);
}

TEST_F(ItemTest, AFileOutsideTheProjectTreeIsFoundThroughItsFolderBinding)
{
    makeProject(db, "$/Lib");
    addFile(db, "$/Lib", "f.pas", "lib");
    // A vss.qgt file in the folder binds it to $/Lib in the same database, outside the project's
    // tree.
    qgt::vcl::IniFile folderBinding(inFolder(path("elsewhere/vss.qgt")));
    folderBinding.writeString("Default", "SCPATH", "$/Lib");
    folderBinding.writeString("Default", "SCDB", iniPath);
    auto project = boundProject("p", "$/Proj");
    // Counting projects shows that the folder project made for the item is the only one left
    // alive.
    const int projectsBefore = TQGTProject::LiveCount();
    auto item = QGTFactory().CreateItemByName(path("elsewhere/f.pas"), project.get());
    ASSERT_TRUE(item->IsInSourceSafe());
    EXPECT_EQ(item->GetItemPath(), "/Lib/f.pas");
    EXPECT_TRUE(item->OwnsProject);
    ASSERT_NE(item->ItemProject, project.get());
    EXPECT_EQ(item->ItemProject->Name, path("elsewhere") + "/");
    EXPECT_EQ(TQGTProject::LiveCount(), projectsBefore + 1);

    // A copy outlives its original safely and does not own the project.
    auto copy = QGTFactory().CopyItem(*item);
    item.reset();
    EXPECT_FALSE(copy->OwnsProject);
    EXPECT_EQ(copy->ItemProject->Name, path("elsewhere") + "/");
    copy.reset();
    EXPECT_EQ(TQGTProject::LiveCount(), projectsBefore);
}

TEST_F(ItemTest, AFolderWithoutBindingGivesNoItemAndNoLeftoverProject)
{
    auto project = boundProject("p", "$/Proj");
    const int projectsBefore = TQGTProject::LiveCount();
    // loose/ has no vss.qgt, so the folder project probed for it is freed at once and the item
    // keeps the given project.
    auto item = QGTFactory().CreateItemByName(path("loose/f.pas"), project.get());
    EXPECT_FALSE(item->IsInSourceSafe());
    EXPECT_EQ(item->ItemProject, project.get());
    EXPECT_EQ(TQGTProject::LiveCount(), projectsBefore);
}

TEST_F(ItemTest, WithoutABoundProjectNothingIsLookedUp)
{
    // none/ has no binding, so the project is unbound and the item has no path and no database; a
    // null project gives no database either.
    auto unbound = QGTFactory().CreateProjectByName(path("none/Project1.dpr"));
    auto item = QGTFactory().CreateItemByName(path("none/u.pas"), unbound.get());
    EXPECT_FALSE(item->IsInSourceSafe());
    EXPECT_TRUE(item->GetItemPath().isEmpty());
    EXPECT_EQ(item->ItemDatabase, nullptr);
    auto orphan = QGTFactory().CreateItemByName(path("none/u.pas"), nullptr);
    EXPECT_EQ(orphan->ItemProject, nullptr);
    EXPECT_EQ(orphan->ItemDatabase, nullptr);
}

TEST_F(ItemTest, ASourceSafePathFindsTheFileButAProjectPathGivesNoItem)
{
    // The lookup ignores case, but the item takes SourceSafe's spelling. LocalKnown stays false
    // until GetLocalName asks for the working file.
    auto file = QGTFactory().CreateItemByNameAndItem("$/Proj/U.PAS", db);
    ASSERT_TRUE(file->IsInSourceSafe());
    EXPECT_EQ(file->GetItemPath(), "/Proj/u.pas");
    EXPECT_FALSE(file->LocalKnown);

    // $/Proj is a project, which gives no item. A missing file keeps the asked path without its
    // root.
    auto project = QGTFactory().CreateItemByNameAndItem("$/Proj", db);
    EXPECT_FALSE(project->IsInSourceSafe());
    auto missing = QGTFactory().CreateItemByNameAndItem("$/Proj/none.pas", db);
    EXPECT_FALSE(missing->IsInSourceSafe());
    EXPECT_EQ(missing->GetItemPath(), "/Proj/none.pas");
}

TEST_F(ItemTest, TheLocalNameOfAnItemFromSourceSafeIsItsWorkingFile)
{
    // The working folder is set on the project, and the file's working path follows from it.
    db->LookUpItem("$/Proj")->SetWorkingFilePath(path("wf"));
    auto item = QGTFactory().CreateItemFromItems(db->LookUpItem("$/Proj/u.pas"), db);
    EXPECT_EQ(item->GetItemPath(), "/Proj/u.pas");
    EXPECT_EQ(item->GetLocalName(), path("wf/u.pas"));
}

TEST_F(ItemTest, AStaleItemIsLookedUpAgain)
{
    auto item = QGTFactory().CreateItemByNameAndItem("$/Proj/u.pas", db);
    ASSERT_TRUE(item->IsInSourceSafe());
    // The file is destroyed behind the item's back. The cached SsItem still answers until
    // MarkStale forces a new lookup, which also clears Stale.
    db->LookUpItem("$/Proj/u.pas")->DestroyPermanently();
    EXPECT_TRUE(item->IsInSourceSafe()); // not stale: the old answer stands
    item->MarkStale();
    EXPECT_FALSE(item->IsInSourceSafe());
    EXPECT_FALSE(item->Stale);
}

TEST_F(ItemTest, StatusIsReadFromSourceSafeEachTime)
{
    addUser("bob", "");
    auto item = QGTFactory().CreateItemByNameAndItem("$/Proj/u.pas", db);
    EXPECT_EQ(FileStatusText(*item), "Checked in");
    EXPECT_EQ(ReadFileStatus(*item), TQGTFileStatus::CheckedIn);

    // A second session as bob checks the file out. The Admin item sees this on its next read
    // without MarkStale, because ReadFileStatus queries CheckoutStatus each time.
    auto bob = CreateVSSDatabaseObject();
    bob->OpenDatabase(iniPath, "bob", "");
    bob->LookUpItem("$/Proj/u.pas")->CheckOutFile("", path("bob/u.pas"), 0);
    EXPECT_EQ(FileStatusText(*item), "Checked out to bob");
    EXPECT_EQ(ReadFileStatus(*item), TQGTFileStatus::CheckedOutOther);

    // Looked up through bob's own session, the check-out reads as this user's.
    auto mine = QGTFactory().CreateItemByNameAndItem("$/Proj/u.pas", bob);
    EXPECT_EQ(FileStatusText(*mine), "Checked out");

    auto none = QGTFactory().CreateItemByNameAndItem("$/Proj", db);
    EXPECT_EQ(FileStatusText(*none), "Not in SourceSafe");
    // The enum fixes the value 3 for NotInSourceSafe.
    EXPECT_EQ(int(ReadFileStatus(*none)), 3);
}

TEST_F(ItemTest, DifferentMissingAndDeletedAreReadFromTheFileAndTheDatabase)
{
    auto project = boundProject("p", "$/Proj");
    auto item = QGTFactory().CreateItemByName(path("p/u.pas"), project.get());
    // The order is: missing reads as not different, equal content as not different, and changed
    // content as different.
    EXPECT_TRUE(LocalFileMissing(*item));
    EXPECT_FALSE(LocalFileDiffers(*item));
    writeFile("p/u.pas", "unit u;");
    EXPECT_FALSE(LocalFileMissing(*item));
    EXPECT_FALSE(LocalFileDiffers(*item));
    writeFile("p/u.pas", "unit changed;");
    EXPECT_TRUE(LocalFileDiffers(*item));
    EXPECT_FALSE(ItemIsDeleted(*item));
    db->LookUpItem("$/Proj/u.pas")->MarkDeleted(true);
    EXPECT_TRUE(ItemIsDeleted(*item)); // the item held reads its state afresh
    item->MarkStale();
    EXPECT_FALSE(ItemIsDeleted(*item)); // looked up again, a deleted file is not found
}

// ---------------------------------------------------------------------------
// Reloading in the IDE

class ReloadTest : public ItemTest {
protected:
    QString readOnlyFile()
    {
        const QString file = writeFile("p/u.pas", "unit u;");
        // Read bits only, so the file is read-only before ReloadInIde makes it writable for one
        // reload.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        return file;
    }
};

TEST_F(ReloadTest, MakingWritableReloadsTwiceAndChangesOnlyTheReadOnlyState)
{
    const QString file = readOnlyFile();
    const auto before = QFile::permissions(file);
    auto item = QGTFactory().CreateItemByName(file, nullptr);
    item->ReloadInIde(true);
    // The IDE saw the file writable on the first reload and read-only on the second, and its
    // permissions end exactly as before.
    EXPECT_EQ(ide.reloaded, QStringList({file, file}));
    EXPECT_EQ(ide.reloadedWritable, QList<bool>({true, false}));
    EXPECT_EQ(QFile::permissions(file), before);

    ide.reloaded.clear();
    // Without makeWritable there is a single reload and no mode change.
    item->ReloadInIde(false);
    EXPECT_EQ(ide.reloaded, QStringList({file}));
}

TEST_F(ReloadTest, TheCppBuilderItemReloadsOnceWhateverItIsAsked)
{
    // After this substitution the factory builds TQGTB3Item; Services is set directly so the IDE
    // calls reach the fixture.
    SingletonRegistry().RegisterSubstitute(TQGTB3Factory::StaticClass(), TQGTFactory::StaticClass());
    QGTGlobals().Services = &ide;
    const QString file = readOnlyFile();
    const auto before = QFile::permissions(file);
    auto item = QGTFactory().CreateItemByName(file, nullptr);
    EXPECT_NE(dynamic_cast<TQGTB3Item *>(item.get()), nullptr);
    item->ReloadInIde(true);
    EXPECT_EQ(ide.reloaded, QStringList({file}));
    EXPECT_EQ(ide.reloadedWritable, QList<bool>({false}));
    EXPECT_EQ(QFile::permissions(file), before);
    // CopyItem keeps the C++Builder 3 variant.
    EXPECT_NE(dynamic_cast<TQGTB3Item *>(QGTFactory().CopyItem(*item).get()), nullptr);
}

TEST_F(ReloadTest, AFileWithoutAModuleIsSavedByName)
{
    const QString file = writeFile("p/u.pas", "unit u;");
    auto item = QGTFactory().CreateItemByName(file, nullptr);
    // The ide object has no module for this file, so SaveInIde saves by name.
    EXPECT_TRUE(item->SaveInIde());
    EXPECT_EQ(ide.saved, QStringList({file}));
    item->ShowInEditor(); // no module: nothing to bring forward
    EXPECT_TRUE(ide.reloaded.isEmpty());
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(ItemTest, TwoItemsForOneSourceSafePathCollapseAndTheLaterWins)
{
    auto list = QGTFactory().CreateItems();
    EXPECT_EQ(list->TakeItem(QGTFactory().CreateItemByNameAndItem("$/Proj/u.pas", db)), 0);
    // The loose file has no path, so it is appended without merging.
    EXPECT_EQ(list->TakeItem(QGTFactory().CreateItemByName(path("loose/a.pas"), nullptr)), 1);
    // The upper-case path matches entry 0 regardless of case, so the copy replaces it in place and
    // the count stays 2.
    auto later = QGTFactory().CreateItemByNameAndItem("$/PROJ/U.PAS", db);
    later->LocalName = "later";
    later->LocalKnown = true;
    EXPECT_EQ(list->AddItemCopy(later.get()), 0);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->ItemAt(0)->GetLocalName(), "later");
    EXPECT_EQ(list->IndexOfItemPath("/proj/U.pas"), 0);
    EXPECT_EQ(list->AddItemCopy(nullptr), -1);
    EXPECT_EQ(list->TakeItem(nullptr), -1);
}

TEST_F(ItemTest, AFileFoundThroughTheProjectAndThroughTheTreeGivesOneEntry)
{
    auto project = boundProject("p", "$/Proj");
    auto list = QGTFactory().CreateItems();
    auto throughProject = QGTFactory().CreateItemByName(path("p/u.pas"), project.get());
    // Both routes give the same path without root, so the second copy replaces the first.
    auto throughTree = QGTFactory().CreateItemFromItems(db->LookUpItem("$/Proj/u.pas"), db);
    list->AddItemCopy(throughProject.get());
    list->AddItemCopy(throughTree.get());
    EXPECT_EQ(list->ItemCount(), 1);
}

TEST_F(ItemTest, PathLookupsStayRightAsEntriesAreReplacedDeletedAndCleared)
{
    auto list = QGTFactory().CreateItems();
    auto make = [&](const QString &itemPath, const QString &local) {
        auto item = QGTFactory().CreateItemByName(path(local), nullptr);
        // The path is set by hand, so the list's indexing can be tested without SourceSafe.
        item->ItemPathNoRoot = itemPath;
        return item;
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(list->TakeItem(make(QStringLiteral("/P/f%1.pas").arg(i), QStringLiteral("f%1.pas").arg(i))), i);
    // Deleting entry 1 invalidates the index. The next lookup rebuilds it with the shifted
    // positions, so f3 moves from 3 to 2.
    list->DeleteItem(1);
    EXPECT_EQ(list->IndexOfItemPath("/p/F1.PAS"), -1);
    EXPECT_EQ(list->IndexOfItemPath("/p/F3.PAS"), 2) << "the entries after a deleted one moved up";
    // f4 now sits at index 3, and the new item replaces it there.
    EXPECT_EQ(list->TakeItem(make("/P/F4.PAS", "later.pas")), 3);
    EXPECT_EQ(list->ItemAt(3)->GetLocalName(), path("later.pas"));
    // f1 was deleted, so an item with its path is appended at 4.
    EXPECT_EQ(list->TakeItem(make("/P/f1.pas", "again.pas")), 4);
    EXPECT_EQ(list->ItemCount(), 5);
    // ClearItems leaves a valid empty index, so the next item is indexed at once.
    list->ClearItems();
    EXPECT_EQ(list->IndexOfItemPath("/P/f0.pas"), -1);
    EXPECT_EQ(list->TakeItem(make("/P/f0.pas", "f0.pas")), 0);
    EXPECT_EQ(list->IndexOfItemPath("/p/f0.pas"), 0);
}

TEST_F(ItemTest, ItemsOutsideSourceSafeAreNeverMerged)
{
    auto list = QGTFactory().CreateItems();
    list->TakeItem(QGTFactory().CreateItemByName(path("a.pas"), nullptr));
    // Both a.pas items have empty paths, so both are kept as separate entries.
    list->TakeItem(QGTFactory().CreateItemByName(path("a.pas"), nullptr));
    EXPECT_EQ(list->ItemCount(), 2);
}

TEST_F(ItemTest, AssignCopiesEveryEntryAndDeleteAndClearFreeThem)
{
    const int before = TQGTItem::LiveCount();
    auto source = QGTFactory().CreateItems();
    source->TakeItem(QGTFactory().CreateItemByNameAndItem("$/Proj/u.pas", db));
    source->TakeItem(QGTFactory().CreateItemByName(path("a.pas"), nullptr));
    auto target = QGTFactory().CreateItems();
    target->TakeItem(QGTFactory().CreateItemByName(path("old.pas"), nullptr));
    target->AssignItems(source.get());
    EXPECT_EQ(target->ItemCount(), 2);
    EXPECT_NE(target->ItemAt(0), source->ItemAt(0));
    EXPECT_EQ(target->ItemAt(1)->GetLocalName(), path("a.pas"));
    // Four more: two in source and two copies in target. old.pas was freed by the assignment.
    EXPECT_EQ(TQGTItem::LiveCount(), before + 4);
    target->DeleteItem(0);
    EXPECT_EQ(target->ItemCount(), 1);
    // AssignItems(nullptr) only clears. Together with the deletion and source->ClearItems, this
    // frees every item made in the test.
    target->AssignItems(nullptr);
    EXPECT_EQ(target->ItemCount(), 0);
    source->ClearItems();
    EXPECT_EQ(TQGTItem::LiveCount(), before);
}

// ---------------------------------------------------------------------------
// The front editor's file

TEST_F(ItemTest, TheCurrentItemFollowsTheEditorAndIsReadAfresh)
{
    ide.projectName = path("p/Project1.dpr");
    auto binding = boundProject("p", "$/Proj");
    // The returned project is dropped at once; ActiveProject makes the one the item later refers
    // to.
    binding.reset();
    auto projects = QGTFactory().CreateActiveProjects();
    auto files = QGTFactory().CreateActiveFiles(projects.get());
    // No editor file is set yet, so there is no current item.
    EXPECT_EQ(files->CurrentItem(), nullptr);

    ide.editorFile = path("p/u.pas");
    TQGTItem *first = files->CurrentItem();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Stale);
    EXPECT_TRUE(first->IsInSourceSafe());
    EXPECT_EQ(first->ItemProject, projects->ActiveProject());
    // The same editor file returns the same entry without adding another.
    EXPECT_EQ(files->CurrentItem(), first);
    EXPECT_EQ(files->ItemCount(), 1);

    ide.editorFile = path("p/other.pas");
    TQGTItem *second = files->CurrentItem();
    EXPECT_NE(second, first);
    EXPECT_EQ(files->ItemCount(), 2);

    // Deleting the current entry clears Current through EntryFreed. CurrentItem then adds the
    // entry again before ClearItems empties the list.
    files->DeleteItem(1);
    EXPECT_EQ(files->Current, nullptr);
    files->CurrentItem();
    files->ClearItems();
    EXPECT_EQ(files->Current, nullptr);
    EXPECT_EQ(files->ItemCount(), 0);
}

TEST_F(ItemTest, ReplacingTheCurrentEntryHandsCurrentToTheReplacement)
{
    auto projects = QGTFactory().CreateActiveProjects();
    auto files = QGTFactory().CreateActiveFiles(projects.get());
    ide.projectName = path("p/Project1.dpr");
    boundProject("p", "$/Proj");
    ide.editorFile = path("p/u.pas");
    files->CurrentItem();
    auto replacement = QGTFactory().CreateItemByNameAndItem("$/Proj/u.pas", db);
    TQGTItem *raw = replacement.get();
    // This has the same SourceSafe path as the editor file's entry, so it replaces entry 0 and
    // Current moves to it.
    EXPECT_EQ(files->TakeItem(std::move(replacement)), 0);
    EXPECT_EQ(files->Current, raw);
}

} // namespace
