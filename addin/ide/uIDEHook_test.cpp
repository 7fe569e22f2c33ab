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
#include "win/FileNames.h"

#include <dlfcn.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace qgt::notifier::test {
namespace {

class IdeHookTest : public FollowIdeTest {
protected:
    static QList<QObject *> hookComponents(QWidget *window)
    {
        // Only direct children with the name TIDEHook gives its components are counted, so a count
        // of one shows a window got exactly one component.
        return window->findChildren<QObject *>(u"EditorHookComp"_qs, Qt::FindDirectChildrenOnly);
    }
    static void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        // Processing events delivers the activation to the application's event filter before the
        // test looks.
        QApplication::processEvents();
    }
    QWidget *editorOf(const QString &file)
    {
        // Null when the host could not open the file.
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
    // Activating another window in between makes the second activation of util a new one.
    activate(host->mainWindow());
    activate(util);
    const QList<QObject *> components = hookComponents(util);
    ASSERT_EQ(components.size(), 1);
    EXPECT_STREQ(components[0]->metaObject()->className(), "TEditHookComp");
    // The main window is neither an editor window nor the project manager.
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

    // Only the stored option changes here; the hook keeps its copy until the notice below.
    setOption(u"UseEI"_qs, 0);
    QWidget *main = editorOf(u"Main.pas"_qs);
    activate(main);
    EXPECT_EQ(hookComponents(main).size(), 1) << "the copy of the setting is kept until the notice comes";
    host->closeFile(host->moduleOf(work(u"Main.pas"_qs)), false);

    // Posted to the application, where the hook's event filter sees the settings-changed type and
    // reads the option again.
    QCoreApplication::postEvent(qApp, new QEvent(kSettingsChangedEvent));
    QApplication::processEvents();
    QWidget *demo = editorOf(u"sub/Extra.pas"_qs);
    activate(demo);
    EXPECT_TRUE(hookComponents(demo).isEmpty());
    EXPECT_EQ(hookComponents(util).size(), 1) << "components already attached stay";

    setOption(u"UseEI"_qs, 1);
    QCoreApplication::postEvent(qApp, new QEvent(kSettingsChangedEvent));
    QApplication::processEvents();
    // The main window goes first, so demo's activation is new; demo has no component yet and now
    // gets one.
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
    // Releasing the client deletes the hook, and the hook deletes its components while the project
    // manager window lives on.
    host->versionControl()->release();
    EXPECT_TRUE(component.isNull());
    EXPECT_TRUE(hookComponents(host->projectManager()).isEmpty());
}

TEST_F(IdeHookTest, ASecondHookIsAnAssertionFailureAndTheSecondClientIsRefused)
{
    // Set before the IDE starts; the debug log that records the assertion is read from this folder
    // below.
    installFolder = dir.filePath(u"install"_qs);
    QDir().mkpath(installFolder);
    startIde(qgt::ide::Personality::delphi3());
    // The add-in's entry called once more, in the library the IDE loaded.
    const QByteArray library =
        QFile::encodeName(QDir(qgt::test::binDir()).filePath(qgt::win::libraryFileName(u"VssD3"_qs)));
    // RTLD_NOLOAD gives a handle only to a library already loaded, so the entry below runs in the
    // same library, sharing the existing hook.
    void *handle = dlopen(library.constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the IDE has the add-in loaded";
    auto entry = reinterpret_cast<TQGTEntryFunction>(dlsym(handle, kVcsEntryName));
    ASSERT_NE(entry, nullptr);
    TIToolServices *services = host->createToolServices();
    // Answers the assertion's message box in advance.
    ui.answer(qgt::vcl::mrOk);
    // A null client means the second entry was refused.
    EXPECT_EQ(entry(services), nullptr);
    EXPECT_TRUE(ui.messageTexts().contains(u"EditHook created more than once (uIDEHook)."_qs))
        << ui.messageTexts().join(u'|').toStdString();
    QFile log(installFolder + u"/QGTDebug.txt"_qs);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("EditHook created more than once (uIDEHook)"));
    // The first client and its hook go on.
    QWidget *util = editorOf(u"Util.pas"_qs);
    activate(util);
    EXPECT_EQ(hookComponents(util).size(), 1);
    host->shutdown();
    services->Free();
    // dlclose drops the reference the dlopen above took; the IDE has already shut down.
    dlclose(handle);
}

} // namespace
} // namespace qgt::notifier::test
