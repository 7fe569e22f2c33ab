// The IDE hook in the IDE host with the real add-in: activated editor
// windows and the project manager get the add-in's component once, and the
// settings-changed notice makes the next editor window follow "UseEI".
#include "NotifierTestSupport.h"

#include "EditWindow.h"
#include "MainWindow.h"
#include "HostModule.h"
#include "ProjectManager.h"
#include "VersionControl.h"
#include "operations/uQGTSettingsChanged.h"

#include <QApplication>
#include <QPointer>

namespace qgt::notifier::test {
namespace {

class IdeHookTest : public FollowIdeTest {
protected:
    static QList<QObject *> hookComponents(QWidget *window)
    {
        return window->findChildren<QObject *>(u"EditorHookComp"_qs, Qt::FindDirectChildrenOnly);
    }
    static void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        QApplication::processEvents();
    }
    QWidget *editorOf(const QString &file)
    {
        qgt::ide::HostModule *module = host->openFile(work(file));
        QApplication::processEvents();
        return module ? module->editWindow() : nullptr;
    }
};

TEST_F(IdeHookTest, ActivatingTheSameEditorWindowTwiceCreatesOneHookComponent)
{
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    QWidget *util = editorOf(u"Util.pas"_qs);
    ASSERT_NE(util, nullptr);
    activate(util);
    activate(host->mainWindow());
    activate(util);
    const QList<QObject *> components = hookComponents(util);
    ASSERT_EQ(components.size(), 1);
    EXPECT_STREQ(components[0]->metaObject()->className(), "TEditHookComp");
    EXPECT_TRUE(hookComponents(host->mainWindow()).isEmpty()) << "only editor windows and the project manager";
}

TEST_F(IdeHookTest, TheProjectManagerGetsAProjectHookComponentOnce)
{
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    item(u"ViewPrjMgrItem"_qs)->trigger();
    QApplication::processEvents();
    activate(host->mainWindow());
    activate(host->projectManager());
    const QList<QObject *> components = hookComponents(host->projectManager());
    ASSERT_EQ(components.size(), 1);
    EXPECT_STREQ(components[0]->metaObject()->className(), "TProjectHookComp");
}

TEST_F(IdeHookTest, AfterTheSettingsChangedNoticeWithUseEIOffTheNextEditorWindowGetsNone)
{
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    QWidget *util = editorOf(u"Util.pas"_qs);
    activate(util);
    ASSERT_EQ(hookComponents(util).size(), 1);

    setOption(u"UseEI"_qs, 0);
    QWidget *main = editorOf(u"Main.pas"_qs);
    activate(main);
    EXPECT_EQ(hookComponents(main).size(), 1) << "the copy of the setting is kept until the notice comes";
    host->closeFile(host->moduleOf(work(u"Main.pas"_qs)), false);

    QCoreApplication::postEvent(qApp, new QEvent(kSettingsChangedEvent));
    QApplication::processEvents();
    QWidget *demo = editorOf(u"sub/Extra.pas"_qs);
    activate(demo);
    EXPECT_TRUE(hookComponents(demo).isEmpty());
    EXPECT_EQ(hookComponents(util).size(), 1) << "components already attached stay";

    setOption(u"UseEI"_qs, 1);
    QCoreApplication::postEvent(qApp, new QEvent(kSettingsChangedEvent));
    QApplication::processEvents();
    activate(host->mainWindow());
    activate(demo);
    EXPECT_EQ(hookComponents(demo).size(), 1) << "switched on again without restarting";
}

TEST_F(IdeHookTest, TheComponentsGoWithTheAddinWhileTheirWindowsStay)
{
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    item(u"ViewPrjMgrItem"_qs)->trigger();
    activate(host->projectManager());
    ASSERT_EQ(hookComponents(host->projectManager()).size(), 1);
    // The IDE ends: the client is released and its library unloaded before
    // the project manager is destroyed.
    QPointer<QObject> component = hookComponents(host->projectManager())[0];
    host->versionControl()->release();
    EXPECT_TRUE(component.isNull());
    EXPECT_TRUE(hookComponents(host->projectManager()).isEmpty());
}

} // namespace
} // namespace qgt::notifier::test
