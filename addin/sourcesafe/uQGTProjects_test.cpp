#include "sourcesafe/uQGTProjects.h"

#include "ModelTestSupport.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "registry/Registry.h"
#include "sourcesafe/uQGTAssert.h"
#include "vcl/IniFile.h"
#include "vcl/MessageDlg.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using qgt::model::test::ModelTest;
using qgt::vcl::IniFile;

class ProjectBindingTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        qputenv("SSUSER", "Admin"); // the automatic login's account
        db = openAsAdmin();
        makeProject(db, "$/Proj");
    }
    QString bindingFile(const QString &folder) { return path(folder + "/vss.qgt"); }
    void bind(const QString &folder, const QString &section, const QString &itemPath, const QString &ini)
    {
        IniFile file(inFolder(bindingFile(folder)));
        file.writeString(section, "SCPATH", itemPath);
        file.writeString(section, "SCDB", ini);
    }
    std::shared_ptr<IVSSDatabase> db;
    qgt::test::RecordingResponder ui;
};

TEST_F(ProjectBindingTest, AProjectReadsItsSectionLogsInAndRewritesTheBinding)
{
    bind("p", "Project1.dpr", "$/Proj", iniPath);
    auto project = QGTFactory().CreateProjectByName(path("p/Project1.dpr"));
    ASSERT_TRUE(project->IsBound());
    EXPECT_EQ(project->GetProjectItem()->ItemPath(), "$/Proj");
    EXPECT_EQ(project->GetProjectDatabase()->IniFilePath().toLower(), iniPath.toLower());
    EXPECT_EQ(IniFile(bindingFile("p")).readString("Project1.dpr", "SCPATH", ""), "$/Proj");
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(ProjectBindingTest, ADefaultOnlyBindingFileBindsEveryProjectOfTheFolder)
{
    const QString other = createDatabase("Other");
    auto otherDb = openAsAdmin(other);
    makeProject(otherDb, "$/Elsewhere");
    bind("p", "Default", "$/Elsewhere", other);
    for (const char *name : {"A.dpr", "B.dpk"}) {
        auto project = QGTFactory().CreateProjectByName(path("p/") + name);
        ASSERT_TRUE(project->IsBound()) << name;
        EXPECT_EQ(project->ProjectItem->ItemPath(), "$/Elsewhere");
        // The folder's database, not SourceSafe's current one.
        EXPECT_EQ(project->ProjectDatabase->IniFilePath().toLower(), other.toLower());
        EXPECT_EQ(IniFile(bindingFile("p")).readString(name, "SCPATH", ""), "$/Elsewhere");
    }
}

TEST_F(ProjectBindingTest, WithoutOwnOrDefaultSectionTheFirstSectionCounts)
{
    bind("p", "Other.dpr", "$/Proj", iniPath);
    auto project = QGTFactory().CreateProjectByName(path("p/Mine.dpr"));
    ASSERT_TRUE(project->IsBound());
    EXPECT_EQ(project->ProjectItem->ItemPath(), "$/Proj");
}

TEST_F(ProjectBindingTest, MissingBindingOrMissingProjectLeavesTheProjectUnboundAndFileUntouched)
{
    auto none = QGTFactory().CreateProjectByName(path("empty/Project1.dpr"));
    EXPECT_FALSE(none->IsBound());
    EXPECT_FALSE(QFile::exists(bindingFile("empty")));

    bind("p", "Project1.dpr", "$/Gone", iniPath);
    auto gone = QGTFactory().CreateProjectByName(path("p/Project1.dpr"));
    EXPECT_FALSE(gone->IsBound());
    EXPECT_NE(gone->ProjectDatabase, nullptr);
    EXPECT_EQ(ui.unexpectedCount(), 0);

    auto unnamed = QGTFactory().CreateProjectByName("");
    EXPECT_FALSE(unnamed->IsBound());
    EXPECT_EQ(unnamed->Settings, nullptr);
}

TEST_F(ProjectBindingTest, AnUntrimmedNameIsAnAssertion)
{
    EXPECT_THROW(QGTFactory().CreateProjectByName(" " + path("p/Project1.dpr")), EAssertionFailed);
}

TEST_F(ProjectBindingTest, ConvertingAnOldFileDropsTheRootSignAndAsksAboutDeleting)
{
    IniFile old(inFolder(path("p/Project1.vss")));
    old.writeString("VssProj", "VssPath", "$/Proj");
    old.writeString("VssProj", "SrcSafeIni", iniPath);
    ui.answer(qgt::vcl::mrYes); // convert
    ui.answer(qgt::vcl::mrNo);  // keep the old file
    auto project = QGTFactory().CreateProjectByName(path("p/Project1.dpr"));
    EXPECT_TRUE(project->IsBound());
    ASSERT_EQ(ui.messageTexts().size(), 2);
    EXPECT_EQ(ui.messageTexts()[0], "This project was managed by an old version of Quillgate\r"
                                    "Would you like to convert it to the new version?");
    EXPECT_EQ(ui.messageTexts()[1], "Delete old Quillgate file?");
    using namespace qgt::vcl;
    EXPECT_EQ(ui.requests()[0].flags, messageDlgFlags(mtConfirmation, mbYes | mbNo | mbYesToAll));
    EXPECT_TRUE(QFile::exists(path("p/Project1.vss")));
    // The converted path is stored without "$"; the rewrite after binding
    // stores what was looked up.
    auto stored = IniFile(bindingFile("p")).readString("Project1.dpr", "SCPATH", "");
    EXPECT_EQ(stored, "/Proj");
}

TEST_F(ProjectBindingTest, NoToConversionLeavesEverythingAsItWas)
{
    IniFile old(inFolder(path("p/Project1.vss")));
    old.writeString("VssProj", "VssPath", "$/Proj");
    ui.answer(qgt::vcl::mrNo);
    auto project = QGTFactory().CreateProjectByName(path("p/Project1.dpr"));
    EXPECT_FALSE(project->IsBound());
    EXPECT_FALSE(QFile::exists(bindingFile("p")));
    EXPECT_TRUE(QFile::exists(path("p/Project1.vss")));
}

TEST_F(ProjectBindingTest, YesToAllAnswersAreRememberedAndNotAskedAgain)
{
    for (const char *name : {"A", "B"}) {
        IniFile old(inFolder(path(QString("%1/Project.vss").arg(name))));
        old.writeString("VssProj", "VssPath", "$/Proj");
        old.writeString("VssProj", "SrcSafeIni", iniPath);
    }
    ui.answer(qgt::vcl::mrYesToAll);
    ui.answer(qgt::vcl::mrYesToAll);
    auto first = QGTFactory().CreateProjectByName(path("A/Project.dpr"));
    auto second = QGTFactory().CreateProjectByName(path("B/Project.dpr"));
    EXPECT_TRUE(first->IsBound());
    EXPECT_TRUE(second->IsBound());
    EXPECT_EQ(ui.requests().size(), 2u); // only for the first project
    EXPECT_FALSE(QFile::exists(path("A/Project.vss")));
    EXPECT_FALSE(QFile::exists(path("B/Project.vss")));
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(ProjectBindingTest, SetBindingWritesTheItemAndDatabaseIntoTheBindingFile)
{
    auto project = QGTFactory().CreateProjectByName(inFolder(path("q/App.dpr")));
    EXPECT_FALSE(project->IsBound());
    project->SetBinding(db->LookUpItem("$/Proj"), db);
    EXPECT_TRUE(project->IsBound());
    EXPECT_EQ(IniFile(bindingFile("q")).readString("App.dpr", "SCPATH", ""), "$/Proj");
    EXPECT_EQ(IniFile(bindingFile("q")).readString("App.dpr", "SCDB", "").toLower(), iniPath.toLower());
    EXPECT_THROW(project->SetBinding(nullptr, db), EAssertionFailed);
}

TEST_F(ProjectBindingTest, AProjectFromAnItemIsNamedAfterItsWorkingFolder)
{
    auto item = db->LookUpItem("$/Proj");
    item->SetWorkingFilePath(path("wf"));
    auto project = QGTFactory().CreateProjectFromItems(item, db);
    EXPECT_EQ(project->Name, path("wf") + "/Default");
    EXPECT_TRUE(project->IsBound());
    EXPECT_EQ(project->Settings, nullptr);
}

TEST_F(ProjectBindingTest, TheLiveCounterFollowsProjects)
{
    const int before = TQGTProject::LiveCount();
    {
        auto a = QGTFactory().CreateProjectByName(path("x/A.dpr"));
        auto list = QGTFactory().CreateProjects();
        list->AddProject(QGTFactory().CreateProjectByName(path("x/B.dpr")));
        EXPECT_EQ(TQGTProject::LiveCount(), before + 2);
        EXPECT_EQ(list->AddProject(nullptr), -1);
    }
    EXPECT_EQ(TQGTProject::LiveCount(), before);
}

TEST_F(ProjectBindingTest, AProjectWhoseConstructionFailsIsNotCountedAsLive)
{
    const int before = TQGTProject::LiveCount();
    EXPECT_THROW(TQGTProject(QStringLiteral(" untrimmed.dpr")), EAssertionFailed);
    EXPECT_EQ(TQGTProject::LiveCount(), before);
}

// ---------------------------------------------------------------------------

class ActiveProjectsTest : public ProjectBindingTest {};

TEST_F(ActiveProjectsTest, SwitchingProjectsAndBackReusesTheFirstObject)
{
    bind("p", "One.dpr", "$/Proj", iniPath);
    bind("p", "Two.dpr", "$/Proj", iniPath);
    auto active = QGTFactory().CreateActiveProjects();
    ide.projectName = path("p/One.dpr");
    TQGTProject *one = active->ActiveProject();
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->IsBound());
    ide.projectName = path("p/Two.dpr");
    TQGTProject *two = active->ActiveProject();
    EXPECT_NE(two, one);
    ide.projectName = path("p/One.dpr");
    EXPECT_EQ(active->ActiveProject(), one);
    EXPECT_EQ(active->ProjectCount(), 2);
}

TEST_F(ActiveProjectsTest, ActivatingABoundProjectMakesItSourceSafesActiveProject)
{
    makeProject(db, "$/Proj/Sub");
    bind("p", "One.dpr", "$/Proj/Sub", iniPath);
    auto active = QGTFactory().CreateActiveProjects();
    ide.projectName = path("p/One.dpr");
    TQGTProject *one = active->ActiveProject();
    ASSERT_TRUE(one && one->IsBound());
    EXPECT_EQ(one->ProjectDatabase->ActiveProjectPath(), "$/Proj/Sub");
}

TEST_F(ActiveProjectsTest, LetterCaseMakesAnotherProjectButFindsTheSameEntry)
{
    auto active = QGTFactory().CreateActiveProjects();
    ide.projectName = path("p/One.dpr");
    TQGTProject *one = active->ActiveProject();
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(active->IsOtherProject(path("p/One.dpr")));
    EXPECT_TRUE(active->IsOtherProject(path("p/ONE.dpr")));
    EXPECT_TRUE(active->IsOtherProject(""));
    ide.projectName = path("p/ONE.dpr");
    EXPECT_EQ(active->ActiveProject(), one);
    EXPECT_EQ(active->ProjectCount(), 1);
}

TEST_F(ActiveProjectsTest, NoIdeProjectMeansNoActiveProject)
{
    auto active = QGTFactory().CreateActiveProjects();
    EXPECT_EQ(active->ActiveProject(), nullptr);
    EXPECT_EQ(active->ProjectCount(), 0);
}

TEST_F(ActiveProjectsTest, AddProjectReplacesTheSameNameAndHandsOverCurrent)
{
    auto active = QGTFactory().CreateActiveProjects();
    ide.projectName = path("p/One.dpr");
    active->ActiveProject();
    auto replacement = QGTFactory().CreateProjectByName(path("P/ONE.DPR"));
    TQGTProject *added = replacement.get();
    EXPECT_EQ(active->AddProject(std::move(replacement)), 0);
    EXPECT_EQ(active->ProjectCount(), 1);
    EXPECT_EQ(active->Current, added);
    active->ClearProjects();
    EXPECT_EQ(active->ProjectCount(), 0);
    EXPECT_EQ(active->Current, nullptr);
}

} // namespace
