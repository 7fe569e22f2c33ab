// The options, About and splash windows of the real add-in in the real IDE
// host: what the options dialog's OK changes takes effect at once (the Check
// Out shortcut, the editor integration), the About item names the installed
// library, and the splash sits under the main window until the add-in goes.
#include "NotifierTestSupport.h"

#include "HostModule.h"
#include "MainWindow.h"
#include "operations/uQGTSettingsChanged.h"
#include "vcl/Application.h"
#include "vcl/VirtualKeys.h"
#include "win/VersionString.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace qgt::notifier::test {
namespace {

class OptionsInIdeTest : public FollowIdeTest {
protected:
    template <class T>
    static T *control(QDialog *dialog, const char *name)
    {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QList<QObject *> hookComponents(QWidget *window)
    {
        return window->findChildren<QObject *>(u"EditorHookComp"_qs, Qt::FindDirectChildrenOnly);
    }
    QWidget *openEditor(const QString &file)
    {
        qgt::ide::HostModule *module = host->openFile(work(file));
        QApplication::processEvents();
        QWidget *window = module ? module->editWindow() : nullptr;
        if (window) {
            window->show();
            window->activateWindow();
            QApplication::processEvents();
        }
        return window;
    }
    // Opens About from the menu; its caption and three version lines.
    QStringList aboutLines()
    {
        QStringList lines;
        onNextDialog([&lines](QDialog *about) {
            lines << about->windowTitle();
            for (const char *label : {"LabelVersion", "lblIDE", "lblSSVer"})
                lines << control<QLabel>(about, label)->text();
            click(about, u"ButtonOk"_qs);
        });
        item(u"QGTMnuHelpAbout"_qs)->trigger();
        EXPECT_EQ(dialogClasses, QStringList{u"TFrmAbout"_qs});
        return lines;
    }
    static QString installedVersion(const QString &library)
    {
        const QString version = qgt::win::fileVersionString(qgt::test::binDir() + u'/' + library + u".so"_qs);
        EXPECT_FALSE(version.isEmpty());
        return version;
    }
    // The splash windows under the main window (by class, as the add-in made them).
    QList<QWidget *> splashes()
    {
        QList<QWidget *> found;
        for (QWidget *child : host->mainWindow()->findChildren<QWidget *>())
            if (QString::fromLatin1(child->metaObject()->className()) == u"TFrmSplash")
                found << child;
        return found;
    }
};

TEST_F(OptionsInIdeTest, ANewCheckOutShortcutSitsOnItsItemAsSoonAsTheOptionsCloseWithOk)
{
    startIde(qgt::ide::Personality::delphi3());
    putDemoInSourceSafe();
    onNextDialog([](QDialog *options) {
        EXPECT_EQ(options->windowTitle(), u"Options");
        auto *operation = control<QComboBox>(options, "cboxOperation");
        auto *hotKey = control<QLineEdit>(options, "hkeyOperation");
        operation->setCurrentIndex(2); // Check Out
        QTest::keyClick(hotKey, Qt::Key_F11, Qt::ControlModifier);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(hotKey, &out);
        click(options, u"btnOK"_qs);
    });
    item(u"QGTMnuOptions"_qs)->trigger();
    ASSERT_EQ(dialogClasses, QStringList{u"TFrmOptions"_qs});
    QAction *checkOutFiles = item(u"QGTMenuCheckOutFiles"_qs);
    EXPECT_EQ(checkOutFiles->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F11));

    // The shortcut is on the item before anything else happens: the menu
    // applied it when the dialog closed, not at the next start.
    EXPECT_TRUE(item(u"QGTMnuGetFiles"_qs)->shortcut().isEmpty());
}

TEST_F(OptionsInIdeTest, ShortcutsChangedElsewhereFollowTheSettingsChangedNotice)
{
    startIde(qgt::ide::Personality::delphi3());
    setOption(u"ShortCut1"_qs, qgt::vcl::scCtrl | qgt::vcl::scShift | 'I');
    EXPECT_TRUE(item(u"QGTMenuCheckInFiles"_qs)->shortcut().isEmpty()) << "not before the notice";
    QCoreApplication::postEvent(qApp, new QEvent(kSettingsChangedEvent));
    QApplication::processEvents();
    EXPECT_EQ(item(u"QGTMenuCheckInFiles"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
}

TEST_F(OptionsInIdeTest, EditorIntegrationSwitchedOffInTheOptionsSparesNewEditorWindows)
{
    startIde(qgt::ide::Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    QWidget *util = openEditor(u"Util.pas"_qs);
    ASSERT_NE(util, nullptr);
    ASSERT_EQ(hookComponents(util).size(), 1);

    onNextDialog([](QDialog *options) {
        control<QCheckBox>(options, "chkbEnableEI")->setChecked(false);
        click(options, u"btnOK"_qs);
    });
    item(u"QGTMnuOptions"_qs)->trigger();
    QApplication::processEvents(); // the settings-changed notice
    QWidget *main = openEditor(u"Main.pas"_qs);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(hookComponents(main).isEmpty());
    EXPECT_EQ(hookComponents(util).size(), 1) << "windows that have it keep it";
}

TEST_F(OptionsInIdeTest, CancelInTheOptionsKeepsEverythingAsItWas)
{
    startIde(qgt::ide::Personality::delphi3());
    onNextDialog([](QDialog *options) {
        control<QCheckBox>(options, "chkbEnableEI")->setChecked(false);
        control<QComboBox>(options, "cboxOperation")->setCurrentIndex(2);
        QTest::keyClick(control<QLineEdit>(options, "hkeyOperation"), Qt::Key_J, Qt::ControlModifier);
        click(options, u"btnCancel"_qs);
    });
    item(u"QGTMnuOptions"_qs)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(item(u"QGTMenuCheckOutFiles"_qs)->shortcut().isEmpty());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    QWidget *util = openEditor(u"Util.pas"_qs);
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(hookComponents(util).size(), 1);
}

TEST_F(OptionsInIdeTest, TheAboutItemNamesTheInstalledDelphiLibraryTheIdeAndSourceSafe)
{
    startIde(qgt::ide::Personality::delphi3());
    EXPECT_EQ(aboutLines(), (QStringList{u"About Quillgate 1.4"_qs, u"Version "_qs + installedVersion(u"VssD3"_qs),
                                         u"IDE: Delphi 3.0"_qs, u"SourceSafe: 6.0"_qs}));
}

TEST_F(OptionsInIdeTest, TheAboutItemNamesTheInstalledCppBuilderLibraryAndItsIde)
{
    startIde(qgt::ide::Personality::cbuilder3());
    EXPECT_EQ(aboutLines(), (QStringList{u"About Quillgate 1.4"_qs, u"Version "_qs + installedVersion(u"VssB3"_qs),
                                         u"IDE: C++Builder 3.0"_qs, u"SourceSafe: 6.0"_qs}));
}

TEST_F(OptionsInIdeTest, TheSplashSitsUnderTheMainWindowUntilTheAddinGoes)
{
    startIde(qgt::ide::Personality::delphi3());
    const QList<QWidget *> shown = splashes();
    ASSERT_EQ(shown.size(), 1);
    QWidget *splash = shown.first();
    EXPECT_TRUE(splash->isVisible());
    // Placed when the add-in loaded, before the host showed its window and
    // so before the window had a frame: flush under the window as it was.
    const QRect main = host->mainWindow()->geometry();
    EXPECT_EQ(splash->geometry(), QRect(main.left(), main.bottom() + 1, main.width(), 55))
        << "as wide as the main window, flush under it";
    // The IDE releases the client (and may unload the library) while the
    // main window is still its application's main form.
    bool goneWithTheClient = false;
    QObject::connect(splash, &QObject::destroyed, [&goneWithTheClient] {
        goneWithTheClient = qgt::vcl::Application::instance().mainForm() != nullptr;
    });
    QPointer<QWidget> watch(splash);
    host->shutdown();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(goneWithTheClient) << "freed with the add-in, before the main window goes";
}

} // namespace
} // namespace qgt::notifier::test
