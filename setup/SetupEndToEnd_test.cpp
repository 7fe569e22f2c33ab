// End to end: the real distributions (built by the dist target) installed
// by the real Setup into empty folders, the IDE host started afresh on each
// installation, and the uninstaller run from where Setup put it.
#include "SetupTestSupport.h"

#include "win/VersionString.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace qgt::setup {
namespace {

using qgt::reg::Hive;
using test::readValue;

// Result of one child run; exitCode keeps -1 unless the process ended normally, because only a
// normal exit copies the process's own code.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Everything the test needs to know of one distribution: its folder under the dist directory, the
// add-in library, the entry library, the host personality, and the registry subkey that holds that
// IDE's settings.
struct Distribution {
    const char *folder;
    const char *library;
    const char *entry;
    const char *personality;
    const char *ideKey;
};

const Distribution Delphi3{"Quillgate-Delphi3", "VssD3.so", "QGTD3.so", "delphi3", "Delphi\\3.0"};
const Distribution CBuilder3{"Quillgate-CBuilder3", "VssB3.so", "QGTB3.so", "cbuilder3", "C++Builder\\3.0"};

// Joins the build's dist directory with the distribution's folder, e.g.
// QGT_DIST_DIR/Quillgate-Delphi3. Setup is started from this folder and with it as the working
// directory.
QString distributionFolder(const Distribution &d)
{
    return QStringLiteral(QGT_DIST_DIR) + u'/' + QLatin1String(d.folder);
}

// gtest makes a new fixture for every test, so each test gets its own SetupPlaces, with its own
// temporary folder and registry, and its own run counter.
class SetupEndToEnd : public ::testing::Test {
protected:
    // Writes `answers` to a file of its own, points QGT_SETUP_ANSWERS at it and starts the program
    // with the system environment. `extra` is inserted last, so its values override both the
    // system's and the answers variable.
    ProgramRun runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                          const QString &answers, const QProcessEnvironment &extra = {})
    {
        // The pre-increment numbers the first run 1, giving answers-1.txt, answers-2.txt and so
        // on, so a later run in the same test never overwrites an earlier run's answers.
        const QString answersFile = places.path(u"answers-%1.txt"_qs.arg(++m_runs));
        test::writeFile(answersFile, answers.toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QGT_SETUP_ANSWERS"_qs, answersFile);
        env.insert(extra);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
        ProgramRun run;
        // Waits up to two minutes. On timeout the process is killed and waited for, so its output
        // can still be read, and the test is marked failed but carries on.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << program.toStdString() << " did not finish";
        }
        // A crash or kill is reported as -1 rather than as whatever exit code QProcess holds for
        // it.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    ProgramRun install(const Distribution &d, const QString &directory)
    {
        const QString dist = distributionFolder(d);
        // The answers type the folder into edDirectory and press OK. The folder is quoted so that
        // a path with spaces, such as one under "Program Files", stays one argument.
        return runProgram(dist + u"/Setup"_qs, {}, dist,
                          u"dialog-text edDirectory \""_qs + directory + u"\"\ndialog-click btnOk\n"_qs);
    }

    // The IDE host with the loader reporting every library it initialises.
    ProgramRun runHost(const Distribution &d, bool versionControl)
    {
        // One script file is shared by every host run and rewritten each time. It polls once and
        // prints the menu, so the output shows whether the add-in added its menu.
        const QString script = places.path(u"host.txt"_qs);
        test::writeFile(script, "poll\nprint-menu\n");
        QProcessEnvironment loader;
        // LD_DEBUG=files makes the dynamic loader write a "calling init: <path>" line to standard
        // error for each library it initialises, which loadedFiles parses.
        loader.insert(u"LD_DEBUG"_qs, u"files"_qs);
        QStringList arguments{u"--personality"_qs, QLatin1String(d.personality), u"--script"_qs, script};
        // --no-vcs goes in front of the personality. expectHostLoadsFrom uses this run as the
        // baseline of what the host loads without the add-in.
        if (!versionControl)
            arguments.prepend(u"--no-vcs"_qs);
        return runProgram(qgt::test::programPath(u"ide-host"_qs), arguments, places.root(), QString(), loader);
    }

    // Collects the path after each "calling init: " up to the end of its line, in canonical form
    // so that different spellings of one file compare equal. A path that no longer exists
    // canonicalises to an empty string, which the set holds only once.
    static QSet<QString> loadedFiles(const QString &loaderOutput)
    {
        static const QRegularExpression init(QStringLiteral(R"(calling init: ([^\n]+))"));
        QSet<QString> files;
        for (auto it = init.globalMatch(loaderOutput); it.hasNext();)
            files.insert(QFileInfo(it.next().captured(1)).canonicalFilePath());
        return files;
    }

    // Loads the add-in of `d` in a fresh IDE host and checks it came from
    // `directory`, with nothing from the build tree beyond what the host
    // itself loads without an add-in.
    void expectHostLoadsFrom(const Distribution &d, const QString &directory)
    {
        // ASSERT_EQ returns from this void method when it fails, so the later checks run only if
        // both host runs exited with 0.
        const ProgramRun baseline = runHost(d, false);
        ASSERT_EQ(baseline.exitCode, 0) << baseline.err.toStdString();
        const ProgramRun withAddin = runHost(d, true);
        ASSERT_EQ(withAddin.exitCode, 0) << withAddin.err.toStdString();
        // The leading newline makes the menu entry match only at the start of a line.
        EXPECT_TRUE(withAddin.out.contains(u"\nS&ourceSafe [QGTMenuSS]"_qs)) << withAddin.out.toStdString();
        const QSet<QString> loaded = loadedFiles(withAddin.err);
        // Both the entry and the add-in library must have been initialised from the installed
        // folder. Both sides are canonical, as loadedFiles stores them.
        EXPECT_TRUE(loaded.contains(QFileInfo(directory + u'/' + QLatin1String(d.entry)).canonicalFilePath()));
        EXPECT_TRUE(loaded.contains(QFileInfo(directory + u'/' + QLatin1String(d.library)).canonicalFilePath()));
        // `build` is the parent of the dist directory with a trailing slash. The slash makes
        // startsWith match only files inside that folder, not a sibling folder whose name merely
        // begins the same way.
        const QString build = QFileInfo(QStringLiteral(QGT_DIST_DIR) + u"/.."_qs).canonicalFilePath() + u'/';
        QStringList fromBuild;
        // Only libraries the add-in adds over the baseline count. Any of them inside the build
        // tree means the installation still reaches into the build. Comparing the list with an
        // empty one prints the offending files.
        for (const QString &file : loaded - loadedFiles(baseline.err))
            if (file.startsWith(build))
                fromBuild.append(file);
        EXPECT_EQ(fromBuild, QStringList());
    }

    test::SetupPlaces places;
    int m_runs = 0;
};

// Both distributions are installed into separate folders under the temporary root before any host
// runs. The host is then expected to load each add-in from its own folder, so the second
// installation must not disturb the first.
TEST_F(SetupEndToEnd, BothDistributionsInstallSideBySideAndTheHostLoadsEachFromItsFolder)
{
    const QString d3 = places.path(u"Program Files/Quillgate D3"_qs);
    const QString b3 = places.path(u"Program Files/Quillgate B3"_qs);
    for (const auto &[dist, folder] : {std::pair{Delphi3, d3}, std::pair{CBuilder3, b3}}) {
        const ProgramRun run = install(dist, folder);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(u"dialog: TFormMain\n"_qs));
        EXPECT_TRUE(run.out.contains(u"message: Setup: Installation Completed\n"_qs)) << run.out.toStdString();
        // Files every installation must hold besides the add-in and entry libraries: the texts,
        // the syntax file, the updater with its data file, and the runtime libraries.
        for (const char *file : {"Readme.txt", "License.txt", "Syntax.ini", "QGTUpd", "QGTUpd.dat", "libqgtvcl.so",
                                 "libqgtwin.so", "libqgtregistry.so"})
            EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QLatin1String(file))) << file;
        const QString library = folder + u'/' + QLatin1String(dist.library);
        // The map file's name is the library's name with its last three characters (".so")
        // replaced, e.g. VssD3.so gives VssD3.map.
        EXPECT_TRUE(QFileInfo::exists(library.left(library.size() - 3) + u".map"_qs));
        // What the About window shows: the installed library's version.
        EXPECT_EQ(win::fileVersionString(library), QStringLiteral(QGT_BUILD_VERSION));
        // The IDE's settings under the current user must name the installed library by its full
        // path. readValue yields nullopt for a missing value, which compares unequal to the path.
        EXPECT_EQ(readValue(Hive::CurrentUser, u"Software\\Tessaline\\Quillgate\\"_qs + QLatin1String(dist.ideKey),
                            u"DllName"_qs),
                  library);
    }
    // The uninstaller lives in the private Windows folder once, whichever distribution put it
    // there.
    EXPECT_TRUE(QFileInfo(places.windowsDir() + u"/QuillUnins"_qs).isExecutable());
    expectHostLoadsFrom(Delphi3, d3);
    expectHostLoadsFrom(CBuilder3, b3);
}

TEST_F(SetupEndToEnd, WithTheDefaultsEachIdeGetsAFolderAndAnUpdateChannelOfItsOwn)
{
    // Only OK is clicked, so each Setup installs into its own default folder under programFiles.
    for (const Distribution &dist : {Delphi3, CBuilder3}) {
        const ProgramRun run = runProgram(distributionFolder(dist) + u"/Setup"_qs, {}, distributionFolder(dist),
                                          u"dialog-click btnOk\n"_qs);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    }
    const QString d3 = places.programFiles() + u"/Quillgate Delphi 3"_qs;
    const QString b3 = places.programFiles() + u"/Quillgate C++ Builder 3"_qs;
    for (const auto &[dist, folder] : {std::pair{Delphi3, d3}, std::pair{CBuilder3, b3}}) {
        // The Path value of each IDE's key must be that IDE's default folder.
        EXPECT_EQ(readValue(Hive::CurrentUser, u"Software\\Tessaline\\Quillgate\\"_qs + QLatin1String(dist.ideKey),
                            u"Path"_qs),
                  folder);
        // Each QGTUpd.dat still names its own IDE's update folder.
        EXPECT_EQ(test::fileText(folder + u"/QGTUpd.dat"_qs),
                  test::fileText(distributionFolder(dist) + u"/QGTUpd.dat"_qs));
    }
    // The two copies must differ, or both IDEs would read the same update folder.
    EXPECT_NE(test::fileText(d3 + u"/QGTUpd.dat"_qs), test::fileText(b3 + u"/QGTUpd.dat"_qs));
}

TEST_F(SetupEndToEnd, TheRegisteredUninstallerRemovesOneIdeAndChangesNothingTheSecondTime)
{
    const QString d3 = places.path(u"d3"_qs), b3 = places.path(u"b3"_qs);
    ASSERT_EQ(install(Delphi3, d3).exitCode, 0);
    ASSERT_EQ(install(CBuilder3, b3).exitCode, 0);
    // value_or turns a missing uninstall value into an empty string, so the startsWith assertion
    // fails and prints what was found.
    const QString command =
        readValue(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate13"_qs,
                  u"UninstallString"_qs)
            .value_or(QString());
    const QString program = places.windowsDir() + u"/QuillUnins"_qs;
    ASSERT_TRUE(command.startsWith(program + u' ')) << command.toStdString();
    // The arguments are split at single spaces after the program's path. The expected three (/u,
    // the kind code and the library name) contain no spaces.
    const QStringList arguments = command.mid(program.size() + 1).split(u' ');
    EXPECT_EQ(arguments, (QStringList{u"/u"_qs, u"13"_qs, u"VssD3.so"_qs}));

    // "answer yes" confirms the question. The output must hold exactly the question and the
    // completion message, in that order.
    const ProgramRun first = runProgram(program, arguments, places.root(), u"answer yes\n"_qs);
    EXPECT_EQ(first.exitCode, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_EQ(first.out, u"message: Uninstall: Are you sure you want to remove Quillgate?\n"
                         u"message: Uninstall: Uninstall Completed\n"_qs);
    // The add-in's libraries and map file are removed, while the updater program stays in the
    // folder.
    for (const char *gone : {"VssD3.so", "QGTD3.so", "VssD3.map"})
        EXPECT_FALSE(QFileInfo::exists(d3 + u'/' + QLatin1String(gone))) << gone;
    EXPECT_TRUE(QFileInfo::exists(d3 + u"/QGTUpd"_qs));

    // After removal the host, even with version control enabled, still exits with 0. It shows no
    // add-in menu and reports that no manager is registered.
    const ProgramRun host = runHost(Delphi3, true);
    EXPECT_EQ(host.exitCode, 0);
    EXPECT_FALSE(host.out.contains(u"[QGTMenuSS]"_qs));
    EXPECT_TRUE(host.err.contains(u"no version-control manager registered"_qs)) << host.err.toStdString();
    // The options value under the removed IDE's key is still readable afterwards, so the
    // uninstaller leaves it. The expected text has a carriage return between its two patterns.
    EXPECT_EQ(
        readValue(Hive::CurrentUser, u"Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options"_qs, u"DontCheckIn"_qs),
        u"vss.qgt\r*.scc"_qs);
    // The other installation must still load only from its own folder.
    expectHostLoadsFrom(CBuilder3, b3);

    // Both registry hive files are kept as text before the second run. The second run must print
    // the same messages and leave both files byte for byte equal.
    const QString hives = test::fileText(qgt::reg::registryDirectory() + u"/user.reg"_qs)
                          + test::fileText(qgt::reg::registryDirectory() + u"/machine.reg"_qs);
    const ProgramRun second = runProgram(program, arguments, places.root(), u"answer yes\n"_qs);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(test::fileText(qgt::reg::registryDirectory() + u"/user.reg"_qs)
                  + test::fileText(qgt::reg::registryDirectory() + u"/machine.reg"_qs),
              hives);
}

TEST_F(SetupEndToEnd, AFolderSetupCannotFillIsReportedNothingIsRegisteredAndTheExitCodeSaysSo)
{
    const QString folder = places.path(u"blocked"_qs);
    // A folder named like the add-in library, with a subfolder so it is not empty, stands where
    // Setup must write that file.
    QDir().mkpath(folder + u"/VssD3.so/in the way"_qs);
    const ProgramRun run = install(Delphi3, folder);
    // A failed installation gives exit code 1, reports the folder, and never reports completion.
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"message: Setup: Setup could not install these files into "_qs + folder))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(u"Installation Completed"_qs));
    // Nothing is registered on failure: neither the IDE's settings key nor the version-control
    // manager value exists.
    EXPECT_FALSE(test::keyExists(Hive::CurrentUser, u"Software\\Tessaline\\Quillgate\\Delphi\\3.0"_qs));
    EXPECT_FALSE(readValue(Hive::CurrentUser, u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, u"VcsManager"_qs)
                     .has_value());
}

TEST_F(SetupEndToEnd, TwoOrFourArgumentsOpenTheInstallerDialog)
{
    const QString dist = distributionFolder(Delphi3);
    // Two arguments are too few and four too many for the uninstall form, so Setup shows its
    // installer dialog instead. Cancelling it gives exit code 1, and the dialog line is the only
    // output.
    for (const QStringList &arguments :
         {QStringList{u"/U"_qs, u"13"_qs}, QStringList{u"/U"_qs, u"13"_qs, u"VssD3.so"_qs, u"x"_qs}}) {
        const ProgramRun run = runProgram(dist + u"/Setup"_qs, arguments, dist, u"dialog-click BtnCancel\n"_qs);
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_EQ(run.out, u"dialog: TFormMain\n"_qs);
    }
    EXPECT_FALSE(test::keyExists(Hive::CurrentUser, u"Software\\Tessaline\\Quillgate\\Delphi\\3.0"_qs));
}

TEST_F(SetupEndToEnd, ThePictureOfTheDialogShowsItsWholeClientArea)
{
    const QString dist = distributionFolder(CBuilder3);
    const QString picture = places.path(u"setup.png"_qs);
    // The screenshot is taken before Cancel is clicked, so the run still ends with exit code 1.
    const ProgramRun run = runProgram(dist + u"/Setup"_qs, {}, dist,
                                      u"dialog-screenshot "_qs + picture + u"\ndialog-click BtnCancel\n"_qs);
    EXPECT_EQ(run.exitCode, 1);
    // The saved picture must have the fixed size of the dialog's whole client area.
    EXPECT_EQ(QImage(picture).size(), QSize(444, 346));
}

} // namespace
} // namespace qgt::setup
