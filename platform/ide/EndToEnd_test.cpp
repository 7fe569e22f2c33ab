// The real add-in in the real IDE host: the registry prepared as the
// installer leaves it, the host loads the entry library named "VcsManager",
// which loads the add-in named "DllName".
#include "IdeHost.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "VersionControl.h"
#include "registry/Registry.h"
#include "vcl/Application.h"
#include "win/FileNames.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qgt::ide;

namespace {

// One IDE flavour under test: the personality name for the host, the per-IDE registry subkey, and
// the base names of the entry library and add-in.
struct Variant {
    const char *personality;
    const char *ideKey;
    const char *entryLibrary;
    const char *addIn;
};

const Variant kVariants[] = {
    {"delphi3", "Delphi\\3.0", "QGTD3", "VssD3"},
    {"cbuilder3", "C++Builder\\3.0", "QGTB3", "VssB3"},
};

// gtest uses this to print the parameter in failure output, as "QGTD3 -> VssD3".
void PrintTo(const Variant &v, std::ostream *os) { *os << v.entryLibrary << " -> " << v.addIn; }

QString library(const char *base)
{
    // Turns a base name into the platform's library file name inside the test binaries folder.
    return QDir(qgt::test::binDir()).filePath(qgt::win::libraryFileName(QString::fromLatin1(base)));
}

// Writes the two keys the installer would write: the IDE's Version Control key names the entry
// library as VcsManager, and the Quillgate key for the same IDE gives Path and DllName, the add-in
// to load. A failed ASSERT here returns only from this helper, not from the calling test.
void install(const Variant &v)
{
    qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(registry.openKey(u"Software\\Borland\\"_qs + QLatin1String(v.ideKey) + u"\\Version Control"_qs, true));
    registry.writeString(u"VcsManager"_qs, library(v.entryLibrary));
    ASSERT_TRUE(registry.openKey(u"Software\\Tessaline\\Quillgate\\"_qs + QLatin1String(v.ideKey), true));
    registry.writeString(u"Path"_qs, qgt::test::binDir());
    registry.writeString(u"DllName"_qs, library(v.addIn));
}

class EndToEndTest : public ::testing::TestWithParam<Variant> {
protected:
    // The fixture's temporary registry; the second test passes its path to the child process.
    qgt::test::TempRegistry registry;
    qgt::test::RecordingResponder ui; // the add-in's questions (the update tip)
};

TEST_P(EndToEndTest, TheHostLoadsTheAddInThroughTheEntryLibrary)
{
    install(GetParam());
    IdeHost host(Personality::fromName(QString::fromLatin1(GetParam().personality)));
    // Prints lastError so a failed load shows its reason.
    ASSERT_TRUE(host.loadVersionControl()) << host.versionControl()->lastError().toStdString();
    TIVCSClient *client = host.versionControl()->client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->QueryIdent(), u"Tessaline.Quillgate");
    EXPECT_EQ(client->QueryMenuName(), u"S&ourceSafe");
    EXPECT_EQ(client->QueryVerbCount(), 0);
    // That question built the add-in's menu, after which the tip shows once.
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].startsWith(u"Tip: You can automatically update Quillgate"_qs));
    // A second query must not show the tip again: the message count stays at one.
    EXPECT_EQ(client->QueryVerbCount(), 0);
    EXPECT_EQ(ui.messageTexts().size(), 1);

    QAction *top = host.versionControl()->menuItem();
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(top->menu()->actions().isEmpty()) << "the add-in's items";
    EXPECT_EQ(top->text(), u"S&ourceSafe");
    EXPECT_EQ(top->parent(), &qgt::vcl::Application::instance()) << "owned by the application object";
    EXPECT_TRUE(host.mainWindow()->menuBar()->actions().contains(top));
    // After shutdown the client must be gone.
    host.shutdown();
    EXPECT_EQ(host.versionControl()->client(), nullptr);
}

TEST_P(EndToEndTest, TheProgramRunsTheAddInAndExitsCleanly)
{
    install(GetParam());
    QTemporaryDir dir;
    const QString script = dir.filePath(u"menu.txt"_qs);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The commands the child host reads from its --script file.
    file.write("poll\nprint-menu\n");
    file.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Runs the child without a display, and points it at this fixture's registry folder, where
    // install() wrote the keys.
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.insert(u"QGT_REGISTRY_DIR"_qs, registry.path());
    process.setProcessEnvironment(env);
    process.start(qgt::test::programPath(u"ide-host"_qs),
                  {u"--personality"_qs, QString::fromLatin1(GetParam().personality), u"--script"_qs, script});
    // Waits at most 120000 ms, two minutes; a timeout fails the test before any output is read.
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(u"\nS&ourceSafe ["_qs)) << out.toStdString();
    // The child's error output must hold neither a LeakSanitizer report nor a "Version control:"
    // message.
    EXPECT_FALSE(err.contains(u"LeakSanitizer"_qs)) << err.toStdString();
    EXPECT_FALSE(err.contains(u"Version control:"_qs)) << err.toStdString();
}

TEST(EntryLibrary, WithoutDllNameTheIdeRunsWithoutVersionControlAndSaysWhy)
{
    qgt::test::TempRegistry registry;
    {
        qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
        ASSERT_TRUE(reg.openKey(u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, true));
        reg.writeString(u"VcsManager"_qs, library("QGTD3"));
    }
    // Static because the capture-less lambda below becomes a plain function pointer and can reach
    // only static state; it is cleared because it persists across tests.
    static QStringList warnings;
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings.append(text); });
    IdeHost host(Personality::delphi3());
    const bool loaded = host.loadVersionControl();
    // The previous handler is restored right after the load, so only the load's warnings are
    // collected.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(host.versionControl()->client(), nullptr);
    // Only the Version Control key was written, so the warning must name the missing Quillgate
    // key.
    EXPECT_TRUE(warnings.join(u'\n').contains(
        u"Quillgate entry library: the key HKEY_CURRENT_USER\\Software\\Tessaline\\Quillgate\\Delphi\\3.0 does not exist"_qs))
        << warnings.join(u'\n').toStdString();
    EXPECT_EQ(host.versionControl()->menuItem(), nullptr) << "no version-control menu without a client";
}

TEST(EntryLibrary, ANoneExistingManagerIsReportedNotFatal)
{
    qgt::test::TempRegistry registry;
    {
        qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
        ASSERT_TRUE(reg.openKey(u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, true));
        reg.writeString(u"VcsManager"_qs, u"/nonexistent/QGTD3.so"_qs);
    }
    IdeHost host(Personality::delphi3());
    EXPECT_FALSE(host.loadVersionControl());
    // A VcsManager path that cannot be loaded makes the load return false, with the path named in
    // lastError.
    EXPECT_TRUE(host.versionControl()->lastError().contains(u"cannot load /nonexistent/QGTD3.so"_qs));
}

// Runs each EndToEndTest once per kVariants entry, named by its entry library, e.g.
// BothIdes/EndToEndTest.TheProgramRunsTheAddInAndExitsCleanly/QGTD3.
INSTANTIATE_TEST_SUITE_P(BothIdes, EndToEndTest, ::testing::ValuesIn(kVariants),
                         [](const auto &testCase) { return std::string(testCase.param.entryLibrary); });

} // namespace
