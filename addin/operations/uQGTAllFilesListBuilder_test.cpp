/*
 * Tests the file list builders on BuilderTest's project p, bound to $/Proj, whose tree listing
 * TreeFiles holds, with the fixture's ide object supplying units and forms. An entry reads as a
 * SourceSafe path without "$" for a file in SourceSafe, such as "/Proj/a.pas", and as a path
 * relative to the temporary folder otherwise, such as "p/new.pas". The tests cover order, merging,
 * the add operation's filter, extra files and, through a table of rows, the different-files
 * builder.
 */
#include "BuilderTestSupport.h"

#include "operations/uQGTAllFilesListBuilder.h"
#include "operations/uQGTAllLocalFilesListBuilder.h"
#include "operations/uQGTExecuteFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegProject.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using qgt::builders::test::BuilderTest;

using Entries = QStringList;

TEST_F(BuilderTest, AllFilesAreTheTreeThenTheIdesUnitsAndFormsThenTheExtraFiles)
{
    ide.units = {path("p/Project1.dpr"), path("p/new.pas")};
    ide.forms = {path("p/new.dfm")};
    project->Settings->WriteExtraFile("$/Lib/x.pas");
    TQGTAllFilesListBuilder builder;
    auto list = build(builder, project.get());
    // The tree comes first; the IDE's three files follow in unit-then-form order, and the extra
    // file comes last as "/Lib/x.pas".
    EXPECT_EQ(entries(*list), TreeFiles + Entries({"p/Project1.dpr", "p/new.pas", "p/new.dfm", "/Lib/x.pas"}));
}

TEST_F(BuilderTest, AUnitNotInSourceSafeIsListedByAllFilesButNotByAllSourceSafeFiles)
{
    ide.units = {path("p/a.pas"), writeFile("p/new.pas")};

    TQGTAllFilesListBuilder allFiles;
    EXPECT_TRUE(entries(*build(allFiles, project.get())).contains("p/new.pas"));

    auto add = QGTExecuteFactory().MakeAddFile();
    // With the add operation as filter, only p/new.pas remains: a.pas and every tree file are
    // already in SourceSafe.
    EXPECT_EQ(entries(*build(allFiles, project.get(), nullptr, add.get())), Entries({"p/new.pas"}));

    auto allSourceSafe = QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder();
    // The SourceSafe-only builder drops p/new.pas and is left with the tree alone.
    EXPECT_EQ(entries(*build(*allSourceSafe, project.get())), TreeFiles);
}

TEST_F(BuilderTest, AFileReachedThroughTheTreeAndThroughTheIdeProjectIsListedOnce)
{
    ide.units = {path("p/a.pas"), path("p/Sub/c.pas")};
    auto builder = QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder();
    auto list = build(*builder, project.get());
    EXPECT_EQ(entries(*list), TreeFiles);
    // The later route wins: the entry is the IDE's file, in the tree's place.
    const int unit = list->IndexOfItemPath("/Proj/a.pas");
    ASSERT_GE(unit, 0);
    EXPECT_EQ(list->ItemAt(unit)->ItemProject, project.get());
}

TEST_F(BuilderTest, AnUnboundProjectGivesOnlyTheIdeProjectsFiles)
{
    auto unbound = QGTFactory().CreateProjectByName(writeFile("loose/Project1.dpr"));
    ASSERT_FALSE(unbound->IsBound());
    ide.units = {path("loose/Project1.dpr"), path("loose/u.pas")};
    ide.forms = {path("loose/u.dfm")};
    TQGTAllFilesListBuilder builder;
    EXPECT_EQ(entries(*build(builder, unbound.get())), Entries({"loose/Project1.dpr", "loose/u.pas", "loose/u.dfm"}));

    auto allSourceSafe = QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder();
    // An unbound project has no tree, and its IDE files are not in SourceSafe, so nothing is left.
    EXPECT_EQ(build(*allSourceSafe, unbound.get())->ItemCount(), 0);
}

TEST_F(BuilderTest, AllLocalFilesAreTheUnitsAndFormsOfTheIdeProjectOnlyWithAProject)
{
    // The empty name stands for an unsaved unit and is skipped.
    ide.units = {path("p/a.pas"), QString(), path("p/new.pas")};
    ide.forms = {path("p/new.dfm")};
    auto builder = QGTFileListBuilderFactory().MakeAllLocalFilesBuilder();
    auto list = build(*builder, project.get());
    EXPECT_EQ(entries(*list), Entries({"/Proj/a.pas", "p/new.pas", "p/new.dfm"}));
    // a.pas is listed by its SourceSafe path yet keeps its local name.
    EXPECT_EQ(list->ItemAt(0)->GetLocalName(), path("p/a.pas"));
    // With no project the local builder offers nothing at all.
    EXPECT_EQ(build(*builder, nullptr)->ItemCount(), 0);
}

TEST_F(BuilderTest, ExtraFilesComeFromTheProjectsFilesSectionOfTheBindingFile)
{
    project->Settings->WriteExtraFile("$/Lib/x.pas");
    project->Settings->WriteExtraFile("$/Lib/gone.pas");
    project->Settings->WriteExtraFile("$/Lib");
    auto builder = QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder();
    auto list = build(*builder, project.get());
    // gone.pas names no item and $/Lib is a project, so only x.pas of the three extra paths is
    // listed.
    EXPECT_EQ(entries(*list), TreeFiles + Entries({"/Lib/x.pas"}));

    // Another project file of the same folder has its own section.
    qgt::vcl::IniFile file(path("p/vss.qgt"));
    file.writeString("Other.dpr", "SCPATH", "$/Proj/Sub");
    file.writeString("Other.dpr", "SCDB", iniPath);
    auto other = QGTFactory().CreateProjectByName(path("p/Other.dpr"));
    ASSERT_TRUE(other->IsBound());
    EXPECT_EQ(entries(*build(*builder, other.get())), Entries({"/Proj/Sub/Deep/d.pas", "/Proj/Sub/c.pas"}));
}

TEST_F(BuilderTest, AProjectMadeFromASourceSafeItemHasNoExtraFiles)
{
    project->Settings->WriteExtraFile("$/Lib/x.pas");
    auto fromItem = QGTFactory().CreateProjectFromItems(project->GetProjectItem(), project->GetProjectDatabase());
    // A project made from an item has no Settings, so the extra-file pass returns at once.
    ASSERT_EQ(fromItem->Settings, nullptr);
    auto builder = QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder();
    EXPECT_EQ(entries(*build(*builder, fromItem.get())), TreeFiles);
}

TEST_F(BuilderTest, ExcludedFilesAreNotOfferedThroughTheAddOperationsFilter)
{
    // Masks are separated by CR LF: new.dcu and new.~pas match them, and missing.pas does not
    // exist, so only new.pas is offered.
    QGTRegFactory().CreateOptionsSettings()->WriteDontCheckIn("*.dcu\r\n*.~*");
    ide.units = {writeFile("p/new.pas"), writeFile("p/new.dcu"), writeFile("p/new.~pas"), path("p/missing.pas")};
    auto add = QGTExecuteFactory().MakeAddFile(); // reads the masks when it is made
    TQGTAllFilesListBuilder builder;
    EXPECT_EQ(entries(*build(builder, project.get(), nullptr, add.get())), Entries({"p/new.pas"}));
}

// ---------------------------------------------------------------------------
// Different files

struct DifferentCase {
    const char *name;   // file in $/Proj or $/Proj/Sub
    const char *local;  // local content; nullptr: no local copy
    const char *holder; // who has it checked out: "", "me" or "other"
    // Whether the different-files builder should list the file.
    bool listed;
};

class DifferentFilesTest : public BuilderTest, public ::testing::WithParamInterface<DifferentCase> {};

TEST_P(DifferentFilesTest, ListsChangedLocalCopiesThatAreNotTheUsersCheckOuts)
{
    const DifferentCase &c = GetParam();
    const QString itemPath = QStringLiteral("$/Proj/") + c.name;
    auto ssItem = db->LookUpItem(itemPath);
    const QString local = path(QStringLiteral("p/") + c.name);
    // The user's own check-out goes to the local path, so the local copy becomes theirs to change.
    if (QByteArray(c.holder) == "me") {
        ssItem->CheckOutFile(QString(), local, 0);
    } else if (QByteArray(c.holder) == "other") {
        addUser("Bob", "pw");
        auto bob = CreateVSSDatabaseObject();
        bob->OpenDatabase(iniPath, "Bob", "pw");
        // Bob checks out into his own folder, leaving p's copy and its status to the test.
        bob->LookUpItem(itemPath)->CheckOutFile(QString(), inFolder(path("bob/") + c.name), 0);
    }
    if (c.local)
        writeFile(QStringLiteral("p/") + c.name, c.local);
    else
        QFile::remove(local);

    auto builder = QGTFileListBuilderFactory().MakeDifferentFilesBuilder();
    const QString expected = QStringLiteral("/Proj/") + c.name;
    EXPECT_EQ(entries(*build(*builder, project.get())).contains(expected), c.listed);
}

// Rows: a changed copy is listed; an unchanged or missing one is not; the user's own check-out is
// not; another user's check-out still is; sub-project files are reached too.
INSTANTIATE_TEST_SUITE_P(Rows, DifferentFilesTest,
                         ::testing::Values(DifferentCase{"a.pas", "changed", "", true},
                                           DifferentCase{"a.pas", "unit a;", "", false},
                                           DifferentCase{"a.pas", nullptr, "", false},
                                           DifferentCase{"a.pas", "changed", "me", false},
                                           DifferentCase{"a.pas", "changed", "other", true},
                                           DifferentCase{"Sub/c.pas", "changed", "", true}));

TEST_F(BuilderTest, DifferentFilesLeaveOutLocalFilesNotInSourceSafe)
{
    // new.pas differs from nothing in SourceSafe and is left out; only the changed b.pas is
    // listed.
    ide.units = {writeFile("p/new.pas", "new"), writeFile("p/b.pas", "changed")};
    auto builder = QGTFileListBuilderFactory().MakeDifferentFilesBuilder();
    EXPECT_EQ(entries(*build(*builder, project.get())), Entries({"/Proj/b.pas"}));
}

} // namespace
