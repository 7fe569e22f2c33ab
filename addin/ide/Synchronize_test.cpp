// Synchronization in the IDE host with the real add-in and a real database,
// another user working through SS: on opening a bound project (getting what
// is new or changed), on closing it (checking in and adding), and on demand
// in the synchronize dialog.
#include "NotifierTestSupport.h"

#include "HostModule.h"

#include <QApplication>
#include <QFile>

namespace qgt::notifier::test {
namespace {

using qgt::vcl::mrNo;
using qgt::vcl::mrYes;

class SynchronizeTest : public FollowIdeTest {
protected:
    // Other changes Util.pas and adds New.pas through SS.
    void otherChangesUtilAndAddsNew()
    {
        otherSs({u"CP"_qs, u"$/Demo"_qs});
        otherSs({u"Checkout"_qs, u"Util.pas"_qs});
        writeText(otherFile(u"Util.pas"_qs), "unit Util;\n\n{ changed by Other }\n\nend.\n");
        otherSs({u"Checkin"_qs, u"Util.pas"_qs, u"-CChanged"_qs});
        writeText(otherFile(u"New.pas"_qs), "unit New;\n\nend.\n");
        otherSs({u"Add"_qs, u"New.pas"_qs, u"-CNew unit"_qs});
    }
    // The file the user checked out through the add-in's engine session.
    void checkOutAsUser(const QString &name)
    {
        admin()->LookUpItem(u"$/Demo/"_qs + name)->CheckOutFile(QString(), work(name), 0);
    }
    // Opens the project and runs the menu's Synchronize.
    void synchronizeOnDemand()
    {
        startIde(qgt::ide::Personality::delphi3());
        ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
        poll();
        QAction *synchronize = item(u"QGTMnuSynchronize"_qs);
        ASSERT_NE(synchronize, nullptr);
        ASSERT_TRUE(synchronize->isEnabled());
        synchronize->trigger();
        QApplication::processEvents();
    }
    int version(const QString &path) { return admin()->LookUpItem(path)->LatestVersion(); }
    int status(const QString &path) { return admin()->LookUpItem(path)->CheckoutStatus(); }
};

TEST_F(SynchronizeTest, OpeningABoundProjectOffersWhatIsNewOrChangedInSourceSafeAndYesGetsIt)
{
    putDemoInSourceSafe();
    otherChangesUtilAndAddsNew();
    setOption(u"SyncOnOpen"_qs, 1);
    startIde(qgt::ide::Personality::delphi3());
    ui.answer(mrYes);
    onNextDialog([](QDialog *dialog) { click(dialog, u"btnOKToAll"_qs); });
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    QApplication::processEvents();

    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests()[0].text, u"Project Demo has 1 new file in SourceSafe, and 1 file that has changed in "
                                     u"SourceSafe. Would you like to get these files now?"_qs);
    EXPECT_EQ(ui.requests()[0].caption, u"Quillgate"_qs);
    EXPECT_EQ(ui.requests()[0].flags, 36);
    EXPECT_EQ(dialogClasses, QStringList{u"TFrmFileListNoComment"_qs});
    EXPECT_EQ(dialogRows.size(), 2) << dialogRows.join(u", "_qs).toStdString();
    EXPECT_EQ(readFile(work(u"Util.pas"_qs)), QByteArray("unit Util;\n\n{ changed by Other }\n\nend.\n"));
    EXPECT_EQ(readFile(work(u"New.pas"_qs)), QByteArray("unit New;\n\nend.\n"));
    EXPECT_EQ(ui.unexpectedCount(), 0) << ui.messageTexts().join(u'|').toStdString();
}

TEST_F(SynchronizeTest, AnsweringNoLeavesTheProjectAsItWas)
{
    putDemoInSourceSafe();
    otherChangesUtilAndAddsNew();
    setOption(u"SyncOnOpen"_qs, 1);
    startIde(qgt::ide::Personality::delphi3());
    ui.answer(mrNo);
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    EXPECT_EQ(ui.requests().size(), 1u);
    EXPECT_FALSE(QFile::exists(work(u"New.pas"_qs)));
}

TEST_F(SynchronizeTest, OpeningAProjectThatIsNotBoundAsksNothing)
{
    setOption(u"SyncOnOpen"_qs, 1);
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    QApplication::processEvents();
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(SynchronizeTest, WithSyncOnOpenOffABoundProjectOpensWithoutAQuestion)
{
    putDemoInSourceSafe();
    otherChangesUtilAndAddsNew();
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(SynchronizeTest, ClosingAProjectWithAChangedCheckedOutFileAsksAndYesChecksItIn)
{
    putDemoInSourceSafe();
    checkOutAsUser(u"Util.pas"_qs);
    writeText(work(u"Util.pas"_qs), "unit Util;\n\n{ my change }\n\nend.\n");
    setOption(u"SynOnClose"_qs, 1);
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    ui.answer(mrYes);
    onNextDialog([](QDialog *dialog) { click(dialog, u"btnOKToAll"_qs); });
    ASSERT_TRUE(host->closeProject());

    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests()[0].text, u"Project Demo is not synchronized, Would you like to synchronize it now?"_qs);
    EXPECT_EQ(ui.requests()[0].flags, 36);
    EXPECT_EQ(dialogRows, QStringList{u"Util.pas"_qs});
    EXPECT_EQ(version(u"$/Demo/Util.pas"_qs), 2);
    EXPECT_EQ(status(u"$/Demo/Util.pas"_qs), VSSFILE_NOTCHECKEDOUT);
}

TEST_F(SynchronizeTest, ClosingAProjectWhoseFilesAreAllCheckedInAsksNothing)
{
    putDemoInSourceSafe();
    setOption(u"SynOnClose"_qs, 1);
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    ASSERT_TRUE(host->closeProject());
    EXPECT_TRUE(ui.requests().empty()) << ui.messageTexts().join(u'\n').toStdString();
}

TEST_F(SynchronizeTest, OnDemandTheDialogListsWhatDiffersWithStatusAndAction)
{
    putDemoInSourceSafe();
    otherChangesUtilAndAddsNew();
    checkOutAsUser(u"Main.dfm"_qs); // identical to SourceSafe's: not listed
    checkOutAsUser(u"Demo.dpr"_qs); // changed: the project gains a unit SourceSafe does not have
    writeText(work(u"Demo.dpr"_qs), "program Demo;\n\nuses\n  Forms,\n  Main in 'Main.pas' {FrmMain},\n"
                                    "  Util in 'Util.pas',\n  Extra in 'sub/Extra.pas';\n\nbegin\nend.\n");
    onNextDialog([](QDialog *dialog) { click(dialog, u"btnCancel"_qs); });
    synchronizeOnDemand();

    EXPECT_EQ(dialogClasses, QStringList{u"TFrmSynchronize"_qs});
    QStringList sorted = dialogRows;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{u"$/Demo/Demo.dpr\tDifferent\tCheck In and keep"_qs,
                                   u"$/Demo/New.pas\tNot on local disk\tGet Latest"_qs,
                                   u"$/Demo/Util.pas\tDifferent\tGet Latest"_qs,
                                   u"$/Demo/sub/Extra.pas\tNot In Source Control\tAdd"_qs}));
}

TEST_F(SynchronizeTest, OkBringsEveryTickedFileInLineAndACheckedInFileStaysCheckedOut)
{
    putDemoInSourceSafe();
    otherChangesUtilAndAddsNew();
    checkOutAsUser(u"Main.pas"_qs);
    writeText(work(u"Main.pas"_qs), "unit Main;\n\n{ mine }\n\nend.\n");
    onNextDialog([](QDialog *dialog) {
        click(dialog, u"btnSelectAll"_qs);
        click(dialog, u"btnOKToAll"_qs);
    });
    synchronizeOnDemand();

    EXPECT_EQ(dialogRows.size(), 3) << dialogRows.join(u", "_qs).toStdString();
    EXPECT_EQ(version(u"$/Demo/Main.pas"_qs), 2);
    EXPECT_EQ(status(u"$/Demo/Main.pas"_qs), VSSFILE_CHECKEDOUT_ME) << "checked in and kept checked out";
    EXPECT_EQ(readFile(work(u"New.pas"_qs)), QByteArray("unit New;\n\nend.\n"));
    EXPECT_EQ(readFile(work(u"Util.pas"_qs)), QByteArray("unit Util;\n\n{ changed by Other }\n\nend.\n"));
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

// A changed local copy of a file that is not checked out: synchronized on
// demand after `answer` to the writable-file question. Answers the question
// asked and the file's content afterwards.
class WritableCopyTest : public SynchronizeTest {
protected:
    const QByteArray local = "unit Util;\n\n{ changed without a check-out }\n\nend.\n";
    QByteArray stored;
    QString question;

    void synchronizeAnswering(int answer)
    {
        stored = readFile(work(u"Util.pas"_qs));
        putDemoInSourceSafe();
        makeWritable(work(u"Util.pas"_qs));
        writeText(work(u"Util.pas"_qs), local);
        onNextDialog([](QDialog *dialog) {
            click(dialog, u"btnSelectAll"_qs);
            click(dialog, u"btnOKToAll"_qs);
        });
        ui.answerWith([this, answer](const qgt::vcl::UiRequest &request) {
            question = request.text;
            qgt::vcl::UiAnswer result;
            result.result = answer;
            return result;
        });
        if (answer == mrNo)
            ui.answer(qgt::vcl::mrOk); // the log with the declined file
        synchronizeOnDemand();
        EXPECT_EQ(dialogRows, QStringList{u"$/Demo/Util.pas\tDifferent\tGet Latest"_qs});
        EXPECT_EQ(question, work(u"Util.pas"_qs) + u" is writeable, replace?"_qs);
    }
};

TEST_F(WritableCopyTest, YesToTheWritableQuestionGetsSourceSafesVersion)
{
    synchronizeAnswering(mrYes);
    EXPECT_EQ(readFile(work(u"Util.pas"_qs)), stored);
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(WritableCopyTest, NoToTheWritableQuestionKeepsTheLocalChangeAndLogsTheFile)
{
    synchronizeAnswering(mrNo);
    EXPECT_EQ(readFile(work(u"Util.pas"_qs)), local);
    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests().back().dialogClass, u"TFrmExecuteLog"_qs) << "the declined file is a failure in the log";
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(SynchronizeTest, AProjectWithNothingToSynchronizeOnlySaysSo)
{
    putDemoInSourceSafe();
    synchronizeOnDemand();
    EXPECT_EQ(ui.messageTexts(), QStringList{u"Project is already synchronized"_qs});
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONINFORMATION);
    EXPECT_TRUE(dialogClasses.isEmpty());
}

} // namespace
} // namespace qgt::notifier::test
