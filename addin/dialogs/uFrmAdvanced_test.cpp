#include "dialogs/uFrmAdvanced.h"

#include "FileListTestSupport.h"
#include "dialogs/uFrmAdvancedCheckout.h"
#include "dialogs/uFrmAdvancedGet.h"
#include "dialogs/uFrmAdvancedUndo.h"
#include "dialogs/uFrmCheckIn.h"
#include "dialogs/uFrmFileListAdd.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegistry.h"
#include "settings/uRegOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace qgt::filelist::test;

// Picks entry `index` of a closed drop-down list with the keyboard, as a
// user does (Home, then Down as often as needed); the last pick counts.
void pick(QComboBox &list, int index)
{
    list.setFocus();
    // End first, so that Home is a change even when the first entry shows.
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(&list, Qt::Key_Down);
}

class AdvancedPanel : public FileListTest {
protected:
    // A dialog of `kind` with the panel of `kind` attached and initialised.
    TQGTFormPtr<TFrmFileList> openWithPanel(const QString &kind)
    {
        auto &factory = TQGTFormFactory::_Instance();
        auto dialog = kind == "Checkout" ? factory.CreateFileListComment(project.get())
                                         : factory.CreateFileListNoComment(project.get());
        auto panel = kind == "Get"        ? factory.CreateAdvancedGet(dialog.get())
                     : kind == "Checkout" ? factory.CreateAdvancedCheckOut(dialog.get())
                                          : factory.CreateAdvancedUndo(dialog.get());
        dialog->SetAdvancedPanel(std::move(panel));
        listFiles({"Unit1.pas"});
        dialog->Init(items.get(), operation.get());
        return dialog;
    }
    // Flag values as the settings left them, before the user picked anything.
    TFlags settingsFlags() { return QGTRegFactory().CreateOptionsSettings()->ReadFlags(); }

    qgt::test::RecordingResponder ui;
};

struct ChoiceCase {
    const char *panel;
    const char *list;
    int index;
    qint32 TFlags::*field;
    qint32 value;
};

class AdvancedChoice : public AdvancedPanel, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(AdvancedChoice, pickingAnEntryWritesItsSourceSafeFlagValueAtOnce)
{
    const ChoiceCase c = GetParam();
    auto dialog = openWithPanel(c.panel);
    TFrmAdvanced *panel = dialog->AdvancedPanel();
    auto *list = panel->findChild<QComboBox *>(c.list);
    ASSERT_NE(list, nullptr);
    int notified = 0;
    TFlags *notifiedFlags = nullptr;
    panel->setOnChange([&](TFlags *flags) {
        ++notified;
        notifiedFlags = flags;
    });
    dialog->btnAdvanced->click();
    pick(*list, c.index);
    EXPECT_EQ(operation->GetFlags().*c.field, c.value);
    EXPECT_GE(notified, 1);
    EXPECT_EQ(notifiedFlags, &operation->GetFlags());
}

INSTANTIATE_TEST_SUITE_P(Panels, AdvancedChoice,
                         ::testing::Values(ChoiceCase{"Get", "cboxFileTime", 0, &TFlags::SetTimeFiles, 0x4},
                                           ChoiceCase{"Get", "cboxFileTime", 1, &TFlags::SetTimeFiles, 0x8},
                                           ChoiceCase{"Get", "cboxFileTime", 2, &TFlags::SetTimeFiles, 0xC},
                                           ChoiceCase{"Get", "cboxReplace", 0, &TFlags::ReplaceFiles, 0x40},
                                           ChoiceCase{"Get", "cboxReplace", 1, &TFlags::ReplaceFiles, 0x80},
                                           ChoiceCase{"Get", "cboxReplace", 2, &TFlags::ReplaceFiles, 0xC0},
                                           ChoiceCase{"Checkout", "cboxFileTime", 2, &TFlags::SetTimeFiles, 0xC},
                                           ChoiceCase{"Checkout", "cboxReplace", 1, &TFlags::ReplaceFiles, 0x80},
                                           ChoiceCase{"Undo", "cboxLocalCopy", 0, &TFlags::ReplaceFiles, 0xC0000},
                                           ChoiceCase{"Undo", "cboxLocalCopy", 1, &TFlags::ReplaceFiles, 0x40000},
                                           ChoiceCase{"Undo", "cboxLocalCopy", 2, &TFlags::ReplaceFiles, 0x80000}));

TEST_F(AdvancedPanel, allowMultipleCheckoutsWritesNotExclusiveWhenTickedAndExclusiveWhenNot)
{
    auto dialog = openWithPanel("Checkout");
    auto *box = dialog->AdvancedPanel()->findChild<QCheckBox *>("chkbAllowMultiple");
    dialog->btnAdvanced->click();
    box->click();
    EXPECT_EQ(operation->GetFlags().CheckOutMode, 0x20000000);
    box->click();
    EXPECT_EQ(operation->GetFlags().CheckOutMode, 0x10000000);
}

TEST_F(AdvancedPanel, aShownPanelShowsItsFirstChoicesAndWritesNothingUntilTheUserPicks)
{
    for (const char *kind : {"Get", "Checkout", "Undo"}) {
        operation = std::make_unique<RecordingExecute>();
        items->ClearItems();
        auto dialog = openWithPanel(kind);
        dialog->show();
        dialog->btnAdvanced->click();
        for (QComboBox *list : dialog->AdvancedPanel()->findChildren<QComboBox *>())
            EXPECT_EQ(list->currentIndex(), 0) << kind << " " << list->objectName().toStdString();
        const TFlags before = settingsFlags();
        EXPECT_EQ(operation->GetFlags().FlagWord(), before.FlagWord()) << kind;
        EXPECT_EQ(operation->GetFlags().CheckOutMode, 0) << kind;
    }
}

TEST_F(AdvancedPanel, advancedFoldsThePanelOutBelowTheListAndMakesTheDialogTaller)
{
    auto dialog = openWithPanel("Get");
    dialog->show();
    QApplication::processEvents();
    const int height = dialog->height();
    EXPECT_TRUE(dialog->btnAdvanced->isVisible());
    EXPECT_FALSE(dialog->gboxAdvanced->isVisible());

    dialog->btnAdvanced->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->gboxAdvanced->isVisible());
    EXPECT_TRUE(dialog->AdvancedPanel()->isVisible());
    EXPECT_FALSE(dialog->btnAdvanced->isEnabled());
    EXPECT_EQ(dialog->height(), height + dialog->gboxAdvanced->height());
    EXPECT_GE(dialog->gboxAdvanced->height(), dialog->AdvancedPanel()->height());
}

TEST_F(AdvancedPanel, aDialogWithoutPanelHidesAdvanced)
{
    auto dialog = TQGTFormFactory::_Instance().CreateFileListCheckIn(project.get());
    dialog->show();
    EXPECT_FALSE(dialog->btnAdvanced->isVisible());
}

TEST_F(AdvancedPanel, closingWithThePanelOpenStoresTheHeightWithoutIt)
{
    int closedHeight = 0;
    {
        auto dialog = openWithPanel("Checkout");
        dialog->show();
        QApplication::processEvents();
        closedHeight = dialog->height();
        dialog->btnAdvanced->click();
        QApplication::processEvents();
        ASSERT_GT(dialog->height(), closedHeight);
    }
    auto registry = QGTRegFactory().CreateRegistry(QStringLiteral("Window"));
    registry->SetSubKey(QStringLiteral("TFrmFileListComment"));
    EXPECT_EQ(registry->ReadInteger(QStringLiteral("Height"), -1), closedHeight);

    auto again = openWithPanel("Checkout");
    EXPECT_EQ(again->height(), closedHeight);
    again->show();
    again->btnAdvanced->click();
    EXPECT_EQ(again->height(), closedHeight + again->gboxAdvanced->height())
        << "the panel folds out to the same height again";
}

TEST_F(AdvancedPanel, keepCheckedOutWritesKeepOrReleaseOnEveryClick)
{
    auto dialog = TQGTFormFactory::_Instance().CreateFileListCheckIn(project.get());
    dialog->Init(items.get(), operation.get());
    auto *box = dialog->findChild<QCheckBox *>("chkbKeepCheckedOut");
    dialog->show();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(operation->GetFlags().KeepCheckedOut, 0);
    box->click();
    EXPECT_EQ(operation->GetFlags().KeepCheckedOut, 0x20000);
    box->click();
    EXPECT_EQ(operation->GetFlags().KeepCheckedOut, 0x10000);
}

TEST_F(AdvancedPanel, addTicksKeepCheckedOutWhenShownSoAddedFilesStayCheckedOut)
{
    auto dialog = TQGTFormFactory::_Instance().CreateFileListAdd(project.get());
    dialog->Init(items.get(), operation.get());
    auto *box = dialog->findChild<QCheckBox *>("chkbKeepCheckedOut");
    EXPECT_FALSE(box->isChecked());
    dialog->show();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(operation->GetFlags().KeepCheckedOut, 0x20000);

    box->click();
    dialog->hide();
    dialog->show();
    EXPECT_FALSE(box->isChecked()) << "showing again keeps the user's choice";
    EXPECT_EQ(operation->GetFlags().KeepCheckedOut, 0x10000);
}

} // namespace
