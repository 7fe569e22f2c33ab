#include "dialogs/uFrmTree.h"

#include "TreeDialogTestSupport.h"
#include "core/uQGTGlobals.h"
#include "sourcesafe/uFrmLogin.h"
#include "vcl/Ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using qgt::tree::test::TreeDialogTest;
using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

class TreeTest : public TreeDialogTest {
protected:
    void SetUp() override
    {
        TreeDialogTest::SetUp();
        makeSampleTree();
    }

    TQGTFormPtr<TFrmTree> makeTree(const QString &root = QStringLiteral("/"))
    {
        auto form = TQGTForm::Make<TFrmTree>(nullptr, db);
        form->ShowTree(root);
        return form;
    }

    // The names of a project's sub-projects, in SourceSafe's order.
    QStringList subProjects(const QString &projectPath)
    {
        QStringList names;
        auto children = db->LookUpItem(projectPath)->ChildItems(false);
        for (int i = 1; i <= children->EntryCount(); ++i)
            if (children->EntryAt(i)->ItemKind() == VSSITEM_PROJECT)
                names << children->EntryAt(i)->ShortName();
        return names;
    }
};

TEST_F(TreeTest, ShowTreeListsTheSubProjectsOfTheRootButNoFiles)
{
    auto form = makeTree();
    ASSERT_EQ(form->tvProjects->topLevelItemCount(), 1);
    QTreeWidgetItem *root = form->tvProjects->topLevelItem(0);
    EXPECT_EQ(root->text(0), "/");
    EXPECT_EQ(childTexts(root), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(form->SelectedNode(), root);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(TreeTest, ExpandingANodeLoadsTheLevelBelowItsChildren)
{
    auto form = makeTree();
    QTreeWidgetItem *root = form->tvProjects->topLevelItem(0);
    // The root's expansion loaded its children's children, so their expand
    // buttons are right; the level below that is not read yet.
    QTreeWidgetItem *gamma = root->child(2);
    EXPECT_EQ(childTexts(root->child(0)), QStringList{"Sub"});
    EXPECT_EQ(childTexts(gamma), QStringList{"Deep"});
    EXPECT_EQ(gamma->child(0)->childCount(), 0);
    gamma->setExpanded(true);
    EXPECT_EQ(childTexts(gamma->child(0)), QStringList{"Deeper"});
}

TEST_F(TreeTest, NodePathEndsInASlashForEveryNode)
{
    auto form = makeTree();
    QTreeWidgetItem *root = form->tvProjects->topLevelItem(0);
    EXPECT_EQ(form->NodePath(root), "/");
    EXPECT_EQ(form->NodePath(root->child(0)), "/Alpha/");
    EXPECT_EQ(form->NodePath(root->child(0)->child(0)), "/Alpha/Sub/");
    EXPECT_EQ(form->NodePath(nullptr), "");

    auto rooted = makeTree(QStringLiteral("$/Gamma"));
    QTreeWidgetItem *gamma = rooted->tvProjects->topLevelItem(0);
    EXPECT_EQ(gamma->text(0), "/Gamma");
    EXPECT_EQ(rooted->NodePath(gamma), "/Gamma/");
    EXPECT_EQ(rooted->NodePath(gamma->child(0)), "/Gamma/Deep/");
}

TEST_F(TreeTest, FindNodeAnswersTheNodeOrItsNearestAncestorOrTheRoot)
{
    auto form = makeTree();
    const struct {
        const char *path;
        const char *expected; // NodePath of the answer
    } cases[] = {
        {"/", "/"},
        {"/Alpha", "/Alpha/"},
        {"/Alpha/", "/Alpha/"},
        {"/Gamma/Deep/Deeper", "/Gamma/Deep/Deeper/"}, // loads the levels on the way
        {"/Gamma/Deep/Missing", "/Gamma/Deep/"},
        {"/Missing/Deeper", "/"},
        {"/alpha", "/"}, // names compare exactly
        {"", "/"},
        {"Alpha", "/"},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *node = form->FindNode(QString::fromUtf8(c.path));
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(form->NodePath(node), QString::fromUtf8(c.expected)) << c.path;
    }
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(TreeTest, FindNodeOutsideARootedTreeAnswersTheRoot)
{
    auto form = makeTree(QStringLiteral("/Gamma"));
    EXPECT_EQ(form->NodePath(form->FindNode(QStringLiteral("/Alpha/Sub"))), "/Gamma/");
    EXPECT_EQ(form->NodePath(form->FindNode(QStringLiteral("/Gamma/Deep"))), "/Gamma/Deep/");
}

TEST_F(TreeTest, TheDatabasesCurrentProjectIsSelectedAndExpanded)
{
    db->SetActiveProjectPath(QStringLiteral("$/Gamma/Deep"));
    auto form = makeTree();
    ASSERT_NE(form->SelectedNode(), nullptr);
    EXPECT_EQ(form->NodePath(form->SelectedNode()), "/Gamma/Deep/");
    EXPECT_TRUE(form->SelectedNode()->isExpanded());
    EXPECT_EQ(childTexts(form->SelectedNode()), QStringList{"Deeper"});
}

TEST_F(TreeTest, AMissingRootShowsTheErrorAndLeavesTheTreeAsItWas)
{
    auto form = makeTree();
    ui.answer(qgt::vcl::mrOk);
    form->ShowTree(QStringLiteral("/Nowhere"));
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].caption, QGTGlobals().ProductName);
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONSTOP);
    EXPECT_FALSE(ui.requests()[0].text.isEmpty());
    ASSERT_EQ(form->tvProjects->topLevelItemCount(), 1);
    EXPECT_EQ(childTexts(form->tvProjects->topLevelItem(0)), (QStringList{"Alpha", "Beta", "Gamma"}));
}

TEST_F(TreeTest, AProjectWithoutSubProjectsIsLookedUpAgainWhenItsParentExpands)
{
    auto form = makeTree();
    QTreeWidgetItem *root = form->tvProjects->topLevelItem(0);
    QTreeWidgetItem *beta = root->child(1);
    EXPECT_EQ(beta->childCount(), 0);
    makeProject(db, QStringLiteral("$/Beta/Later"));
    root->setExpanded(false);
    root->setExpanded(true);
    EXPECT_EQ(childTexts(beta), QStringList{"Later"});
}

TEST_F(TreeTest, LoadChildrenOfAVanishedProjectShowsTheError)
{
    auto form = makeTree();
    QTreeWidgetItem *beta = form->tvProjects->topLevelItem(0)->child(1);
    db->LookUpItem(QStringLiteral("$/Beta"))->MarkDeleted(true);
    ui.answer(qgt::vcl::mrOk);
    form->LoadChildren(beta);
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONSTOP);
    EXPECT_EQ(beta->childCount(), 0);
}

TEST_F(TreeTest, F5ReloadsTheSelectedNodeAndKeepsItExpandedOrCollapsed)
{
    for (bool expanded : {true, false}) {
        SCOPED_TRACE(expanded ? "expanded" : "collapsed");
        auto form = makeTree();
        QTreeWidgetItem *alpha = form->tvProjects->topLevelItem(0)->child(0);
        alpha->setExpanded(expanded);
        form->SelectNode(alpha);
        const QString name = expanded ? QStringLiteral("NewOpen") : QStringLiteral("NewClosed");
        makeProject(db, QStringLiteral("$/Alpha/") + name);
        pressKey(form->tvProjects, Qt::Key_F5);
        EXPECT_TRUE(childTexts(alpha).contains(name));
        EXPECT_EQ(childTexts(alpha), subProjects(QStringLiteral("$/Alpha")));
        EXPECT_EQ(alpha->isExpanded(), expanded);
        EXPECT_EQ(form->SelectedNode(), alpha);
    }
}

TEST_F(TreeTest, RefreshingTheParentOfTheSelectedNodeSelectsTheParent)
{
    auto form = makeTree();
    QTreeWidgetItem *alpha = form->tvProjects->topLevelItem(0)->child(0);
    form->SelectNode(alpha->child(0));
    form->RefreshNode(alpha);
    EXPECT_EQ(form->SelectedNode(), alpha);
    EXPECT_EQ(childTexts(alpha), QStringList{"Sub"});
}

TEST_F(TreeTest, TheDatabaseButtonSwitchesToTheDatabaseTheUserLogsInto)
{
    const QString otherIni = createDatabase(QStringLiteral("Other"));
    openAsAdmin(otherIni)->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("Elsewhere"), QString());
    auto form = makeTree();
    ui.answerWith([](const UiRequest &request) {
        auto *login = qobject_cast<TFrmLogin *>(request.dialog);
        EXPECT_NE(login, nullptr);
        login->cboxDataBases->setCurrentIndex(login->cboxDataBases->findText(QStringLiteral("Other")));
        login->edUser->setText(QStringLiteral("Admin"));
        login->edPassword->clear();
        login->btnOK->click();
        UiAnswer answer;
        answer.result = UiAnswer::kUseDialogResult;
        return answer;
    });
    form->btnDataBase->click();
    EXPECT_EQ(form->Database()->IniFilePath().toLower(), otherIni.toLower());
    EXPECT_EQ(childTexts(form->tvProjects->topLevelItem(0)), QStringList{"Elsewhere"});
}

TEST_F(TreeTest, CancellingTheDatabaseLoginKeepsTheTreeAndItsDatabase)
{
    auto form = makeTree();
    ui.answer(qgt::vcl::mrCancel);
    form->btnDataBase->click();
    EXPECT_EQ(form->Database(), db);
    EXPECT_EQ(childTexts(form->tvProjects->topLevelItem(0)), (QStringList{"Alpha", "Beta", "Gamma"}));
}

TEST_F(TreeTest, TheTreeBaseHidesTheDatabaseButton)
{
    auto form = makeTree();
    showForm(*form);
    EXPECT_FALSE(form->btnDataBase->isVisible());
    EXPECT_TRUE(form->tvProjects->isVisible());
}

TEST_F(TreeTest, AFormWithoutADatabaseShowsAnEmptyTree)
{
    auto form = TQGTForm::Make<TFrmTree>(nullptr, std::shared_ptr<IVSSDatabase>());
    form->ShowTree(QStringLiteral("/"));
    EXPECT_EQ(form->tvProjects->topLevelItemCount(), 0);
    EXPECT_EQ(form->FindNode(QStringLiteral("/Alpha")), nullptr);
    EXPECT_TRUE(ui.requests().empty());
}

} // namespace
