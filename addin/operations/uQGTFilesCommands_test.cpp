// The file commands: which rows their dialogs tick, the reset of the
// preselection, the empty-list question, and running without a dialog.
#include "BuilderTestSupport.h"
#include "dialogs/uFrmFileList.h"
#include "ide/uQGTCommandsFactory.h"
#include "operations/uQGTFilesCommands.h"

#include <QFile>

namespace qgt::builders::test {
namespace {

using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

// Uses commands from the commands factory, set to the fixture's project and to a current file
// p/a.pas that is in SourceSafe.
class FilesCommandsTest : public BuilderTest {
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        commands = QGTCommandsFactory().CreateFilesCommands();
        commands->SetProject(project.get());
        current = QGTFactory().CreateItemByName(path("p/a.pas"), project.get());
        ASSERT_TRUE(current->IsInSourceSafe());
        commands->SetCurrentItem(current.get());
    }

    // Answers the next file-list dialog with Cancel, noting its caption and
    // how many of its rows were ticked.
    void noteNextDialog()
    {
        ui.answerWith([this](const UiRequest &request) {
            auto *dialog = qobject_cast<TFrmFileList *>(request.dialog);
            EXPECT_NE(dialog, nullptr) << "a file-list dialog";
            if (dialog) {
                captions << dialog->windowTitle();
                ticked << dialog->CheckedCount();
                rows << dialog->Items()->ItemCount();
            }
            // Cancel closes each noted dialog without running the operation.
            return UiAnswer{qgt::vcl::mrCancel, {}, {}};
        });
    }

    std::unique_ptr<TQGTFilesCommands> commands;
    std::unique_ptr<TQGTItem> current;
    QStringList captions;
    QList<int> ticked;
    QList<int> rows;
};

TEST_F(FilesCommandsTest, AfterACommandWithEveryRowTickedTheNextTicksOnlyTheCurrentFile)
{
    // The first dialog ticks all 4 rows; the command then resets to mode 1, so the second dialog
    // ticks only a.pas.
    commands->SetSelectionMode(TQGTFilesCommands::smAll);
    noteNextDialog();
    commands->GetAllFiles(true);
    EXPECT_EQ(commands->GetSelectionMode(), TQGTFilesCommands::smCurrentItem) << "reset after the command";
    EXPECT_EQ(commands->GetSelection()->ItemCount(), 0);
    noteNextDialog();
    commands->GetAllFiles(true);
    EXPECT_EQ(captions, (QStringList{"Get Latest Version", "Get Latest Version"}));
    EXPECT_EQ(rows, (QList<int>{4, 4})) << "the bound project's tree: a, b, Sub/c, Sub/Deep/d";
    EXPECT_EQ(ticked, (QList<int>{4, 1}));
}

TEST_F(FilesCommandsTest, ASelectionTicksItsItemsAndTheDialogDefaultTicksNone)
{
    auto chosen = QGTFactory().CreateItems();
    // Two items made from SourceSafe paths become the selection, and the check-out dialog ticks
    // those 2 rows.
    chosen->TakeItem(QGTFactory().CreateItemByNameAndItem("$/Proj/b.pas", db));
    chosen->TakeItem(QGTFactory().CreateItemByNameAndItem("$/Proj/Sub/c.pas", db));
    commands->SetSelection(chosen.get());
    EXPECT_EQ(commands->GetSelectionMode(), TQGTFilesCommands::smSelection);
    noteNextDialog();
    commands->CheckOutAllFiles(true);
    // Set after the check-out, which reset the mode to 1; mode 0 keeps the dialog's default, which
    // ticks no row.
    commands->SetSelectionMode(TQGTFilesCommands::smDialogDefault);
    noteNextDialog();
    commands->GetAllFiles(true);
    EXPECT_EQ(captions, (QStringList{"Check Out", "Get Latest Version"}));
    EXPECT_EQ(ticked, (QList<int>{2, 0}));
}

TEST_F(FilesCommandsTest, AnEmptyListAsksFirstAndNoShowsNoDialog)
{
    // Nothing is checked out, so check-in finds nothing.
    ui.answer(qgt::vcl::mrNo);
    // With nothing checked out the list is empty, so the only UI request is the confirmation box,
    // and answering No shows no dialog.
    commands->CheckInCurrentFile(true);
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].kind, UiRequest::MessageBox);
    EXPECT_EQ(ui.requests()[0].text,
              "No files were found for this operation.\rWould you still like to open the dialog?");
}

TEST_F(FilesCommandsTest, WithoutTheDialogTheOperationRunsAtOnce)
{
    // Without the dialog, Get runs at once and writes SourceSafe's content into the local file.
    commands->GetCurrentFile(false);
    QFile local(path("p/a.pas"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly)) << "the current file was fetched";
    EXPECT_EQ(local.readAll(), QByteArray("unit a;"));
    for (const auto &request : ui.requests())
        EXPECT_NE(request.kind, UiRequest::ShowModal) << "no file-list dialog, no failure log";
}

TEST(FilesCommands, TypeLibrariesAndProjectGroupsAreSpecialFiles)
{
    const struct {
        const char *name;
        bool special;
    } cases[] = {
        {"/w/Project1.tlb", true}, {"/w/ALL.BPG", true},  {"/w/Project1_TLB.pas", true},
        {"/w/Unit1.pas", false},   {"/w/tlb.pas", false}, {"/w/Project1.dpr", false},
    };
    // Upper case still counts; "tlb.pas" lacks the underscore, and ".dpr" is not a special suffix.
    for (const auto &c : cases)
        EXPECT_EQ(TQGTFilesCommands::IsSpecialFile(QString::fromLatin1(c.name)), c.special) << c.name;
}

} // namespace
} // namespace qgt::builders::test
