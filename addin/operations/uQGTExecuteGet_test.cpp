#include "operations/uQGTExecuteCheckOut.h"
#include "operations/uQGTExecuteGet.h"

#include "OperationTestSupport.h"
#include "SSAuto.h"

#include <gtest/gtest.h>

namespace {

using qgt::operations::test::OperationTest;
using namespace qgt::vcl;

const int kWritableQuestion = messageDlgFlags(mtWarning, mbYes | mbNo | mbNoToAll | mbYesToAll);
const int kFolderQuestion = messageDlgFlags(mtConfirmation, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);

class GetTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        addFile(db, "$/Proj", "a.pas", "A in SourceSafe");
        addFile(db, "$/Proj", "b.pas", "B in SourceSafe");
        addFile(db, "$/Proj", "c.pas", "C in SourceSafe");
    }
    QString writableQuestion(const QString &relative) const { return path(relative) + " is writeable, replace?"; }
};

TEST_F(GetTest, GetCopiesTheLatestVersionAndReloadsTheFileWithTheWritableStep)
{
    TQGTExecuteGet get;
    auto items = itemsOf({"p/a.pas"});
    run(get, *items);

    EXPECT_EQ(logLines(get), QStringList{path("p/a.pas") + " - OK"});
    EXPECT_EQ(contentOf(path("p/a.pas")), "A in SourceSafe");
    EXPECT_FALSE(isWritable(path("p/a.pas"))) << "the stored option leaves got files read-only";
    EXPECT_EQ(ide.reloaded, (QStringList{path("p/a.pas"), path("p/a.pas")}));
    EXPECT_EQ(ide.reloadedWritable, (QList<bool>{true, false}));
    EXPECT_EQ(get.ReloadList->ItemCount(), 0);
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(GetTest, YesToAllAtTheWritableQuestionCoversTheRunAndANewRunAsksAgain)
{
    for (const char *name : {"p/a.pas", "p/b.pas", "p/c.pas"})
        writeFile(name, "my local edit");
    TQGTExecuteGet get;
    auto items = itemsOf({"p/a.pas", "p/b.pas", "p/c.pas"});
    ui.answer(mrYesToAll);
    run(get, *items);

    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, writableQuestion("p/a.pas"));
    EXPECT_EQ(ui.requests()[0].flags, kWritableQuestion);
    EXPECT_EQ(ui.requests()[0].caption, QGTGlobals().ProductName);
    EXPECT_EQ(contentOf(path("p/a.pas")), "A in SourceSafe");
    EXPECT_EQ(contentOf(path("p/b.pas")), "B in SourceSafe");
    EXPECT_EQ(contentOf(path("p/c.pas")), "C in SourceSafe");

    // The same operation run again asks again.
    for (const char *name : {"p/a.pas", "p/b.pas"})
        writeFile(name, "edited again");
    auto again = itemsOf({"p/a.pas", "p/b.pas"});
    ui.answer(mrNoToAll);
    run(get, *again);
    ASSERT_EQ(ui.requests().size(), 2u) << "the question; failures go to the log";
    EXPECT_EQ(ui.requests()[1].text, writableQuestion("p/a.pas"));
    EXPECT_EQ(logLines(get), (QStringList{path("p/a.pas") + " - Writeable", path("p/b.pas") + " - Writeable"}));
    EXPECT_EQ(contentOf(path("p/a.pas")), "edited again");
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(GetTest, EachAnswerToTheWritableQuestionDecidesAsItSays)
{
    struct Case {
        const char *title;
        std::vector<int> answers; // to the questions, in order
        int questions;
        bool aReplaced, bReplaced;
    };
    const std::vector<Case> cases = {
        {"Yes replaces this file and the next is asked about", {mrYes, mrNo}, 2, true, false},
        {"No keeps this file and the next is asked about", {mrNo, mrYes}, 2, false, true},
        {"No to All keeps every file without asking", {mrNoToAll}, 1, false, false},
        {"Yes to All replaces every file without asking", {mrYesToAll}, 1, true, true},
        {"closing the box keeps the answer given before", {mrYes, mrCancel}, 2, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        writeFile("p/a.pas", "local a");
        writeFile("p/b.pas", "local b");
        qgt::test::RecordingResponder answers;
        for (int answer : c.answers)
            answers.answer(answer);
        TQGTExecuteGet get;
        auto items = itemsOf({"p/a.pas", "p/b.pas"});
        run(get, *items);

        EXPECT_EQ(int(answers.messageTexts().size()), c.questions);
        EXPECT_EQ(contentOf(path("p/a.pas")), c.aReplaced ? "A in SourceSafe" : "local a");
        EXPECT_EQ(contentOf(path("p/b.pas")), c.bReplaced ? "B in SourceSafe" : "local b");
        EXPECT_EQ(answers.unexpectedCount(), 0);
        EXPECT_EQ(answers.pendingAnswers(), 0u);
    }
}

TEST_F(GetTest, GettingIntoAFolderWhoseParentIsMissingAsksForTheParentFirst)
{
    makeProject(db, "$/Proj/Sub");
    makeProject(db, "$/Proj/Sub/Deeper");
    addFile(db, "$/Proj/Sub/Deeper", "x.pas", "X");
    TQGTExecuteGet get;
    auto items = itemsOf({"p/Sub/Deeper/x.pas"});
    ui.answer(mrYes);
    ui.answer(mrYes);
    run(get, *items);

    EXPECT_EQ(ui.messageTexts(), (QStringList{"Folder " + path("p/Sub") + " not found, create?",
                                              "Folder " + path("p/Sub/Deeper") + " not found, create?"}));
    EXPECT_EQ(ui.requests()[0].flags, kFolderQuestion);
    EXPECT_EQ(contentOf(path("p/Sub/Deeper/x.pas")), "X");
    EXPECT_EQ(logLines(get), QStringList{path("p/Sub/Deeper/x.pas") + " - OK"});
}

TEST_F(GetTest, AFolderTheUserDeclinesFailsTheFileWithTheFolderName)
{
    makeProject(db, "$/Proj/Sub");
    addFile(db, "$/Proj/Sub", "x.pas", "X");
    TQGTExecuteGet get;
    auto items = itemsOf({"p/Sub/x.pas", "p/a.pas"});
    ui.answer(mrNo);
    run(get, *items);

    EXPECT_EQ(logLines(get), (QStringList{path("p/Sub/x.pas") + " - " + path("p/Sub") + " does not exist",
                                          path("p/a.pas") + " - OK"}));
    EXPECT_EQ(contentOf(path("p/a.pas")), "A in SourceSafe") << "the run goes on";
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(GetTest, GetAcceptsOnlyFilesInSourceSafe)
{
    TQGTExecuteGet get;
    auto items = itemsOf({"p/a.pas", "p/new.pas"});
    EXPECT_TRUE(get.Accepts(items->ItemAt(0)));
    EXPECT_FALSE(get.Accepts(items->ItemAt(1)));
    EXPECT_FALSE(get.Accepts(nullptr));
}

class CheckOutTest : public GetTest {};

TEST_F(CheckOutTest, CheckOutMakesTheFileWritableAndReloadsItOnceAsItIs)
{
    TQGTExecuteCheckOut checkOut;
    auto items = itemsOf({"p/a.pas"});
    run(checkOut, *items, "working on it");

    EXPECT_EQ(logLines(checkOut), QStringList{path("p/a.pas") + " - OK"});
    auto ssItem = db->LookUpItem("$/Proj/a.pas");
    EXPECT_EQ(ssItem->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
    EXPECT_EQ(ssItem->CheckoutRecords()->EntryAt(1)->Comment(), "working on it");
    EXPECT_TRUE(isWritable(path("p/a.pas")));
    EXPECT_EQ(ide.reloaded, QStringList{path("p/a.pas")});
    EXPECT_EQ(ide.reloadedWritable, QList<bool>{true});
}

TEST_F(CheckOutTest, ReloadsPendingWhenTheOperationIsFreedFollowTheCheckOutRule)
{
    auto checkOut = std::make_unique<TQGTExecuteCheckOut>();
    auto items = itemsOf({"p/a.pas"});
    checkOut->AssignFiles(items.get());
    // One row applied on its own, as a file-list dialog does; the reload is
    // still queued when the operation goes.
    checkOut->ExecuteOne(0, QString(), checkOut->GetFlags());
    EXPECT_TRUE(ide.reloaded.isEmpty());
    checkOut.reset();
    EXPECT_EQ(ide.reloaded, QStringList{path("p/a.pas")}) << "one reload, without the writable step";
}

TEST_F(CheckOutTest, AFileHeldByAnotherUserIsCheckedOutOnlyWhenTheUserAgrees)
{
    struct Case {
        const char *title;
        bool multipleCheckouts;
        int answer;
        QString logSuffix;
        int statusAfter;
    };
    const std::vector<Case> cases = {
        {"No leaves the file alone", true, mrNo, " - Already checked out", VSSFILE_CHECKEDOUT},
        {"Yes checks out beside the other user", true, mrYes, " - OK", VSSFILE_CHECKEDOUT_ME},
        {"Yes is refused by SourceSafe when check-outs are exclusive", false, mrYes,
         " - File $/Proj/a.pas is checked out by Bob", VSSFILE_CHECKEDOUT},
    };
    auto bob = openAs("Bob");
    writeFile("bob/a.pas", "bob");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        auto admin = openAsAdmin();
        admin->SetAllowMultipleCheckouts(c.multipleCheckouts);
        auto bobs = bob->LookUpItem("$/Proj/a.pas");
        bobs->CheckOutFile(QString(), path("bob/a.pas"), VSSFLAG_GETNO);
        QFile::remove(path("p/a.pas"));

        qgt::test::RecordingResponder answers;
        answers.answer(c.answer);
        TQGTExecuteCheckOut checkOut;
        EXPECT_TRUE(checkOut.Accepts(itemsOf({"p/a.pas"})->ItemAt(0)));
        auto items = itemsOf({"p/a.pas"});
        run(checkOut, *items);

        ASSERT_FALSE(answers.requests().empty());
        EXPECT_EQ(answers.requests()[0].text, path("p/a.pas") + " is already checked out to Bob, Continue?");
        EXPECT_EQ(answers.requests()[0].flags, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(logLines(checkOut), QStringList{path("p/a.pas") + c.logSuffix});
        EXPECT_EQ(db->LookUpItem("$/Proj/a.pas")->CheckoutStatus(), c.statusAfter);
        EXPECT_EQ(answers.unexpectedCount(), 0);

        // Back to the start for the next case.
        if (c.statusAfter == VSSFILE_CHECKEDOUT_ME)
            db->LookUpItem("$/Proj/a.pas")->UndoCheckOutFile(path("p/a.pas"), VSSFLAG_DELNO);
        bobs->UndoCheckOutFile(path("bob/a.pas"), VSSFLAG_DELNO);
    }
}

TEST_F(CheckOutTest, CheckOutOffersEveryFileInSourceSafeExceptThoseTheUserHasCheckedOut)
{
    auto bob = openAs("Bob");
    writeFile("bob/b.pas");
    bob->LookUpItem("$/Proj/b.pas")->CheckOutFile(QString(), path("bob/b.pas"), VSSFLAG_REPREPLACE);
    writeFile("p/c.pas");
    db->LookUpItem("$/Proj/c.pas")->CheckOutFile(QString(), path("p/c.pas"), VSSFLAG_REPREPLACE);

    const struct {
        const char *file;
        bool offered;
    } cases[] = {{"p/a.pas", true}, {"p/b.pas", true}, {"p/c.pas", false}, {"p/new.pas", false}};
    TQGTExecuteCheckOut checkOut;
    for (const auto &c : cases)
        EXPECT_EQ(checkOut.Accepts(itemsOf({c.file})->ItemAt(0)), c.offered) << c.file;
}

TEST_F(CheckOutTest, AWritableCopyIsAskedAboutBeforeItIsReplacedByTheCheckOut)
{
    writeFile("p/a.pas", "local work");
    TQGTExecuteCheckOut checkOut;
    auto items = itemsOf({"p/a.pas"});
    ui.answer(mrYes);
    run(checkOut, *items);

    EXPECT_EQ(ui.messageTexts(), QStringList{writableQuestion("p/a.pas")});
    EXPECT_EQ(contentOf(path("p/a.pas")), "A in SourceSafe");
    EXPECT_EQ(db->LookUpItem("$/Proj/a.pas")->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
}

} // namespace
