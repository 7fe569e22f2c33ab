// The project explorer in the IDE host with the real add-in and database:
// one window for the process, opened on the bound project, closed and made
// anew; the files' states as another user's check-out leaves them; a check
// out from the explorer that SourceSafe's command line then shows; a project
// name that does not exist. The add-in's code is loaded as the IDE loads it,
// so the test works the window through its widgets and actions only.
#include "NotifierTestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTreeWidget>

namespace qgt::notifier::test {
namespace {

class ExplorerInIde : public FollowIdeTest {
protected:
    // The demo is put into the database before the IDE starts. The project is then opened and
    // polled, so each test begins with it bound.
    void SetUp() override
    {
        FollowIdeTest::SetUp();
        putDemoInSourceSafe();
        startIde(qgt::ide::Personality::delphi3());
        ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
        poll();
    }

    void TearDown() override
    {
        // Closing alone does not free the window. Flushing the deferred deletes frees it before
        // the base teardown runs.
        if (QDialog *window = explorer())
            window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FollowIdeTest::TearDown();
    }

    // The explorer windows alive now.
    static QList<QDialog *> explorers()
    {
        // Only visible top-level windows named FrmExplorer count. A hidden one is ignored.
        QList<QDialog *> found;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == u"FrmExplorer"_qs && window->isVisible())
                found << static_cast<QDialog *>(window);
        return found;
    }
    // value(0) returns nullptr when no explorer is open.
    static QDialog *explorer() { return explorers().value(0); }

    void openExplorer()
    {
        // The IDE's menu action is found by its object name. After the trigger, events are
        // processed so the window exists on return.
        QAction *action = item(u"QGTMnuProjectExplorer"_qs);
        ASSERT_NE(action, nullptr);
        action->trigger();
        QApplication::processEvents();
    }

    // An item of the explorer's menu bar by its caption.
    static QAction *menuItem(QDialog *window, const QString &caption)
    {
        // Searches one level below each top menu of mnuMain and returns nullptr when nothing
        // matches. Callers trigger the result directly.
        for (QAction *top : window->findChild<QMenuBar *>(u"mnuMain"_qs)->actions())
            if (QMenu *menu = top->menu())
                for (QAction *action : menu->actions())
                    if (action->text() == caption)
                        return action;
        return nullptr;
    }

    static QString rootText(QDialog *window)
    {
        // The caption of the first top-level node, for example "/Demo" for the bound project or
        // "/" for all projects.
        return window->findChild<QTreeWidget *>(u"tvProjects"_qs)->topLevelItem(0)->text(0);
    }

    // Name -> "status|user" of each file row.
    static QMap<QString, QString> rows(QDialog *window)
    {
        QMap<QString, QString> states;
        auto *list = window->findChild<QTreeWidget *>(u"lvFileList"_qs);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            states[list->topLevelItem(row)->text(0)] =
                list->topLevelItem(row)->text(1) + u'|' + list->topLevelItem(row)->text(2);
        return states;
    }

    QString adminSs(const QStringList &args)
    {
        QProcess ss;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The command line is pointed at the test's database as Admin with an empty password. With
        // the null device as standard input, a prompt reads end of input instead of waiting.
        env.insert(u"SSDIR"_qs, dir.filePath(u"db"_qs));
        env.insert(u"SSUSER"_qs, u"Admin"_qs);
        env.insert(u"SSPWD"_qs, QString());
        ss.setProcessEnvironment(env);
        ss.setStandardInputFile(QProcess::nullDevice());
        ss.start(qgt::test::programPath(u"SS"_qs), QStringList(args) << u"-I-"_qs);
        EXPECT_TRUE(ss.waitForFinished(30000));
        return QString::fromUtf8(ss.readAllStandardOutput());
    }
};

TEST_F(ExplorerInIde, OpenedTwiceItIsOneWindowRebuiltAndClosedItIsMadeAnew)
{
    openExplorer();
    // The QPointer turns null when the window is deleted, which the test checks after closing.
    QPointer<QDialog> first = explorer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), u"Project Explorer"_qs);
    EXPECT_EQ(rootText(first), u"/Demo"_qs) << "opened on the bound project";

    // Switching to all projects first makes the second open prove that it rebuilds the tree around
    // the bound project.
    menuItem(first, u"&Show All Projects"_qs)->trigger();
    EXPECT_EQ(rootText(first), u"/"_qs);
    openExplorer();
    // The second open reuses the same window rather than making another.
    EXPECT_EQ(explorers().size(), 1);
    EXPECT_EQ(explorer(), first.data());
    EXPECT_EQ(rootText(first), u"/Demo"_qs) << "rebuilt with the project as root";

    first->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "closing freed the window";
    openExplorer();
    ASSERT_NE(explorer(), nullptr);
    EXPECT_EQ(explorers().size(), 1);
}

TEST_F(ExplorerInIde, ItShowsAnotherUsersCheckOutAndChecksOutWhatSourceSafeThenShows)
{
    // The other user's check-out happens before the explorer opens, so the first rows already show
    // it.
    otherSs({u"Checkout"_qs, u"$/Demo/Util.pas"_qs});
    openExplorer();
    QDialog *window = explorer();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rows(window).value(u"Util.pas"_qs), u"Checked Out to|Other"_qs);
    EXPECT_EQ(rows(window).value(u"Main.pas"_qs), u"Checked In|"_qs);

    auto *list = window->findChild<QTreeWidget *>(u"lvFileList"_qs);
    const QList<QTreeWidgetItem *> main = list->findItems(u"Main.pas"_qs, Qt::MatchExactly, 0);
    ASSERT_EQ(main.size(), 1);
    // Only Main.pas is selected, and the list has focus, when the check-out command runs.
    list->clearSelection();
    main.first()->setSelected(true);
    list->setFocus();
    menuItem(window, u"Check &Out..."_qs)->trigger();
    EXPECT_EQ(rows(window).value(u"Main.pas"_qs), u"Checked Out|Admin"_qs);
    // The command-line status, run as Admin, shows that the check-out is recorded in the database
    // and not just in the window.
    EXPECT_TRUE(adminSs({u"Status"_qs, u"$/Demo"_qs}).contains(u"Main.pas"_qs));
    EXPECT_TRUE(QFileInfo(work(u"Main.pas"_qs)).isWritable());
}

TEST_F(ExplorerInIde, ExploringAProjectThatDoesNotExistSaysSo)
{
    openExplorer();
    QDialog *window = explorer();
    ASSERT_NE(window, nullptr);
    // The prompt's text and its OK are queued before the trigger, so the dialog is answered
    // without blocking.
    ui.answerText(u"$/NoSuchProject"_qs);
    ui.answer(qgt::vcl::mrOk);
    menuItem(window, u"&Explore Project..."_qs)->trigger();
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].contains(u"NoSuchProject"_qs)) << ui.messageTexts()[0].toStdString();
    // After the failure the tree keeps its earlier root.
    EXPECT_EQ(rootText(window), u"/Demo"_qs);
}

} // namespace
} // namespace qgt::notifier::test
