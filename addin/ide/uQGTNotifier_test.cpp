// The add-in notifier and the module notifiers in the IDE host with the real
// add-in and a real database: form units are guarded, the controls lock
// follows who has the form checked out, a changed checked-in form is warned
// about, and a file removed from the project may leave SourceSafe too.
#include "NotifierTestSupport.h"

#include "FormDesigner.h"
#include "HostModule.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace qgt::notifier::test {
namespace {

using qgt::vcl::mrNo;
using qgt::vcl::mrOk;
using qgt::vcl::mrYes;

const QString WarningText = u"The file is checked in, Please check out the form before doing any changes"_qs;

class NotifierTest : public FollowIdeTest {
protected:
    QAction *lockItem() { return host->mainWindow()->findItem(u"EditLockControlsItem"_qs); }
    // The project file checked out by the user, so the IDE can save the
    // project after a unit leaves it.
    void checkOutProjectFile()
    {
        admin()->LookUpItem(u"$/Demo/Demo.dpr"_qs)->CheckOutFile(QString(), work(u"Demo.dpr"_qs), 0);
    }
    qgt::ide::HostModule *open(const QString &file)
    {
        qgt::ide::HostModule *module = host->openFile(work(file));
        QApplication::processEvents();
        return module;
    }
    // The user selects the form of `module` in the designer.
    static void selectForm(qgt::ide::HostModule *module)
    {
        module->showDesigner();
        QApplication::processEvents();
    }
};

TEST_F(NotifierTest, OpeningAFormUnitAttachesAModuleNotifierAndAUnitWithoutFormNone)
{
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    EXPECT_EQ(open(u"Main.pas"_qs)->notifierCount(), 1);
    EXPECT_EQ(open(u"Util.pas"_qs)->notifierCount(), 0);
    // Closing the form unit lets its notifier go with the module.
    EXPECT_TRUE(host->closeFile(host->moduleOf(work(u"Main.pas"_qs)), false));
    EXPECT_EQ(open(u"Main.pas"_qs)->notifierCount(), 1) << "reopened: one notifier again";
}

TEST_F(NotifierTest, InCBuilderTheLockAlsoGuardsAFormOfAFileCheckedOutByAnotherUser)
{
    putDemoInSourceSafe();
    bind(work(u"Demo.bpr"_qs), u"$/Demo"_qs);
    otherSs({u"Checkout"_qs, u"$/Demo/Main.dfm"_qs});
    startIde(qgt::ide::Personality::cbuilder3());
    ASSERT_TRUE(host->openProject(work(u"Demo.bpr"_qs)));
    qgt::ide::HostModule *main = open(u"Main.pas"_qs);
    ASSERT_EQ(main->notifierCount(), 1);
    selectForm(main);
    EXPECT_TRUE(lockItem()->isChecked());
    EXPECT_EQ(open(u"Util.pas"_qs)->notifierCount(), 0);
}

TEST_F(NotifierTest, TheLockIsOnForAFormCheckedOutByAnotherUserAndOffOnceTheUserHasItOut)
{
    putDemoInSourceSafe();
    otherSs({u"Checkout"_qs, u"$/Demo/Main.dfm"_qs});
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    qgt::ide::HostModule *main = open(u"Main.pas"_qs);
    selectForm(main);
    ASSERT_NE(lockItem(), nullptr);
    EXPECT_TRUE(lockItem()->isChecked());
    EXPECT_TRUE(host->controlsLocked()) << "the click reached the IDE's lock";

    otherSs({u"Undocheckout"_qs, u"$/Demo/Main.dfm"_qs});
    admin()->LookUpItem(u"$/Demo/Main.dfm"_qs)->CheckOutFile(u"mine now"_qs, work(u"Main.dfm"_qs), 0);
    open(u"Util.pas"_qs);
    selectForm(main);
    EXPECT_FALSE(lockItem()->isChecked());
    EXPECT_FALSE(host->controlsLocked());
    EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join(u'\n').toStdString();
}

TEST_F(NotifierTest, ChangingACheckedInFormWarnsWithItsNameAndBringsItsSourceToTheFront)
{
    putDemoInSourceSafe();
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    qgt::ide::HostModule *main = open(u"Main.pas"_qs);
    selectForm(main);
    EXPECT_TRUE(lockItem()->isChecked()) << "checked in: locked";
    open(u"Util.pas"_qs);
    ASSERT_EQ(host->currentModule(), host->moduleOf(work(u"Util.pas"_qs)));

    ui.answer(mrOk);
    ASSERT_TRUE(main->designer()->changeForm(u"object FrmMain: TFrmMain\n  Caption = 'Changed'\nend\n"_qs));
    QApplication::processEvents();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, work(u"Main.dfm"_qs) + u"\r"_qs + WarningText);
    EXPECT_EQ(ui.requests()[0].caption, u"Quillgate"_qs);
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONEXCLAMATION);
    EXPECT_EQ(host->currentModule(), main) << "the form's source came to the front";
    EXPECT_TRUE(main->editWindow()->isVisible());
}

TEST_F(NotifierTest, ChangingAFormTheUserHasCheckedOutSaysNothing)
{
    putDemoInSourceSafe();
    admin()->LookUpItem(u"$/Demo/Main.dfm"_qs)->CheckOutFile(QString(), work(u"Main.dfm"_qs), 0);
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    qgt::ide::HostModule *main = open(u"Main.pas"_qs);
    selectForm(main);
    EXPECT_FALSE(lockItem()->isChecked());
    ASSERT_TRUE(main->designer()->changeForm(u"object FrmMain: TFrmMain\nend\n"_qs));
    QApplication::processEvents();
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(NotifierTest, RemovingAFileInSourceSafeAsksAndYesRemovesItRecoverably)
{
    putDemoInSourceSafe();
    checkOutProjectFile();
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    ui.answer(mrYes);
    onNextDialog([](QDialog *dialog) { click(dialog, u"btnOKToAll"_qs); });
    EXPECT_TRUE(host->removeFromProject(work(u"Util.pas"_qs)));
    QApplication::processEvents();

    ASSERT_GE(ui.requests().size(), 2u);
    EXPECT_EQ(ui.requests()[0].text, u"Would you like to remove this file from SourceSafe?"_qs);
    EXPECT_EQ(ui.requests()[0].caption, u"Quillgate"_qs);
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION);
    EXPECT_EQ(dialogClasses, QStringList{u"TFrmFileListNoComment"_qs});
    EXPECT_EQ(dialogRows, QStringList{u"Util.pas"_qs});
    auto removed = admin()->LookUpItem(u"$/Demo/Util.pas"_qs, true);
    EXPECT_TRUE(removed->IsMarkedDeleted());
    removed->MarkDeleted(false);
    EXPECT_NO_THROW(admin()->LookUpItem(u"$/Demo/Util.pas"_qs)) << "recovered";
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(NotifierTest, AnsweringNoKeepsTheFileInSourceSafe)
{
    putDemoInSourceSafe();
    checkOutProjectFile();
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    ui.answer(mrNo);
    EXPECT_TRUE(host->removeFromProject(work(u"Util.pas"_qs)));
    EXPECT_EQ(ui.requests().size(), 1u);
    EXPECT_FALSE(admin()->LookUpItem(u"$/Demo/Util.pas"_qs)->IsMarkedDeleted());
}

TEST_F(NotifierTest, RemovingAFileNotInSourceSafeAsksNothing)
{
    putDemoInSourceSafe();
    checkOutProjectFile();
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    ASSERT_TRUE(host->addToProject(work(u"sub/Extra.pas"_qs)));
    EXPECT_TRUE(host->removeFromProject(work(u"sub/Extra.pas"_qs)));
    QApplication::processEvents();
    EXPECT_TRUE(ui.requests().empty()) << ui.messageTexts().join(u'\n').toStdString();
}

TEST_F(NotifierTest, AnExceptionInAHandlerReachesTheExceptionHandlerAndTheIdeGoesOn)
{
    installFolder = dir.filePath(u"install"_qs);
    QDir().mkpath(installFolder);
    putDemoInSourceSafe();
    checkOutProjectFile();
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    ui.answerWith([](const qgt::vcl::UiRequest &) -> qgt::vcl::UiAnswer {
        throw std::runtime_error("the question could not be shown");
    });
    ui.answer(mrOk); // the previous handler's message
    EXPECT_TRUE(host->removeFromProject(work(u"Util.pas"_qs))) << "the IDE's removal went through";

    QFile log(installFolder + u"/QGTDebug.txt"_qs);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(entry.contains(u"==> the question could not be shown"_qs)) << entry.toStdString();
    EXPECT_TRUE(entry.contains(u"Sender Class: TQGTNotifier"_qs)) << entry.toStdString();
    EXPECT_TRUE(ui.messageTexts().contains(u"the question could not be shown."_qs)) << "shown by the previous handler";
    EXPECT_FALSE(admin()->LookUpItem(u"$/Demo/Util.pas"_qs)->IsMarkedDeleted());
    // And the IDE goes on with the add-in: the next question comes.
    ui.answer(mrNo);
    EXPECT_TRUE(host->removeFromProject(work(u"Main.pas"_qs)));
    EXPECT_EQ(ui.messageTexts().last(), u"Would you like to remove this file from SourceSafe?"_qs);
}

} // namespace
} // namespace qgt::notifier::test
