#include "dialogs/uFrmTreeList.h"

#include "TreeDialogTestSupport.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmOtherFiles.h"
#include "dialogs/uQGTFormFactory.h"
#include "dialogs/uQGTHintManager.h"
#include "vcl/HintDriver.h"
#include "vcl/HintWindow.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/StatusBar.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSplitter>
#include <gtest/gtest.h>

namespace {

using qgt::tree::test::TreeDialogTest;

class TreeListTest : public TreeDialogTest {
protected:
    void SetUp() override
    {
        TreeDialogTest::SetUp();
        makeSampleTree();
    }

    TQGTFormPtr<TFrmTreeList> makeTreeList()
    {
        auto form = TQGTForm::Make<TFrmTreeList>(nullptr, db);
        form->ShowTree(QStringLiteral("/"));
        return form;
    }

    static QStringList rows(TQGTListBox *list) { return list->RowTexts(); }

    // The hint request for the list with the mouse over `row`.
    static qgt::vcl::HintInfo hintOverRow(TFrmTreeList &form, int row)
    {
        qgt::vcl::HintInfo info;
        info.hintControl = form.lbFileList;
        info.cursorPos = form.lbFileList->ItemRect(row).center();
        info.hideTimeout = 2500;
        return info;
    }
};

TEST_F(TreeListTest, SelectingAProjectListsItsFilesButNotItsSubProjects)
{
    auto form = makeTreeList();
    EXPECT_EQ(rows(form->lbFileList), QStringList{"root.txt"});
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    EXPECT_EQ(rows(form->lbFileList), (QStringList{"a.pas", "b.pas"}));
    form->SelectNode(form->FindNode(QStringLiteral("/Beta")));
    EXPECT_TRUE(rows(form->lbFileList).isEmpty());
}

TEST_F(TreeListTest, EachRowCarriesItsFilesCheckOutState)
{
    addUser(QStringLiteral("joe"), QString());
    auto joe = CreateVSSDatabaseObject();
    joe->OpenDatabase(iniPath, QStringLiteral("joe"), QString());
    joe->LookUpItem(QStringLiteral("$/Alpha/a.pas"))
        ->CheckOutFile(QString(), inFolder(path(QStringLiteral("joe/a.pas"))), 0);
    db->LookUpItem(QStringLiteral("$/Alpha/b.pas"))
        ->CheckOutFile(QString(), inFolder(path(QStringLiteral("admin/b.pas"))), 0);
    addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("c.pas"), "unit c;");

    auto form = makeTreeList();
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    ASSERT_EQ(rows(form->lbFileList), (QStringList{"a.pas", "b.pas", "c.pas"}));
    EXPECT_EQ(form->lbFileList->ItemData(0), quint32(VSSFILE_CHECKEDOUT));
    EXPECT_EQ(form->lbFileList->ItemData(1), quint32(VSSFILE_CHECKEDOUT_ME));
    EXPECT_EQ(form->lbFileList->ItemData(2), quint32(VSSFILE_NOTCHECKEDOUT));
}

TEST_F(TreeListTest, AProjectThatCannotBeReadLeavesTheListEmptyWithoutAMessage)
{
    auto form = makeTreeList();
    QTreeWidgetItem *alpha = form->FindNode(QStringLiteral("/Alpha"));
    db->LookUpItem(QStringLiteral("$/Alpha"))->MarkDeleted(true);
    form->SelectNode(alpha);
    EXPECT_TRUE(rows(form->lbFileList).isEmpty());
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(TreeListTest, TheTitleShowsTheSelectedPathShortenedToTheTreesWidth)
{
    makeProject(db, QStringLiteral("$/Gamma/Deep/Deeper/AVeryLongProjectNameIndeed"));
    makeProject(db, QStringLiteral("$/Gamma/Deep/Deeper/AVeryLongProjectNameIndeed/AndAnotherLongOne"));
    auto form = makeTreeList();
    showForm(*form);
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    EXPECT_EQ(form->sbarTitle->panelText(0), "/Alpha/");
    EXPECT_EQ(form->sbarTitle->panelWidth(0), form->tvProjects->width() + form->Splitter->handleWidth() / 2);

    form->Splitter->setSizes({60, form->Splitter->width() - 60 - form->Splitter->handleWidth()});
    form->SelectNode(form->FindNode(QStringLiteral("/Gamma/Deep/Deeper/AVeryLongProjectNameIndeed/AndAnotherLongOne")));
    const QString title = form->sbarTitle->panelText(0);
    EXPECT_TRUE(title.startsWith(QStringLiteral("/.../"))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral("AndAnotherLongOne"))) << title.toStdString();
}

TEST_F(TreeListTest, AFileNameWiderThanTheListShowsAHintOverItsRowAndAShortOneNone)
{
    const QString longName = QStringLiteral("AFileNameSoLongThatNoFileListOfThisWidthCouldEverShowItWhole.pas");
    addFile(db, QStringLiteral("$/Alpha"), longName, "unit long;");
    auto form = makeTreeList();
    showForm(*form);
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    const int longRow = int(form->lbFileList->RowTexts().indexOf(longName));
    const int shortRow = int(form->lbFileList->RowTexts().indexOf(QStringLiteral("a.pas")));
    ASSERT_GE(longRow, 0);
    ASSERT_GE(shortRow, 0);

    QString text;
    bool canShow = true;
    qgt::vcl::HintInfo info = hintOverRow(*form, longRow);
    EXPECT_TRUE(form->DoShowHint(text, canShow, info));
    EXPECT_TRUE(canShow);
    EXPECT_EQ(text, longName);
    EXPECT_EQ(info.hintWindowClass, "TQGTHintWindow");
    const QRect rowRect = form->lbFileList->ItemRect(longRow);
    EXPECT_EQ(info.cursorRect, rowRect);
    EXPECT_EQ(info.hintPos,
              form->lbFileList->mapToGlobal(rowRect.topLeft()) + QPoint(TFrmTreeList::kFileImageWidth + 4, -2));
    EXPECT_EQ(info.reshowTimeout, info.hideTimeout);

    text.clear();
    canShow = true;
    info = hintOverRow(*form, shortRow);
    EXPECT_TRUE(form->DoShowHint(text, canShow, info));
    EXPECT_EQ(text, "a.pas");
    EXPECT_FALSE(canShow);
}

TEST_F(TreeListTest, TheHintMachineryShowsTheCutOffNameInTheRowHintWindow)
{
    using qgt::vcl::HintDriver;
    const QString longName = QStringLiteral("AFileNameSoLongThatNoFileListOfThisWidthCouldEverShowItWhole.pas");
    addFile(db, QStringLiteral("$/Alpha"), longName, "unit long;");
    TQGTHintManager::_Instance();
    auto form = makeTreeList();
    showForm(*form);
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    auto hover = [&](const QString &name) {
        HintDriver::CancelHint();
        const int row = int(form->lbFileList->RowTexts().indexOf(name));
        const QPoint at = form->lbFileList->ItemRect(row).center();
        return HintDriver::ActivateHint(form->lbFileList->viewport(), form->lbFileList->mapToGlobal(at));
    };
    ASSERT_TRUE(hover(longName));
    ASSERT_NE(HintDriver::ShownHintWindow(), nullptr);
    EXPECT_EQ(HintDriver::ShownHintWindow()->ClassName(), "TQGTHintWindow");
    EXPECT_EQ(HintDriver::ShownHintWindow()->HintText(), longName);
    EXPECT_FALSE(hover(QStringLiteral("a.pas")));
    HintDriver::CancelHint();
}

TEST_F(TreeListTest, AHintBelowTheLastRowIsHandledAndNotShown)
{
    auto form = makeTreeList();
    showForm(*form);
    QString text;
    bool canShow = true;
    qgt::vcl::HintInfo info;
    info.hintControl = form->lbFileList;
    info.cursorPos = QPoint(5, form->lbFileList->height() - 3);
    EXPECT_TRUE(form->DoShowHint(text, canShow, info));
    EXPECT_FALSE(canShow);
}

TEST_F(TreeListTest, HintsOfOtherControlsGoToTheFormsBalloon)
{
    auto form = makeTreeList();
    QString text = QStringLiteral("Change to another database");
    bool canShow = false;
    qgt::vcl::HintInfo info;
    info.hintControl = form->btnDataBase;
    EXPECT_TRUE(form->DoShowHint(text, canShow, info));
    EXPECT_EQ(info.hintWindowClass, "TQGTHelpHintWindow");
}

TEST_F(TreeListTest, TheFileListKeepsTheWidthTheUserLeftIt)
{
    {
        auto form = makeTreeList();
        showForm(*form);
        EXPECT_EQ(form->FileListWidth(), 133);
        form->Splitter->setSizes({form->Splitter->width() - 200 - form->Splitter->handleWidth(), 200});
        EXPECT_EQ(form->FileListWidth(), 200);
    }
    auto again = makeTreeList();
    showForm(*again);
    EXPECT_EQ(again->FileListWidth(), 200);
}

TEST_F(TreeListTest, WideningTheFormWidensTheTreeAndKeepsTheFileList)
{
    auto form = makeTreeList();
    showForm(*form);
    const int tree = form->tvProjects->width();
    form->resize(form->width() + 100, form->height());
    QApplication::processEvents();
    EXPECT_EQ(form->FileListWidth(), 133);
    EXPECT_EQ(form->tvProjects->width(), tree + 100);
    EXPECT_EQ(form->sbarTitle->panelWidth(0), tree + 100 + form->Splitter->handleWidth() / 2);
}

// ---------------------------------------------------------------------------
// The other-files browser

class OtherFilesTest : public TreeListTest {
protected:
    struct Added {
        QString path;
        bool alwaysAdd;
    };

    TQGTFormPtr<TFrmOtherFiles> makeBrowser(bool withNotification = true)
    {
        auto form = TQGTFormFactory::_Instance().CreateOtherFiles(db);
        if (withNotification)
            form->SetOnAddFile([this](TQGTItem *item, bool alwaysAdd) {
                added.push_back({item->GetItemPath(), alwaysAdd});
                EXPECT_TRUE(item->IsInSourceSafe());
            });
        return form;
    }

    static void selectRows(TFrmOtherFiles &form, std::initializer_list<int> rowsToSelect)
    {
        form.lbFileList->clearSelection();
        for (int row : rowsToSelect)
            form.lbFileList->item(row)->setSelected(true);
    }

    std::vector<Added> added;
};

TEST_F(OtherFilesTest, TheFactoryMakesTheBrowserWithTheTreeFromTheRoot)
{
    auto form = makeBrowser();
    showForm(*form);
    EXPECT_EQ(form->windowTitle(), "Other Files");
    EXPECT_FALSE(form->isModal());
    EXPECT_FALSE(form->btnDataBase->isVisible());
    EXPECT_EQ(form->NodePath(form->tvProjects->topLevelItem(0)), "/");
    EXPECT_EQ(form->lbFileList->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(OtherFilesTest, AddHandsEverySelectedFileWithTheAlwaysAddState)
{
    auto form = makeBrowser();
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    selectRows(*form, {0, 1});
    form->chkbAlwaysAdd->setChecked(true);
    const int itemsBefore = TQGTItem::LiveCount();
    form->btnAdd->click();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].path, "/Alpha/a.pas");
    EXPECT_EQ(added[1].path, "/Alpha/b.pas");
    EXPECT_TRUE(added[0].alwaysAdd);
    EXPECT_EQ(TQGTItem::LiveCount(), itemsBefore); // each item is freed after its call

    added.clear();
    form->chkbAlwaysAdd->setChecked(false);
    selectRows(*form, {1});
    Q_EMIT form->lbFileList->dblClick();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].path, "/Alpha/b.pas");
    EXPECT_FALSE(added[0].alwaysAdd);
}

TEST_F(OtherFilesTest, AddDoesNothingWithoutASelectedFileOrANotification)
{
    auto form = makeBrowser();
    form->SelectNode(form->FindNode(QStringLiteral("/Alpha")));
    form->lbFileList->clearSelection();
    form->btnAdd->click();
    EXPECT_TRUE(added.empty());

    auto silent = makeBrowser(false);
    silent->SelectNode(silent->FindNode(QStringLiteral("/Alpha")));
    selectRows(*silent, {0});
    silent->btnAdd->click(); // no notification: nothing to call, nothing fails
    EXPECT_TRUE(added.empty());
}

TEST_F(OtherFilesTest, ClosingOnlyHidesTheBrowser)
{
    auto form = makeBrowser();
    showForm(*form);
    form->btnClose->click();
    EXPECT_FALSE(form->isVisible());
    showForm(*form);
    pressKey(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    form->show();
    EXPECT_TRUE(form->isVisible());
}

} // namespace
