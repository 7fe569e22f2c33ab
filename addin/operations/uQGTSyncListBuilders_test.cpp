#include "BuilderTestSupport.h"

#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTSyncListBuilders.h"
#include "settings/uRegProject.h"

#include <gtest/gtest.h>

namespace {

using qgt::builders::test::BuilderTest;
using qgt::builders::test::TAcceptsFilter;

using Entries = QStringList;

std::unique_ptr<TQGTSyncOpenListBuilder> makeSyncOpen()
{
    auto made = QGTFileListBuilderFactory().MakeSyncOpenBuilder();
    auto *syncOpen = dynamic_cast<TQGTSyncOpenListBuilder *>(made.get());
    EXPECT_NE(syncOpen, nullptr);
    made.release();
    return std::unique_ptr<TQGTSyncOpenListBuilder>(syncOpen);
}

class SyncOpenTest : public BuilderTest {
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        // a.pas changed in SourceSafe, b.pas up to date, c.pas and d.pas new.
        writeFile("p/a.pas", "unit a; { older }");
        writeFile("p/b.pas", "unit b;");
    }
};

TEST_F(SyncOpenTest, ListsNewAndChangedFilesAndCountsEachKind)
{
    auto builder = makeSyncOpen();
    EXPECT_EQ(builder->NewCount, 0);
    EXPECT_EQ(builder->ChangedCount, 0);
    auto list = build(*builder, project.get());
    EXPECT_EQ(entries(*list), Entries({"/Proj/Sub/Deep/d.pas", "/Proj/Sub/c.pas", "/Proj/a.pas"}));
    EXPECT_EQ(builder->NewCount, 2);
    EXPECT_EQ(builder->ChangedCount, 1);
}

TEST_F(SyncOpenTest, AFileReachedTwiceIsListedAndCountedOnce)
{
    ide.units = {path("p/a.pas"), path("p/Sub/c.pas")};
    ide.forms = {path("p/Sub/c.pas")};
    auto get = QGTExecuteFactory().MakeGet();
    auto builder = makeSyncOpen();
    auto list = build(*builder, project.get(), nullptr, get.get());
    EXPECT_EQ(entries(*list), Entries({"/Proj/Sub/Deep/d.pas", "/Proj/Sub/c.pas", "/Proj/a.pas"}));
    EXPECT_EQ(builder->NewCount, 2);
    EXPECT_EQ(builder->ChangedCount, 1);
}

TEST_F(SyncOpenTest, TheUsersOwnCheckOutAndLocalFilesNotInSourceSafeAreLeftAlone)
{
    db->LookUpItem("$/Proj/a.pas")->CheckOutFile(QString(), path("p/a.pas"), VSSFLAG_REPREPLACE);
    writeFile("p/a.pas", "unit a; { my work }");
    ide.units = {writeFile("p/new.pas")};
    auto builder = makeSyncOpen();
    auto list = build(*builder, project.get());
    EXPECT_EQ(entries(*list), Entries({"/Proj/Sub/Deep/d.pas", "/Proj/Sub/c.pas"}));
    EXPECT_EQ(builder->NewCount, 2);
    EXPECT_EQ(builder->ChangedCount, 0);
}

TEST_F(SyncOpenTest, FilesTheOperationRefusesAreNeitherListedNorCounted)
{
    TAcceptsFilter onlyTopFiles([](TQGTItem *item) { return !item->GetItemPath().contains("/Sub/"); });
    auto builder = makeSyncOpen();
    auto list = build(*builder, project.get(), nullptr, &onlyTopFiles);
    EXPECT_EQ(entries(*list), Entries({"/Proj/a.pas"}));
    EXPECT_EQ(builder->NewCount, 0);
    EXPECT_EQ(builder->ChangedCount, 1);
}

TEST_F(SyncOpenTest, AProjectInLineWithSourceSafeGivesAnEmptyListAndNoCounts)
{
    writeFile("p/a.pas", "unit a;");
    writeFile("p/Sub/c.pas", "unit c;");
    writeFile("p/Sub/Deep/d.pas", "unit d;");
    auto builder = makeSyncOpen();
    EXPECT_EQ(build(*builder, project.get())->ItemCount(), 0);
    EXPECT_EQ(builder->NewCount, 0);
    EXPECT_EQ(builder->ChangedCount, 0);
}

TEST_F(BuilderTest, SynchronizeListsAllSourceSafeFilesThenTheLocalFiles)
{
    ide.units = {writeFile("p/new.pas"), path("p/b.pas")};
    ide.forms = {writeFile("p/new.dfm")};
    auto builder = QGTFileListBuilderFactory().MakeSynchronizeBuilder();
    auto list = build(*builder, project.get());
    EXPECT_EQ(entries(*list), TreeFiles + Entries({"p/new.pas", "p/new.dfm"}));
}

TEST_F(BuilderTest, SynchronizeHandsItsFilterToBothParts)
{
    ide.units = {writeFile("p/new.pas"), writeFile("p/other.pas")};
    TAcceptsFilter filter([](TQGTItem *item) {
        return item->GetItemPath() == "/Proj/b.pas" || item->GetLocalName().endsWith("new.pas");
    });
    auto builder = QGTFileListBuilderFactory().MakeSynchronizeBuilder();
    auto list = build(*builder, project.get(), nullptr, &filter);
    EXPECT_EQ(entries(*list), Entries({"/Proj/b.pas", "p/new.pas"}));
    // Four SourceSafe files from the tree, then the two local files.
    EXPECT_EQ(filter.Asked, 6);
}

TEST_F(BuilderTest, SynchronizingAnUnboundProjectOffersItsLocalFilesOnly)
{
    auto unbound = QGTFactory().CreateProjectByName(writeFile("loose/Project1.dpr"));
    ide.units = {writeFile("loose/u.pas")};
    auto builder = QGTFileListBuilderFactory().MakeSynchronizeBuilder();
    EXPECT_EQ(entries(*build(*builder, unbound.get())), Entries({"loose/u.pas"}));
}

TEST_F(BuilderTest, SyncOnCloseOffersAllFilesAndLeavesTheChoiceToItsOperation)
{
    ide.units = {writeFile("p/new.pas")};
    project->Settings->WriteExtraFile("$/Lib/x.pas");
    auto builder = QGTFileListBuilderFactory().MakeSyncCloseBuilder();
    EXPECT_EQ(entries(*build(*builder, project.get())), TreeFiles + Entries({"p/new.pas", "/Lib/x.pas"}));
    TAcceptsFilter notInSourceSafe([](TQGTItem *item) { return !item->IsInSourceSafe(); });
    EXPECT_EQ(entries(*build(*builder, project.get(), nullptr, &notInSourceSafe)), Entries({"p/new.pas"}));
}

} // namespace
