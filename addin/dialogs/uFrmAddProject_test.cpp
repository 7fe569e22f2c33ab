#include "dialogs/uFrmAddProject.h"

#include "TreeDialogTestSupport.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegProject.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Ui.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using qgt::tree::test::TreeDialogTest;

class AddProjectTest : public TreeDialogTest {
protected:
    void SetUp() override
    {
        TreeDialogTest::SetUp();
        makeSampleTree();
        work = path(QStringLiteral("work"));
        QDir().mkpath(work);
        db->LookUpItem(QStringLiteral("$/"))->SetWorkingFilePath(work);
    }

    // An IDE project file in `folder` (relative to the temporary folder).
    std::unique_ptr<TQGTProject> ideProject(const QString &folder, const QString &name = QStringLiteral("Proj1.dpr"))
    {
        const QString file = writeFile(folder + u'/' + name, "program Proj1;");
        return QGTFactory().CreateProjectByName(file);
    }

    TQGTFormPtr<TFrmAddProject> makeDialog(TQGTProject *project)
    {
        auto form = TQGTFormFactory::_Instance().CreateAddProject(db);
        if (project)
            form->SetProject(project);
        return form;
    }

    static QString boundPath(TQGTProject &project)
    {
        return QGTRegFactory()
            .CreateProjectSettings(project.Name)
            ->ReadBindingPath(QGTRegFactory().CreateProjectSettings(project.Name)->BindingSection());
    }

    QString workingFolder(const QString &itemPath)
    {
        QString folder = db->LookUpItem(itemPath)->WorkingFilePath();
        while (folder.endsWith(u'/'))
            folder.chop(1);
        return folder;
    }

    QString work; // the root project's working folder
};

TEST_F(AddProjectTest, TheFactoryShowsTheTreeAndTheDatabaseButton)
{
    auto form = makeDialog(nullptr);
    showForm(*form);
    EXPECT_EQ(form->windowTitle(), "Add project to source control");
    EXPECT_TRUE(form->btnDataBase->isVisible());
    EXPECT_EQ(childTexts(form->tvProjects->topLevelItem(0)), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(form->InitialProjectPath(), "/");
}

TEST_F(AddProjectTest, SetProjectSelectsTheMirroredProjectAndProposesTheRestOfThePath)
{
    const struct {
        const char *folder;   // the IDE project's folder, relative to the temporary folder
        const char *selected; // NodePath of the node selected
        const char *proposal; // edProject
    } cases[] = {
        {"work/Alpha", "/Alpha/", ""},                  // directly in the project's folder
        {"work/Alpha/Sub/Tool", "/Alpha/Sub/", "Tool"}, // one level below it
        {"work/New/Deeper", "/", "New/Deeper"},         // nothing mirrors it yet
        {"work", "/", ""},                              // the root's own folder
        {"elsewhere/Proj", "/", "Proj1"},               // not below the working folder
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        auto project = ideProject(QString::fromUtf8(c.folder));
        auto form = makeDialog(project.get());
        ASSERT_NE(form->SelectedNode(), nullptr);
        EXPECT_EQ(form->NodePath(form->SelectedNode()), QString::fromUtf8(c.selected));
        EXPECT_EQ(form->edProject->text(), QString::fromUtf8(c.proposal));
    }
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(AddProjectTest, AProjectOnASubProjectsOwnWorkingFolderIsProposedRelativeToIt)
{
    // Alpha works in a folder of its own, outside the root's tree.
    const QString alphaFolder = path(QStringLiteral("alpha-work"));
    db->LookUpItem(QStringLiteral("$/Alpha"))->SetWorkingFilePath(alphaFolder);
    auto inside = ideProject(QStringLiteral("work/Alpha/Tools"));
    auto form = makeDialog(inside.get());
    // The root's folder mirrors /Alpha/Tools; Alpha's own folder does not hold it.
    EXPECT_EQ(form->NodePath(form->SelectedNode()), "/Alpha/");
    EXPECT_EQ(form->edProject->text(), "Proj1");
}

TEST_F(AddProjectTest, UpdateSpecShowsThePathAndEnablesCreateOnlyWithAName)
{
    auto project = ideProject(QStringLiteral("work/Alpha/Tool"));
    auto form = makeDialog(project.get());
    EXPECT_EQ(form->lblSpec->text(), "/Alpha/Tool");
    EXPECT_TRUE(form->btnCreate->isEnabled());
    form->edProject->clear();
    EXPECT_EQ(form->lblSpec->text(), "/Alpha/");
    EXPECT_FALSE(form->btnCreate->isEnabled());
    form->SelectNode(form->FindNode(QStringLiteral("/Beta")));
    EXPECT_EQ(form->lblSpec->text(), "/Beta/");
}

TEST_F(AddProjectTest, OkWithAnEmptyNameBindsTheSelectedProjectWithoutAQuestion)
{
    const QString betaFolder = path(QStringLiteral("beta-own"));
    db->LookUpItem(QStringLiteral("$/Beta"))->SetWorkingFilePath(betaFolder);
    auto project = ideProject(QStringLiteral("elsewhere/P"));
    auto form = makeDialog(project.get());
    form->SelectNode(form->FindNode(QStringLiteral("/Beta")));
    form->edProject->clear();
    form->btnOk->click();
    EXPECT_TRUE(ui.requests().empty());
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    ASSERT_NE(project->ProjectItem, nullptr);
    EXPECT_EQ(project->ProjectItem->ItemPath(), "$/Beta");
    EXPECT_EQ(boundPath(*project), "$/Beta");
    // It existed before: its working folder stays.
    EXPECT_EQ(workingFolder(QStringLiteral("$/Beta")), betaFolder);
}

TEST_F(AddProjectTest, AnExistingProjectNamedInTheFieldKeepsItsWorkingFolder)
{
    const QString subFolder = path(QStringLiteral("sub-own"));
    db->LookUpItem(QStringLiteral("$/Alpha/Sub"))->SetWorkingFilePath(subFolder);
    auto project = ideProject(QStringLiteral("elsewhere/P"));
    auto form = makeDialog(project.get());
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    form->edProject->setText(QStringLiteral("Sub"));
    form->btnOk->click();
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    EXPECT_EQ(boundPath(*project), "$/Alpha/Sub");
    EXPECT_EQ(workingFolder(QStringLiteral("$/Alpha/Sub")), subFolder);
}

TEST_F(AddProjectTest, CreateMakesTheProjectAndOkGivesItTheIdeProjectsFolder)
{
    auto project = ideProject(QStringLiteral("elsewhere/Tool"));
    auto form = makeDialog(project.get());
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    form->edProject->setText(QStringLiteral("Made/Here"));
    form->btnCreate->click();
    ASSERT_NO_THROW(db->LookUpItem(QStringLiteral("$/Alpha/Made/Here")));
    ASSERT_NE(form->SelectedNode(), nullptr);
    EXPECT_EQ(form->NodePath(form->SelectedNode()), "/Alpha/Made/Here/");
    EXPECT_EQ(TFrmTree::NodeData(form->SelectedNode()), TFrmTree::kCreatedMark);
    EXPECT_TRUE(form->edProject->text().isEmpty());

    form->btnOk->click();
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    EXPECT_EQ(boundPath(*project), "$/Alpha/Made/Here");
    EXPECT_EQ(workingFolder(QStringLiteral("$/Alpha/Made/Here")), path(QStringLiteral("elsewhere/Tool")));
}

TEST_F(AddProjectTest, YesToTheCreateQuestionMakesTheProjectWithTheIdeProjectsFolder)
{
    auto project = ideProject(QStringLiteral("work/Beta/Fresh/Deeper"));
    auto form = makeDialog(project.get());
    ASSERT_EQ(form->NodePath(form->SelectedNode()), "/Beta/");
    ASSERT_EQ(form->edProject->text(), "Fresh/Deeper");
    ui.answer(qgt::vcl::mrYes);
    form->btnOk->click();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, "Project /Beta/Fresh/Deeper does not exist. Would you like to create it?");
    EXPECT_EQ(ui.requests()[0].caption, QGTGlobals().ProductName);
    EXPECT_EQ(ui.requests()[0].flags, 36);
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    EXPECT_EQ(boundPath(*project), "$/Beta/Fresh/Deeper");
    EXPECT_EQ(workingFolder(QStringLiteral("$/Beta/Fresh/Deeper")), path(QStringLiteral("work/Beta/Fresh/Deeper")));
}

TEST_F(AddProjectTest, NoToTheCreateQuestionLeavesTheDialogOpenAndBindsNothing)
{
    auto project = ideProject(QStringLiteral("work/Beta/Fresh"));
    auto form = makeDialog(project.get());
    ASSERT_EQ(form->edProject->text(), "Fresh");
    ui.answer(qgt::vcl::mrNo);
    form->btnOk->click();
    EXPECT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(project->ProjectItem, nullptr);
    EXPECT_TRUE(boundPath(*project).isEmpty());
    EXPECT_THROW(db->LookUpItem(QStringLiteral("$/Beta/Fresh")), EVSSAutomationError);
}

TEST_F(AddProjectTest, AProjectThatCannotBeCreatedGoesToTheExceptionHandlerAndBindsNothing)
{
    auto project = ideProject(QStringLiteral("elsewhere/P"));
    auto form = makeDialog(project.get());
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    form->edProject->setText(QStringLiteral("bad:name"));
    ui.answer(qgt::vcl::mrYes); // create it?
    ui.answer(qgt::vcl::mrOk);  // the error
    form->btnOk->click();
    ASSERT_EQ(ui.requests().size(), 2u);
    EXPECT_EQ(ui.requests()[1].flags & qgt::vcl::MB_ICONSTOP, qgt::vcl::MB_ICONSTOP);
    EXPECT_TRUE(ui.requests()[1].text.contains(QStringLiteral("bad:name"))) << ui.requests()[1].text.toStdString();
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(boundPath(*project).isEmpty());
}

TEST_F(AddProjectTest, AFileIsNoProjectToBindTo)
{
    auto project = ideProject(QStringLiteral("elsewhere/P"));
    auto form = makeDialog(project.get());
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    form->edProject->setText(QStringLiteral("a.pas"));
    ui.answer(qgt::vcl::mrOk);
    form->btnOk->click();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONSTOP);
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(boundPath(*project).isEmpty());
}

TEST_F(AddProjectTest, TheNameFieldFollowsTheFormsWidthAndIsRemembered)
{
    auto project = ideProject(QStringLiteral("elsewhere/P"));
    int widened = 0;
    {
        auto form = makeDialog(project.get());
        showForm(*form);
        const int before = form->edProject->width();
        form->resize(form->width() + 40, form->height());
        QApplication::processEvents();
        widened = form->edProject->width();
        EXPECT_EQ(widened, before + 40);
    }
    auto again = makeDialog(project.get());
    showForm(*again);
    EXPECT_EQ(again->edProject->width(), widened);
}

TEST_F(AddProjectTest, CancelClosesWithoutBinding)
{
    auto project = ideProject(QStringLiteral("work/Alpha"));
    auto form = makeDialog(project.get());
    form->btnCancel->click();
    EXPECT_EQ(form->result(), qgt::vcl::mrCancel);
    EXPECT_TRUE(boundPath(*project).isEmpty());
}

} // namespace
