#include "dialogs/uFrmFileListAdd.h"

#include "FileListTestSupport.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uQGTFormFactory.h"
#include "vcl/StatusBar.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace qgt::filelist::test;

class AddDialog : public FileListTest {
protected:
    TQGTFormPtr<TFrmFileList> openAdd(TQGTProject *forProject)
    {
        auto dialog = TQGTFormFactory::_Instance().CreateFileListAdd(forProject);
        dialog->Init(items.get(), operation.get());
        return dialog;
    }
    qgt::test::RecordingResponder ui;
};

TEST_F(AddDialog, rowsShowLocalPathsRelativeToTheProjectFolder)
{
    writeFile("p/New.pas");
    writeFile("p/sub/Deep.pas");
    writeFile("elsewhere/Out.pas");
    for (const char *file : {"p/New.pas", "p/sub/Deep.pas", "elsewhere/Out.pas"})
        items->AddItemCopy(QGTFactory().CreateItemByName(path(file), project.get()).get());
    auto dialog = openAdd(project.get());
    EXPECT_EQ(rowTexts(*dialog), QStringList({"New.pas", QDir::toNativeSeparators("sub/Deep.pas"),
                                              QDir::toNativeSeparators("../elsewhere/Out.pas")}));
}

TEST_F(AddDialog, withoutAProjectRowsShowFullLocalPaths)
{
    writeFile("loose/New.pas");
    items->AddItemCopy(QGTFactory().CreateItemByName(path("loose/New.pas"), nullptr).get());
    auto dialog = openAdd(nullptr);
    EXPECT_EQ(rowTexts(*dialog), QStringList({QDir::toNativeSeparators(path("loose/New.pas"))}));
}

TEST_F(AddDialog, otherListsTheChosenLocalFilesTheOperationAcceptsTickedWithCompanions)
{
    writeFile("p/New.pas");
    writeFile("p/New.dfm");
    writeFile("p/Skip.txt");
    writeFile("p/Listed.pas");
    items->AddItemCopy(QGTFactory().CreateItemByName(path("p/Listed.pas"), project.get()).get());
    operation->refuse = {"Skip.txt"};
    auto dialog = openAdd(project.get());
    ui.answerFiles({path("p/New.dfm"), path("p/Skip.txt"), path("p/New.pas"), path("p/Listed.pas")});

    dialog->findChild<QPushButton *>("btnOther")->click();

    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].kind, qgt::vcl::UiRequest::OpenFiles);
    EXPECT_EQ(ui.requests()[0].flags, 1) << "several files at once";
    EXPECT_EQ(rowTexts(*dialog), QStringList({"Listed.pas", "New.dfm", "New.pas"}));
    EXPECT_EQ(checkedRows(*dialog), QStringList({"New.dfm", "New.pas"}));
    EXPECT_EQ(items->ItemCount(), 3);
    EXPECT_EQ(dialog->sbarStatus->simpleText(), "2 Selected Files");
}

TEST_F(AddDialog, otherCancelledListsNothing)
{
    auto dialog = openAdd(project.get());
    ui.answerFiles({});
    dialog->findChild<QPushButton *>("btnOther")->click();
    EXPECT_EQ(items->ItemCount(), 0);
    EXPECT_EQ(listOf(*dialog).count(), 0);
}

TEST_F(AddDialog, aLooseFileChosenTwiceIsListedOnce)
{
    writeFile("loose/New.pas");
    auto dialog = openAdd(nullptr);
    auto *add = static_cast<TFrmFileListAdd *>(dialog.get());
    EXPECT_TRUE(add->AddLocalFile(path("loose/New.pas")));
    EXPECT_FALSE(add->AddLocalFile(path("loose/New.pas")));
    EXPECT_EQ(items->ItemCount(), 1);
    EXPECT_EQ(listOf(*dialog).count(), 1);
}

TEST_F(AddDialog, theAddDialogOpensOnAnEmptyListWithoutAsking)
{
    auto dialog = openAdd(project.get());
    EXPECT_TRUE(dialog->ConfirmEmpty());
    EXPECT_TRUE(ui.requests().empty());
}

} // namespace
