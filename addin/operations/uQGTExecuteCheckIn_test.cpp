#include "operations/uQGTExecuteCheckIn.h"
#include "operations/uQGTExecuteUndoCheckOut.h"

#include "OperationTestSupport.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "SSAuto.h"

#include <gtest/gtest.h>

namespace {

using qgt::model::test::FakeIde;
using qgt::operations::test::OperationTest;
using namespace qgt::vcl;

// An IDE that cannot save the files it is asked to (a read-only module, a
// full disk).
class UnsavingIde : public FakeIde {
public:
    bool SaveFileByName(const QString &fileName) override
    {
        saved << fileName;
        return false;
    }
};

class CheckInTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        addFile(db, "$/Proj", "a.pas", "A1");
        addFile(db, "$/Proj", "b.pas", "B1");
    }
    // The add-in's user checks `name` out into p/ and edits it there.
    void checkOutAndEdit(const QString &name, int flags = 0)
    {
        db->LookUpItem("$/Proj/" + name)->CheckOutFile(QString(), path("p/" + name), flags);
        writeFile("p/" + name, "edited " + name.toUtf8());
    }
    int latest(const QString &name) { return db->LookUpItem("$/Proj/" + name)->LatestVersion(); }
    int status(const QString &name) { return db->LookUpItem("$/Proj/" + name)->CheckoutStatus(); }
};

TEST_F(CheckInTest, AFileNobodyElseChangedIsSavedCheckedInAndReloadedWritableFirst)
{
    checkOutAndEdit("a.pas");
    TQGTExecuteCheckIn checkIn;
    auto items = itemsOf({"p/a.pas"});
    run(checkIn, *items, "fixed it");

    EXPECT_EQ(logLines(checkIn), QStringList{path("p/a.pas") + " - OK"});
    EXPECT_EQ(ide.saved, QStringList{path("p/a.pas")});
    EXPECT_EQ(latest("a.pas"), 2);
    EXPECT_EQ(db->LookUpItem("$/Proj/a.pas")->HistoryList(0)->EntryAt(1)->Comment(), "fixed it");
    EXPECT_EQ(status("a.pas"), VSSFILE_NOTCHECKEDOUT);
    EXPECT_FALSE(isWritable(path("p/a.pas")));
    EXPECT_EQ(ide.reloaded, (QStringList{path("p/a.pas"), path("p/a.pas")}));
    EXPECT_EQ(ide.reloadedWritable, (QList<bool>{true, false}));
}

TEST_F(CheckInTest, KeepCheckedOutLeavesTheFileCheckedOutAfterTheNewVersion)
{
    checkOutAndEdit("a.pas");
    TQGTExecuteCheckIn checkIn;
    checkIn.GetFlags().KeepCheckedOut = VSSFLAG_KEEPYES;
    auto items = itemsOf({"p/a.pas"});
    run(checkIn, *items);
    EXPECT_EQ(latest("a.pas"), 2);
    EXPECT_EQ(status("a.pas"), VSSFILE_CHECKEDOUT_ME);
}

TEST_F(CheckInTest, ANewerVersionCheckedInByAnotherUserSinceTheCheckOutIsRefusedWithTheMergeText)
{
    openAsAdmin()->SetAllowMultipleCheckouts(true);
    checkOutAndEdit("a.pas");
    auto bob = openAs("Bob");
    writeFile("bob/a.pas");
    auto bobs = bob->LookUpItem("$/Proj/a.pas");
    bobs->CheckOutFile(QString(), path("bob/a.pas"), VSSFLAG_REPREPLACE);
    writeFile("bob/a.pas", "Bob's change");
    bobs->CheckInFile("bob", path("bob/a.pas"), 0);
    ASSERT_EQ(latest("a.pas"), 2);

    TQGTExecuteCheckIn checkIn;
    auto items = itemsOf({"p/a.pas", "p/b.pas"});
    run(checkIn, *items);

    const QString merge = "The file can not be merged using Quillgate. Please use SourceSafe to check it in";
    EXPECT_EQ(MergeRefusalText(), merge);
    EXPECT_EQ(logLines(checkIn), (QStringList{path("p/a.pas") + " - " + merge,
                                              path("p/b.pas") + " - File $/Proj/b.pas is not checked out to you"}));
    EXPECT_EQ(latest("a.pas"), 2) << "Bob's version stays the latest";
    EXPECT_EQ(status("a.pas"), VSSFILE_CHECKEDOUT_ME);
    EXPECT_EQ(contentOf(path("p/a.pas")), "edited a.pas");
}

TEST_F(CheckInTest, AFileTheIdeCannotSaveIsNotCheckedIn)
{
    checkOutAndEdit("a.pas");
    UnsavingIde unsaving;
    QGTGlobals().Services = &unsaving;
    TQGTExecuteCheckIn checkIn;
    auto items = itemsOf({"p/a.pas"});
    ui.answer(mrOk);
    run(checkIn, *items);
    QGTGlobals().Services = &ide;

    EXPECT_EQ(logLines(checkIn), QStringList{path("p/a.pas") + " - File must be saved"});
    EXPECT_EQ(latest("a.pas"), 1);
    EXPECT_EQ(status("a.pas"), VSSFILE_CHECKEDOUT_ME);
}

TEST_F(CheckInTest, OnlyTheUsersCheckedOutFilesWithAllowedNamesAreOfferedForCheckIn)
{
    QGTRegFactory().CreateOptionsSettings()->WriteDontCheckIn("*.cfg\r\nvss.qgt");
    addFile(db, "$/Proj", "Project1.cfg", "cfg");
    checkOutAndEdit("a.pas");
    checkOutAndEdit("Project1.cfg");
    auto bob = openAs("Bob");
    writeFile("bob/b.pas");
    bob->LookUpItem("$/Proj/b.pas")->CheckOutFile(QString(), path("bob/b.pas"), VSSFLAG_REPREPLACE);

    const struct {
        const char *file;
        bool offered;
    } cases[] = {
        {"p/a.pas", true},         // checked out by the user
        {"p/Project1.cfg", false}, // checked out, but its name is excluded
        {"p/b.pas", false},        // checked out by somebody else
        {"p/new.pas", false},      // not in SourceSafe
    };
    TQGTExecuteCheckIn checkIn;
    for (const auto &c : cases)
        EXPECT_EQ(checkIn.Accepts(itemsOf({c.file})->ItemAt(0)), c.offered) << c.file;
}

class UndoCheckOutTest : public CheckInTest {};

TEST_F(UndoCheckOutTest, TheLocalCopyChoiceDecidesWhatBecomesOfTheEditedFile)
{
    struct Case {
        const char *title;
        int localCopy;
        bool fileRemains;
        QByteArray content;
        int reloadErrors;
    };
    const std::vector<Case> cases = {
        {"Replace puts SourceSafe's version back", VSSFLAG_DELNOREPLACE, true, "A1", 0},
        {"Leave keeps the edited file", VSSFLAG_DELNO, true, "edited a.pas", 0},
        // Nothing is left to reload: the reload error box says so, after the
        // file and once more when the operation is freed.
        {"Delete removes the local file", VSSFLAG_DELYES, false, "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        checkOutAndEdit("a.pas");
        ide.reloaded.clear();
        qgt::test::RecordingResponder answers;
        for (int i = 0; i < c.reloadErrors; ++i)
            answers.answer(mrOk);
        {
            TQGTExecuteUndoCheckOut undo;
            undo.GetFlags().ReplaceFiles = c.localCopy;
            auto items = itemsOf({"p/a.pas"});
            run(undo, *items, "ignored");
            EXPECT_EQ(logLines(undo), QStringList{path("p/a.pas") + " - OK"});
        }
        EXPECT_EQ(status("a.pas"), VSSFILE_NOTCHECKEDOUT);
        EXPECT_EQ(QFileInfo::exists(path("p/a.pas")), c.fileRemains);
        EXPECT_EQ(contentOf(path("p/a.pas")), c.content);
        const QStringList reloadErrors(c.reloadErrors, "Cannot open file " + path("p/a.pas"));
        EXPECT_EQ(answers.messageTexts(), reloadErrors);
        EXPECT_EQ(ide.reloaded.isEmpty(), !c.fileRemains);
        EXPECT_EQ(answers.unexpectedCount(), 0);
    }
}

TEST_F(UndoCheckOutTest, OnlyTheUsersOwnCheckOutsAreOfferedForUndo)
{
    checkOutAndEdit("a.pas");
    auto bob = openAs("Bob");
    writeFile("bob/b.pas");
    bob->LookUpItem("$/Proj/b.pas")->CheckOutFile(QString(), path("bob/b.pas"), VSSFLAG_REPREPLACE);
    TQGTExecuteUndoCheckOut undo;
    EXPECT_TRUE(undo.Accepts(itemsOf({"p/a.pas"})->ItemAt(0)));
    EXPECT_FALSE(undo.Accepts(itemsOf({"p/b.pas"})->ItemAt(0)));
    EXPECT_FALSE(undo.Accepts(itemsOf({"p/new.pas"})->ItemAt(0)));
}

} // namespace
