#include "dialogs/uFrmFileList.h"

#include "FileListTestSupport.h"
#include "dialogs/uFrmCheckIn.h"
#include "dialogs/uFrmFileListAdd.h"
#include "dialogs/uFrmFileListComment.h"
#include "dialogs/uFrmFileListNoComment.h"
#include "dialogs/uFrmOtherFiles.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uRegProject.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace qgt::filelist::test;
using qgt::vcl::MB_ICONQUESTION;
using qgt::vcl::MB_ICONSTOP;
using qgt::vcl::MB_YESNO;
using qgt::vcl::mrNo;
using qgt::vcl::mrYes;

class FileListDialog : public FileListTest {
protected:
    // A Check Out dialog over the listed files, initialised, nothing ticked.
    TQGTFormPtr<TFrmFileList> openComment()
    {
        auto dialog = TQGTFormFactory::_Instance().CreateFileListComment(project.get());
        dialog->Init(items.get(), operation.get());
        return dialog;
    }
    TQGTFormPtr<TFrmFileList> openNoComment()
    {
        auto dialog = TQGTFormFactory::_Instance().CreateFileListNoComment(project.get());
        dialog->Init(items.get(), operation.get());
        return dialog;
    }
    // Clicks the check box of `row` as the user does.
    static void clickCheckBox(TFrmFileList &dialog, int row)
    {
        TQGTListBox &list = listOf(dialog);
        const QRect rect = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
    }
    static QString status(TFrmFileList &dialog) { return dialog.sbarStatus->simpleText(); }

    qgt::test::RecordingResponder ui;
};

TEST_F(FileListDialog, rowsShowPathsRelativeToTheProjectAndTheFullPathOutsideIt)
{
    listFiles({"Unit1.pas", "Main.pas"});
    listItem("$/Other/Far.pas");
    auto dialog = openNoComment();
    EXPECT_EQ(rowTexts(*dialog), QStringList({"Unit1.pas", "Main.pas", "$/Other/Far.pas"}));
}

TEST_F(FileListDialog, aFileDifferentFromItsStoredVersionIsMarkedForBoldDrawing)
{
    writeFile("p/Main.pas", "changed locally");
    listFiles({"Unit1.pas", "Main.pas"});
    auto dialog = openNoComment();
    EXPECT_EQ(listOf(*dialog).ItemData(0), 0u);
    EXPECT_EQ(listOf(*dialog).ItemData(1), TFrmFileListBox::kDifferentRow);
}

TEST_F(FileListDialog, nothingTickedDisablesOkAndApplyAndTheStatusReadsZeroSelectedFiles)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt"});
    auto dialog = openComment();
    EXPECT_EQ(status(*dialog), "0 Selected Files");
    EXPECT_FALSE(dialog->btnOKToAll->isEnabled());
    EXPECT_FALSE(dialog->btnOK->isEnabled());

    clickCheckBox(*dialog, 2);
    EXPECT_EQ(status(*dialog), "1 Selected Files");
    EXPECT_TRUE(dialog->btnOKToAll->isEnabled());
    EXPECT_TRUE(dialog->btnOK->isEnabled());
}

TEST_F(FileListDialog, selectAllTicksEveryRowAndClearAllUnticksThem)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt"});
    auto dialog = openComment();
    EXPECT_EQ(dialog->btnSelectAll->text(), "Select &All");

    dialog->btnSelectAll->click();
    EXPECT_EQ(checkedRows(*dialog).size(), 3);
    EXPECT_EQ(dialog->btnSelectAll->text(), "Clear &All");
    EXPECT_EQ(dialog->popupSelectAll->text(), "Clear &All");
    EXPECT_EQ(status(*dialog), "3 Selected Files");

    dialog->popupSelectAll->trigger();
    EXPECT_TRUE(checkedRows(*dialog).isEmpty());
    EXPECT_EQ(dialog->btnSelectAll->text(), "Select &All");
    EXPECT_EQ(dialog->popupSelectAll->text(), "Select &All");
    EXPECT_EQ(status(*dialog), "0 Selected Files");
}

TEST_F(FileListDialog, anOpenerTickingAllRowsLeavesTheButtonReadingClearAll)
{
    listFiles({"Unit1.pas", "Main.pas"});
    auto dialog = openComment();
    dialog->CheckAll(true);
    dialog->show();
    EXPECT_EQ(dialog->btnSelectAll->text(), "Clear &All");
    EXPECT_EQ(status(*dialog), "2 Selected Files");
    EXPECT_TRUE(dialog->btnOKToAll->isEnabled());
}

TEST_F(FileListDialog, invertSelectionFlipsEnabledRowsAndLeavesGreyedRowsAlone)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt"});
    auto dialog = openComment();
    TQGTListBox &list = listOf(*dialog);
    list.setChecked(0, true);
    list.setItemEnabled(2, false); // a row an earlier A&pply processed
    dialog->popupInvertSelection->trigger();
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Main.pas"}));
    EXPECT_EQ(status(*dialog), "1 Selected Files");
}

TEST_F(FileListDialog, tickingAUnitTicksItsFormAndUntickingItUnticksBoth)
{
    listFiles({"Unit1.pas", "Main.pas", "Unit1.dfm", "Readme.txt"});
    auto dialog = openComment();
    clickCheckBox(*dialog, rowOf(*dialog, "Unit1.pas"));
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Unit1.pas", "Unit1.dfm"}));
    EXPECT_EQ(status(*dialog), "2 Selected Files");

    clickCheckBox(*dialog, rowOf(*dialog, "Unit1.pas"));
    EXPECT_TRUE(checkedRows(*dialog).isEmpty());
}

TEST_F(FileListDialog, withAssociationsSwitchedOffOnlyTheClickedRowIsTicked)
{
    QGTRegFactory().CreateAssocSettings()->WriteDisableAssoc(true);
    listFiles({"Unit1.pas", "Unit1.dfm"});
    auto dialog = openComment();
    clickCheckBox(*dialog, 0);
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Unit1.pas"}));
}

TEST_F(FileListDialog, tickingAFormFileLeavesItsUnitAlone)
{
    listFiles({"Unit1.pas", "Unit1.dfm"});
    auto dialog = openComment();
    clickCheckBox(*dialog, 1);
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Unit1.dfm"}));
}

TEST_F(FileListDialog, clickingAGreyedRowLeavesItsCompanionsAsTheyAre)
{
    listFiles({"Unit1.pas", "Unit1.dfm"});
    auto dialog = openComment();
    TQGTListBox &list = listOf(*dialog);
    list.setChecked(1, true);
    list.setItemEnabled(0, false);
    clickCheckBox(*dialog, 0);
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Unit1.dfm"}));
}

TEST_F(FileListDialog, checkItemsTicksTheGivenFilesWithCompanionsAndMakesTheFirstCurrent)
{
    listFiles({"Readme.txt", "Main.pas", "Unit1.pas", "Unit1.dfm"});
    auto dialog = openComment();
    auto wanted = QGTFactory().CreateItems();
    auto unit = QGTFactory().CreateItemByName(path("p/Unit1.pas"), project.get());
    wanted->AddItemCopy(unit.get());
    dialog->CheckItems(wanted.get());
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Unit1.pas", "Unit1.dfm"}));
    EXPECT_EQ(listOf(*dialog).currentRow(), 2);
    EXPECT_EQ(status(*dialog), "2 Selected Files");
}

TEST_F(FileListDialog, applyRunsTickedRowsInOrderThenGreysThemAndOffersClose)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt"});
    auto dialog = openComment();
    auto *memo = dialog->findChild<QPlainTextEdit *>("memoComment");
    memo->setPlainText("fix the build");
    listOf(*dialog).setChecked(0, true);
    listOf(*dialog).setChecked(2, true);
    dialog->show();

    dialog->btnOK->click();

    ASSERT_EQ(operation->ranOne.size(), 2u);
    EXPECT_EQ(operation->ranFiles(), QStringList({"Unit1.pas", "Readme.txt"}));
    EXPECT_EQ(operation->ranOne[0].index, 0);
    EXPECT_EQ(operation->ranOne[1].index, 2);
    EXPECT_EQ(operation->ranOne[0].comment, "fix the build");
    EXPECT_EQ(operation->beforeRunCalls, 1);
    EXPECT_EQ(operation->Files, items.get());
    for (int row : {0, 2}) {
        EXPECT_FALSE(listOf(*dialog).Checked(row)) << row;
        EXPECT_FALSE(listOf(*dialog).ItemEnabled(row)) << row;
    }
    EXPECT_TRUE(listOf(*dialog).ItemEnabled(1));
    EXPECT_EQ(dialog->btnCancel->text(), "&Close");
    EXPECT_EQ(status(*dialog), "0 Selected Files");
    EXPECT_FALSE(dialog->btnOKToAll->isEnabled());
    EXPECT_EQ(ui.requests().size(), 0u);
}

TEST_F(FileListDialog, applyAnsweredNoAfterAFailureStopsAndLeavesLaterRowsTicked)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt"});
    operation->failOn = {"Main.pas"};
    auto dialog = openNoComment();
    dialog->CheckAll(true);
    dialog->show();
    ui.answer(mrNo);

    dialog->btnOK->click();

    EXPECT_EQ(operation->ranFiles(), QStringList({"Unit1.pas", "Main.pas"}));
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text,
              path("p/Main.pas") + "\rFile Main.pas is locked\rContinue operation on other files?");
    EXPECT_EQ(ui.requests()[0].flags, MB_YESNO | MB_ICONSTOP);
    EXPECT_EQ(ui.requests()[0].caption, "Quillgate");
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Main.pas", "Readme.txt"}))
        << "the failed row and the rows after it are still to do";
    EXPECT_FALSE(listOf(*dialog).ItemEnabled(0));
    EXPECT_TRUE(listOf(*dialog).ItemEnabled(1));
    EXPECT_TRUE(listOf(*dialog).ItemEnabled(2));
}

TEST_F(FileListDialog, applyAnsweredYesAfterAFailureGoesOnWithTheNextRows)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt"});
    operation->failOn = {"Unit1.pas"};
    auto dialog = openNoComment();
    dialog->CheckAll(true);
    dialog->show();
    ui.answer(mrYes);

    dialog->btnOK->click();

    EXPECT_EQ(operation->ranFiles(), QStringList({"Unit1.pas", "Main.pas", "Readme.txt"}));
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Unit1.pas"}));
    EXPECT_EQ(ui.unexpectedCount(), 0);
    EXPECT_TRUE(operation->hourglassWhileRunning);
    EXPECT_FALSE(qgt::vcl::HourglassGuard::active()) << "the cursor is back after the failure";
}

TEST_F(FileListDialog, applyScrollsARowOutOfSightToTheTopBeforeRunningIt)
{
    QStringList names;
    for (int i = 0; i < 60; ++i)
        names << QString("File%1.txt").arg(i, 2, 10, QChar('0'));
    listFiles(names);
    auto dialog = openNoComment();
    dialog->resize(440, 300);
    dialog->show();
    QApplication::processEvents();
    TQGTListBox &list = listOf(*dialog);
    ASSERT_EQ(list.TopIndex(), 0);
    list.setChecked(5, true);
    list.setChecked(40, true);
    dialog->UpdateStatus();

    dialog->btnOK->click();

    EXPECT_EQ(operation->ranFiles(), QStringList({"File05.txt", "File40.txt"}));
    EXPECT_EQ(list.TopIndex(), 40);
    EXPECT_EQ(list.currentRow(), 40);
}

TEST_F(FileListDialog, okAfterApplyRunsOnlyTheRowsStillTicked)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt", "Main.dfm"});
    auto dialog = openComment();
    listOf(*dialog).setChecked(1, true);
    dialog->show();
    dialog->btnOK->click();
    clickCheckBox(*dialog, 0);
    clickCheckBox(*dialog, 3);

    dialog->btnOKToAll->click();

    EXPECT_EQ(operation->executeCalls, 1);
    EXPECT_EQ(operation->executedFiles, QStringList({"Unit1.pas", "Main.dfm"}));
    EXPECT_EQ(operation->Files, items.get());
    EXPECT_EQ(dialog->result(), qgt::vcl::mrOk);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FileListDialog, okRunsTheTickedFilesWithTheCommentAndTheOperationsFlags)
{
    listFiles({"Unit1.pas", "Main.pas", "Readme.txt"});
    auto dialog = openComment();
    dialog->findChild<QPlainTextEdit *>("memoComment")->setPlainText("release");
    listOf(*dialog).setChecked(2, true);
    dialog->show();

    dialog->btnOKToAll->click();

    EXPECT_EQ(operation->executedFiles, QStringList({"Readme.txt"}));
    EXPECT_EQ(operation->executedComment, "release");
    EXPECT_EQ(operation->executedFlags, &operation->GetFlags());
    EXPECT_TRUE(operation->ranOne.empty());
}

TEST_F(FileListDialog, theDialogWithoutCommentRunsWithAnEmptyComment)
{
    listFiles({"Unit1.pas"});
    auto dialog = openNoComment();
    dialog->CheckAll(true);
    dialog->show();
    dialog->btnOK->click();
    ASSERT_EQ(operation->ranOne.size(), 1u);
    EXPECT_EQ(operation->ranOne[0].comment, "");
}

TEST_F(FileListDialog, theOpenersWholeWalkThroughTheUiSeamRunsWhatTheUserTicked)
{
    listFiles({"Unit1.pas", "Unit1.dfm", "Main.pas"});
    auto dialog = openComment();
    ui.answerWith([this](const qgt::vcl::UiRequest &request) {
        auto *shown = qobject_cast<TFrmFileList *>(request.dialog);
        EXPECT_NE(shown, nullptr);
        shown->show();
        clickCheckBox(*shown, 0); // Unit1.pas, and with it Unit1.dfm
        shown->btnOKToAll->click();
        return qgt::vcl::UiAnswer{qgt::vcl::UiAnswer::kUseDialogResult, {}, {}};
    });
    EXPECT_EQ(dialog->ShowModal(), qgt::vcl::mrOk);
    EXPECT_EQ(operation->executedFiles, QStringList({"Unit1.pas", "Unit1.dfm"}));
}

struct EmptyCase {
    const char *dialog;
    int answer; // to the question, if one comes
    bool asks;
    bool opens;
};

class EmptyFileList : public FileListDialog, public ::testing::WithParamInterface<EmptyCase> {
protected:
    TQGTFormPtr<TFrmFileList> make(const QString &kind)
    {
        auto &factory = TQGTFormFactory::_Instance();
        if (kind == "Add")
            return factory.CreateFileListAdd(project.get());
        if (kind == "CheckIn")
            return factory.CreateFileListCheckIn(project.get());
        if (kind == "Comment")
            return factory.CreateFileListComment(project.get());
        return factory.CreateFileListNoComment(project.get());
    }
};

TEST_P(EmptyFileList, addOpensAnywayAndTheOthersAskFirst)
{
    const EmptyCase c = GetParam();
    auto dialog = make(c.dialog);
    if (c.asks)
        ui.answer(c.answer);
    EXPECT_EQ(dialog->ConfirmEmpty(), c.opens);
    ASSERT_EQ(ui.requests().size(), c.asks ? 1u : 0u);
    for (const auto &request : ui.requests()) {
        EXPECT_EQ(request.text, "No files were found for this operation.\rWould you still like to open the dialog?");
        EXPECT_EQ(request.flags, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_TRUE(operation->ranOne.empty());
    EXPECT_EQ(operation->executeCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EmptyFileList,
                         ::testing::Values(EmptyCase{"Add", 0, false, true}, EmptyCase{"NoComment", mrNo, true, false},
                                           EmptyCase{"NoComment", mrYes, true, true},
                                           EmptyCase{"Comment", mrNo, true, false},
                                           EmptyCase{"CheckIn", mrNo, true, false}));

TEST_F(FileListDialog, anEmptyListShownPutsTheFocusOnOther)
{
    auto dialog = openNoComment();
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->findChild<QPushButton *>("btnOther")->hasFocus());
}

TEST_F(FileListDialog, aRowTooWideForTheListShowsItsWholeTextInARowHint)
{
    listFiles({"Unit1.pas"});
    listItem("$/Other/Far.pas");
    auto dialog = openNoComment();
    dialog->show();
    TQGTListBox &list = listOf(*dialog);
    auto *box = static_cast<TFrmFileListBox *>(dialog.get());

    struct Case {
        int row;
        int listWidth;
        bool shows;
    };
    const int wide = list.fontMetrics().horizontalAdvance("$/Other/Far.pas");
    for (const Case &c : {Case{1, wide + 10, true}, Case{1, wide + 40, false}}) {
        list.setFixedWidth(c.listWidth);
        QApplication::processEvents();
        const QRect rowRect = list.ItemRect(c.row);
        qgt::vcl::HintInfo info;
        info.hintControl = &list;
        info.cursorPos = rowRect.center();
        info.hideTimeout = 2500;
        QString text = "List of files";
        bool canShow = true;
        EXPECT_TRUE(box->DoShowHint(text, canShow, info));
        EXPECT_EQ(text, "$/Other/Far.pas");
        EXPECT_EQ(canShow, c.shows) << c.listWidth;
        EXPECT_EQ(info.hintWindowClass, "TQGTHintWindow");
        EXPECT_EQ(info.cursorRect, rowRect);
        EXPECT_EQ(info.hintPos, list.mapToGlobal(rowRect.topLeft()) + QPoint(20, -2));
        EXPECT_EQ(info.reshowTimeout, 2500);
    }
}

TEST_F(FileListDialog, otherControlsKeepTheBalloonHintOfEveryForm)
{
    auto dialog = openNoComment();
    qgt::vcl::HintInfo info;
    info.hintControl = dialog->btnOK;
    QString text = dialog->btnOK->toolTip();
    bool canShow = true;
    EXPECT_TRUE(dialog->DoShowHint(text, canShow, info));
    EXPECT_EQ(info.hintWindowClass, "TQGTHelpHintWindow");
    EXPECT_EQ(dialog->sbarStatus->simpleText(), "Perform the operation and leave the window open");
}

TEST_F(FileListDialog, otherFilesAreListedTickedWithCompanionsAndOnlyOnce)
{
    listFiles({"Main.pas"});
    auto dialog = openNoComment();
    auto *box = static_cast<TFrmFileListBox *>(dialog.get());
    auto form = QGTFactory().CreateItemByNameAndItem("$/Proj/Unit1.dfm", project->ProjectDatabase);
    auto unit = QGTFactory().CreateItemByNameAndItem("$/Proj/Unit1.pas", project->ProjectDatabase);
    box->AddOtherFile(form.get(), false);
    box->AddOtherFile(unit.get(), false);
    box->AddOtherFile(unit.get(), false);
    EXPECT_EQ(rowTexts(*dialog), QStringList({"Main.pas", "Unit1.dfm", "Unit1.pas"}));
    EXPECT_EQ(items->ItemCount(), 3);
    EXPECT_EQ(checkedRows(*dialog), QStringList({"Unit1.dfm", "Unit1.pas"}));
    EXPECT_EQ(status(*dialog), "2 Selected Files");
}

TEST_F(FileListDialog, anOtherFileToAddAlwaysIsRememberedInTheProjectsBindingFile)
{
    auto dialog = openNoComment();
    auto far = QGTFactory().CreateItemByNameAndItem("$/Other/Far.pas", project->ProjectDatabase);
    static_cast<TFrmFileListBox *>(dialog.get())->AddOtherFile(far.get(), true);
    EXPECT_EQ(project->Settings->ReadExtraFiles(), QStringList({"$/Other/Far.pas"}));
    EXPECT_EQ(rowTexts(*dialog), QStringList({"$/Other/Far.pas"}));
}

TEST_F(FileListDialog, otherShowsOneBrowserOfTheProjectsDatabaseWhoseFilesAreListed)
{
    listFiles({"Main.pas"});
    auto dialog = openNoComment();
    auto *box = static_cast<TFrmFileListBox *>(dialog.get());
    box->btnOther->click();
    TFrmOtherFiles *browser = box->OtherFiles();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    ASSERT_TRUE(bool(browser->OnAddFile()));

    auto unit = QGTFactory().CreateItemByNameAndItem("$/Proj/Unit1.pas", project->ProjectDatabase);
    browser->OnAddFile()(unit.get(), false);
    EXPECT_EQ(rowTexts(*dialog), QStringList({"Main.pas", "Unit1.pas"}));

    browser->hide();
    box->btnOther->click();
    EXPECT_EQ(box->OtherFiles(), browser) << "the same window comes back";
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(FileListDialog, otherWithoutADatabaseSaysSoAndOpensNothing)
{
    auto dialog = TQGTFormFactory::_Instance().CreateFileListNoComment(nullptr);
    dialog->Init(items.get(), operation.get());
    auto *box = static_cast<TFrmFileListBox *>(dialog.get());
    ui.answer(qgt::vcl::mrOk);
    box->btnOther->click();
    EXPECT_EQ(box->OtherFiles(), nullptr);
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_EQ(ui.messageTexts()[0], "There is no SourceSafe database to choose other files from.");
}

TEST_F(FileListDialog, theCreatorsMakeTheDialogsOfEachOperation)
{
    auto &factory = TQGTFormFactory::_Instance();
    EXPECT_NE(qobject_cast<TFrmFileListComment *>(factory.CreateFileListComment(nullptr).get()), nullptr);
    EXPECT_NE(qobject_cast<TFrmFileListNoComment *>(factory.CreateFileListNoComment(nullptr).get()), nullptr);
    auto checkIn = factory.CreateFileListCheckIn(project.get());
    EXPECT_NE(qobject_cast<TFrmFileListCheckin *>(checkIn.get()), nullptr);
    EXPECT_EQ(checkIn->windowTitle(), "Check In");
    EXPECT_EQ(checkIn->Project(), project.get());
    auto add = factory.CreateFileListAdd(nullptr);
    EXPECT_NE(qobject_cast<TFrmFileListAdd *>(add.get()), nullptr);
    EXPECT_EQ(add->windowTitle(), "Add files to source control");
}

} // namespace
