// The synchronize dialog on a real database: each row's status and action
// from its item, the empty list's message, the keep-checked-out flag, the
// ticking, the runs and the stored column widths.
#include "dialogs/uFrmSynchronize.h"

#include "FileListTestSupport.h"
#include "dialogs/QGTHListBox.h"
#include "dialogs/uQGTFormFactory.h"
#include "vcl/Ui.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace qgt::filelist::test;

class SynchronizeDialog : public FileListTest {
protected:
    TQGTFormPtr<TFrmFileList> open()
    {
        auto dialog = TQGTFormFactory::_Instance().CreateSynchronize();
        dialog->Init(items.get(), operation.get());
        return dialog;
    }
    static TFrmSynchronize &sync(TQGTFormPtr<TFrmFileList> &dialog) { return static_cast<TFrmSynchronize &>(*dialog); }
    static QStringList rows(TQGTFormPtr<TFrmFileList> &dialog)
    {
        return sync(dialog).vlbFileList->QGTListBox()->RowTexts();
    }

    qgt::test::RecordingResponder ui;
};

TEST_F(SynchronizeDialog, EachRowShowsTheItemsNameStatusAndAction)
{
    db->LookUpItem("$/Proj/Main.pas")->CheckOutFile(QString(), path("p/Main.pas"), VSSFLAG_REPREPLACE);
    writeFile("p/Main.pas", "changed and checked out");
    writeFile("p/Unit1.pas", "changed, not checked out");
    QFile::remove(path("p/Readme.txt"));
    writeFile("p/New.pas", "not in SourceSafe");
    listFiles({"Main.pas", "Unit1.pas", "Readme.txt", "New.pas"});
    auto dialog = open();
    EXPECT_EQ(rows(dialog),
              (QStringList{"$/Proj/Main.pas\tDifferent\tCheck In and keep", "$/Proj/Unit1.pas\tDifferent\tGet Latest",
                           "$/Proj/Readme.txt\tNot on local disk\tGet Latest",
                           "$/Proj/New.pas\tNot In Source Control\tAdd"}));
    EXPECT_EQ(dialog->windowTitle(), "Synchronize");
    EXPECT_FALSE(dialog->findChild<QPushButton *>("btnOther")) << "no Other.. button";
}

TEST_F(SynchronizeDialog, AnEmptyListOnlySaysTheProjectIsSynchronized)
{
    auto dialog = TQGTFormFactory::_Instance().CreateSynchronize();
    EXPECT_FALSE(dialog->ConfirmEmpty());
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, "Project is already synchronized");
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONINFORMATION);
}

TEST_F(SynchronizeDialog, FilesCheckedInByTheRunStayCheckedOutAndThePreselectionIsIgnored)
{
    listFiles({"Unit1.pas", "Unit1.dfm", "Main.pas"});
    auto dialog = open();
    EXPECT_EQ(operation->GetFlags().KeepCheckedOut, 0x20000);
    dialog->CheckItems(items.get());
    EXPECT_EQ(dialog->CheckedCount(), 0);
    EXPECT_FALSE(dialog->btnOKToAll->isEnabled());
    EXPECT_FALSE(dialog->btnOK->isEnabled());
}

TEST_F(SynchronizeDialog, TickingARowTicksItsCompanionsAndOkRunsTheTickedFiles)
{
    listFiles({"Unit1.pas", "Main.pas", "Unit1.dfm"});
    auto dialog = open();
    dialog->CheckWithCompanions(0, true);
    EXPECT_EQ(dialog->CheckedCount(), 2) << "Unit1.pas brings Unit1.dfm";
    EXPECT_TRUE(dialog->btnOKToAll->isEnabled());
    EXPECT_EQ(dialog->btnSelectAll->text(), TFrmFileList::SelectAllCaption());
    dialog->btnOKToAllClick();
    EXPECT_EQ(operation->executedFiles, (QStringList{"Unit1.pas", "Unit1.dfm"}));
    EXPECT_EQ(operation->executedComment, QString());
    ASSERT_NE(operation->executedFlags, nullptr);
    EXPECT_EQ(operation->executedFlags->KeepCheckedOut, 0x20000);
}

TEST_F(SynchronizeDialog, ApplyRunsRowByRowAndUpdatesTheButtons)
{
    listFiles({"Unit1.pas", "Main.pas"});
    auto dialog = open();
    dialog->CheckAll(true);
    dialog->UpdateStatus();
    EXPECT_EQ(dialog->btnSelectAll->text(), TFrmFileList::ClearAllCaption());
    dialog->btnOKClick();
    EXPECT_EQ(operation->ranFiles(), (QStringList{"Unit1.pas", "Main.pas"}));
    EXPECT_EQ(dialog->CheckedCount(), 0);
    EXPECT_FALSE(dialog->btnOKToAll->isEnabled()) << "nothing ticked after the walk";
    EXPECT_EQ(dialog->btnCancel->text(), "&Close");
}

TEST_F(SynchronizeDialog, ColumnWidthsChangedByTheUserAreRestoredNextTime)
{
    {
        auto dialog = TQGTFormFactory::_Instance().CreateSynchronize();
        EXPECT_EQ(sync(dialog).vlbFileList->SectionWidth(1), 200);
        EXPECT_EQ(sync(dialog).vlbFileList->SectionWidth(2), 120);
        sync(dialog).vlbFileList->setSectionWidth(1, 260);
        sync(dialog).vlbFileList->setSectionWidth(2, 90);
    }
    auto again = TQGTFormFactory::_Instance().CreateSynchronize();
    EXPECT_EQ(sync(again).vlbFileList->SectionWidth(1), 260);
    EXPECT_EQ(sync(again).vlbFileList->SectionWidth(2), 90);
}

} // namespace
