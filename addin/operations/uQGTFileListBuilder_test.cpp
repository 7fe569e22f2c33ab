/*
 * Tests the builder factory, the shared TryAdd rule, the builders for project files and the
 * builder for the current file with its companions. BuilderTest supplies a bound project, its
 * SourceSafe database db, a local working folder reached through path and writeFile, and two
 * helpers: build runs a builder for a given project, current item and filter and returns the list,
 * and entries turns a list into comparable strings. Here entries shows an item in SourceSafe by
 * its item path and a file known only locally by its local path, so "/Proj/a.pas" and "p/a.dfm"
 * can sit in one list. CurrentFileTest adds associations that give a .pas file .dfm and .res
 * companions.
 */
#include "BuilderTestSupport.h"

#include "operations/uQGTAllFilesListBuilder.h"
#include "operations/uQGTAllLocalFilesListBuilder.h"
#include "operations/uQGTCurrentFileListBuilder.h"
#include "operations/uQGTDifferentFilesListBuilder.h"
#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTSyncListBuilders.h"
#include "operations/uQGTVCSProjectListBuilder.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace {

using qgt::builders::test::BuilderTest;
using qgt::builders::test::TAcceptsFilter;

using Entries = QStringList;

// ---------------------------------------------------------------------------
// The factory

TEST_F(BuilderTest, TheFactoryMakesOneFreshBuilderOfTheRightKindPerScope)
{
    auto &factory = QGTFileListBuilderFactory();
    struct Case {
        std::unique_ptr<TQGTFileListBuilder> builder;
        const std::type_info &expected;
    } cases[] = {
        {factory.MakeCurrentFileBuilder(), typeid(TQGTCurrentFileListBuilder)},
        {factory.MakeProjectFilesBuilder(), typeid(TQGTVCSProjectListBuilder)},
        {factory.MakeDifferentFilesBuilder(), typeid(TQGTDifferentFilesListBuilder)},
        {factory.MakeAllSourceSafeFilesBuilder(), typeid(TQGTAllVCSFilesListBuilder)},
        {factory.MakeAllLocalFilesBuilder(), typeid(TQGTAllLocalFilesListBuilder)},
        {factory.MakeSynchronizeBuilder(), typeid(TQGTSynchronizeListBuilder)},
        {factory.MakeSyncOpenBuilder(), typeid(TQGTSyncOpenListBuilder)},
        {factory.MakeSyncCloseBuilder(), typeid(TQGTSyncCloseListBuilder)},
    };
    // typeid on the dereferenced builder gives its dynamic type, which is why the check binds a
    // reference instead of passing the pointer.
    for (const Case &c : cases) {
        ASSERT_NE(c.builder, nullptr) << c.expected.name();
        const TQGTFileListBuilder &builder = *c.builder;
        EXPECT_EQ(typeid(builder), c.expected);
        // A fresh builder has no context or filter yet and includes companions by default.
        EXPECT_EQ(c.builder->ListProject, nullptr);
        EXPECT_EQ(c.builder->ListItem, nullptr);
        EXPECT_EQ(c.builder->Filter, nullptr);
        EXPECT_TRUE(c.builder->WithCompanions);
    }
    // Two calls return different objects; the unique_ptrs compare by address, and both are freed
    // at the end of the statement.
    EXPECT_NE(factory.MakeCurrentFileBuilder(), factory.MakeCurrentFileBuilder());
    EXPECT_EQ(&QGTFileListBuilderFactory(), &TQGTFileListBuilderFactory::_Instance());
}

// ---------------------------------------------------------------------------
// TryAdd: the builder's rule, then the operation's

TEST_F(BuilderTest, TryAddListsACopyOnlyWhenBuilderAndFilterBothAccept)
{
    TQGTVCSProjectListBuilder builder; // accepts files in SourceSafe only
    auto inSourceSafe = QGTFactory().CreateItemByName(path("p/a.pas"), project.get());
    auto notInSourceSafe = QGTFactory().CreateItemByName(writeFile("p/new.pas"), project.get());
    struct Case {
        const char *name;
        TQGTItem *item;
        bool filterAnswer;
        bool listed;
        // How often the filter was consulted; the third case expects 0 because the builder's own
        // rule refuses first and the filter is skipped.
        int filterAsked;
    } cases[] = {
        {"accepted by both", inSourceSafe.get(), true, true, 1},
        {"refused by the filter", inSourceSafe.get(), false, false, 1},
        {"refused by the builder, filter not asked", notInSourceSafe.get(), true, false, 0},
    };
    for (const Case &c : cases) {
        // A new filter for each case keeps Asked counting from zero.
        TAcceptsFilter filter([&](TQGTItem *) { return c.filterAnswer; });
        builder.SetFilter(&filter);
        auto list = QGTFactory().CreateItems();
        builder.TryAdd(list.get(), c.item);
        EXPECT_EQ(list->ItemCount(), c.listed ? 1 : 0) << c.name;
        EXPECT_EQ(filter.Asked, c.filterAsked) << c.name;
    }
    // The loop's filter no longer exists, so it is cleared before the last adds; the null item
    // then adds nothing.
    builder.SetFilter(nullptr);
    auto list = QGTFactory().CreateItems();
    builder.TryAdd(list.get(), inSourceSafe.get());
    builder.TryAdd(list.get(), nullptr);
    EXPECT_EQ(entries(*list), Entries({"/Proj/a.pas"}));
    // Same path but a different object: TryAdd adds a copy of the item.
    EXPECT_NE(list->ItemAt(0), inSourceSafe.get()); // the list holds a copy
}

// ---------------------------------------------------------------------------
// Project files

TEST_F(BuilderTest, ProjectFilesAreOnlyTheTopFilesWhileAllFilesEnterEverySubProject)
{
    // gone.pas exists in $/Proj but is marked deleted, and neither list below contains it.
    addFile(db, "$/Proj", "gone.pas", "deleted")->MarkDeleted(true);
    auto projectFiles = QGTFileListBuilderFactory().MakeProjectFilesBuilder();
    // Only the files directly in $/Proj, and nothing from Sub or deeper.
    auto top = build(*projectFiles, project.get());
    EXPECT_EQ(entries(*top), Entries({"/Proj/a.pas", "/Proj/b.pas"}));

    auto allFiles = QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder();
    auto all = build(*allFiles, project.get());
    EXPECT_EQ(entries(*all), TreeFiles);

    // Items from the tree know their local files through the working folder.
    TQGTItem *deep = all->ItemAt(all->IndexOfItemPath("/Proj/Sub/c.pas"));
    ASSERT_NE(deep, nullptr);
    // The local name follows the working folder: $/Proj/Sub/c.pas maps to p/Sub/c.pas.
    EXPECT_EQ(deep->GetLocalName(), path("p/Sub/c.pas"));
    EXPECT_EQ(deep->ItemDatabase, project->GetProjectDatabase());
}

TEST_F(BuilderTest, ProjectFilesOfAnUnboundProjectOrOfNoProjectAreNone)
{
    // A project file written outside the working folder is not bound to any SourceSafe project.
    auto unbound = QGTFactory().CreateProjectByName(writeFile("loose/Project1.dpr"));
    ASSERT_FALSE(unbound->IsBound());
    auto builder = QGTFileListBuilderFactory().MakeProjectFilesBuilder();
    EXPECT_EQ(build(*builder, unbound.get())->ItemCount(), 0);
    // No project also gives an empty list rather than an error.
    EXPECT_EQ(build(*builder, nullptr)->ItemCount(), 0);
}

TEST_F(BuilderTest, AProjectDestroyedInSourceSafeMeanwhileFailsTheBuildWithSourceSafesError)
{
    auto builder = QGTFileListBuilderFactory().MakeProjectFilesBuilder();
    // The SourceSafe project is destroyed after the builder is made but before it builds, so
    // BuildList meets the database's error and lets it through.
    db->LookUpItem("$/Proj")->DestroyPermanently();
    auto list = QGTFactory().CreateItems();
    builder->SetContext(project.get(), nullptr);
    EXPECT_THROW(builder->BuildList(list.get()), EVSSAutomationError);
}

// ---------------------------------------------------------------------------
// Current file and its companions

class CurrentFileTest : public BuilderTest {
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        auto assoc = QGTRegFactory().CreateAssocSettings();
        // The order of the patterns is the order in which the companions are listed.
        assoc->WriteAssoc(".pas", {"*.dfm", "*.res"});
        // a.pas already exists in $/Proj, so the freshly written local file is in SourceSafe.
        current = QGTFactory().CreateItemByName(writeFile("p/a.pas"), project.get());
        ASSERT_TRUE(current->IsInSourceSafe());
    }
    std::unique_ptr<TQGTItem> current;
};

TEST_F(CurrentFileTest, TheCurrentFileComesFirstThenItsCompanionsInStoredOrder)
{
    auto builder = QGTFileListBuilderFactory().MakeCurrentFileBuilder();
    auto list = build(*builder, project.get(), current.get());
    // a.dfm and a.res exist only locally, so entries shows them by their local paths.
    EXPECT_EQ(entries(*list), Entries({"/Proj/a.pas", "p/a.dfm", "p/a.res"}));
    EXPECT_EQ(list->ItemAt(1)->ItemProject, project.get());
    // A companion still gets the current project and the item path it would have in $/Proj.
    EXPECT_EQ(list->ItemAt(1)->GetItemPath(), "/Proj/a.dfm"); // where it would go
}

TEST_F(CurrentFileTest, CompanionsAreLeftOutWhenAssociationsAreOffOrTheBuilderIsToldSo)
{
    auto builder = QGTFileListBuilderFactory().MakeCurrentFileBuilder();
    builder->SetWithCompanions(false);
    EXPECT_EQ(entries(*build(*builder, project.get(), current.get())), Entries({"/Proj/a.pas"}));

    // The fresh builder is made after associations are disabled, and even with companions on it
    // lists only the current file.
    QGTRegFactory().CreateAssocSettings()->WriteDisableAssoc(true);
    auto fresh = QGTFileListBuilderFactory().MakeCurrentFileBuilder();
    EXPECT_EQ(entries(*build(*fresh, project.get(), current.get())), Entries({"/Proj/a.pas"}));
}

TEST_F(CurrentFileTest, TheOperationDecidesWhichCompanionsApply)
{
    // Now a.dfm is in SourceSafe while a.res stays local.
    addFile(db, "$/Proj", "a.dfm", "object Form1");
    TAcceptsFilter inSourceSafe([](TQGTItem *item) { return item->IsInSourceSafe(); });
    auto builder = QGTFileListBuilderFactory().MakeCurrentFileBuilder();
    auto list = build(*builder, project.get(), current.get(), &inSourceSafe);
    EXPECT_EQ(entries(*list), Entries({"/Proj/a.pas", "/Proj/a.dfm"}));
    // The filter is asked once each for a.pas, a.dfm and a.res, and it refuses a.res.
    EXPECT_EQ(inSourceSafe.Asked, 3);

    // Refusing the current file does not stop its companions from being offered.
    TAcceptsFilter refuseCurrent([&](TQGTItem *item) { return item->GetItemPath() != "/Proj/a.pas"; });
    auto companionsOnly = build(*builder, project.get(), current.get(), &refuseCurrent);
    EXPECT_EQ(entries(*companionsOnly), Entries({"/Proj/a.dfm", "p/a.res"}));
}

TEST_F(CurrentFileTest, CheckingOutOffersTheCurrentFileAndTheCompanionsInSourceSafeNotYetCheckedOut)
{
    addFile(db, "$/Proj", "a.dfm", "object Form1");
    // a.res is added and already checked out, so the check-out operation, acting as the filter,
    // drops it and keeps a.pas and a.dfm.
    addFile(db, "$/Proj", "a.res", "resources")->CheckOutFile(QString(), path("p/a.res"), 0);
    auto checkOut = QGTExecuteFactory().MakeCheckOut();
    auto builder = QGTFileListBuilderFactory().MakeCurrentFileBuilder();
    EXPECT_EQ(entries(*build(*builder, project.get(), current.get(), checkOut.get())),
              Entries({"/Proj/a.pas", "/Proj/a.dfm"}));
}

TEST_F(CurrentFileTest, WithoutACurrentFileTheListStaysEmpty)
{
    auto builder = QGTFileListBuilderFactory().MakeCurrentFileBuilder();
    // A null current item gives an empty list.
    EXPECT_EQ(build(*builder, project.get(), nullptr)->ItemCount(), 0);
}

TEST_F(CurrentFileTest, AFileKnownOnlyInSourceSafeWithoutWorkingFolderHasNoCompanions)
{
    // An item made from its SourceSafe path alone, in $/Lib outside the working folder, has no
    // local name from which to derive companions.
    auto lib = QGTFactory().CreateItemByNameAndItem("$/Lib/x.pas", project->GetProjectDatabase());
    ASSERT_TRUE(lib->IsInSourceSafe());
    ASSERT_TRUE(lib->GetLocalName().isEmpty());
    auto builder = QGTFileListBuilderFactory().MakeCurrentFileBuilder();
    EXPECT_EQ(entries(*build(*builder, project.get(), lib.get())), Entries({"/Lib/x.pas"}));
}

} // namespace
