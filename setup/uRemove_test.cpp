/*
 * Checks TRemove's file list and backup names, the library-name guard, and whole uninstall runs
 * against two real installations set up for each test, one per kind letter. A RecordingResponder
 * answers each message box in the order its answers were queued and records what was asked. The
 * tests therefore check both the dialog sequence and the exact registry and file state afterwards.
 * Refusals, cancellations and repeated runs must leave the on-disk hives byte-for-byte unchanged.
 * The command-line mode parsing is checked here too.
 */
#include "uRemove.h"

#include "SetupTestSupport.h"
#include "uInstall.h"
#include "uSetupMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qgt::setup {
namespace {

using qgt::reg::Hive;
using test::readValue;
using namespace qgt::vcl;

// Registry keys of the two installations the fixture creates: settings and IDE value for kind 13,
// the IDE value for kind 23, and each kind's uninstall entry.
const QString DelphiSettings = u"Software\\Tessaline\\Quillgate\\Delphi\\3.0"_qs;
const QString DelphiVcs = u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs;
const QString BuilderVcs = u"Software\\Borland\\C++Builder\\3.0\\Version Control"_qs;
const QString Uninstall13 = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate13"_qs;
const QString Uninstall23 = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate23"_qs;

TEST(RemoveFiles, AreTheLibraryItsEntryLibraryAndItsMapWithTheUpdatersBackups)
{
    EXPECT_EQ(TRemove::FilesOf(u"VssD3.so"_qs),
              (QStringList{u"VssD3.so"_qs, u"QGTD3.so"_qs, u"VssD3.map"_qs, u"VssD3old.so"_qs, u"QGTD3old.so"_qs,
                           u"VssD3old.map"_qs}));
    EXPECT_EQ(TRemove::FilesOf(u"VssB3.so"_qs),
              (QStringList{u"VssB3.so"_qs, u"QGTB3.so"_qs, u"VssB3.map"_qs, u"VssB3old.so"_qs, u"QGTB3old.so"_qs,
                           u"VssB3old.map"_qs}));
    // The lowercase library keeps its own case in its own names and backups, while the entry
    // library's letter is upper-cased.
    EXPECT_EQ(TRemove::FilesOf(u"vssd3.so"_qs),
              (QStringList{u"vssd3.so"_qs, u"QGTD3.so"_qs, u"vssd3.map"_qs, u"vssd3old.so"_qs, u"QGTD3old.so"_qs,
                           u"vssd3old.map"_qs}));
    // The update checker's own rule for its backups.
    EXPECT_EQ(TRemove::BackupNameOf(u"QGTUpd"_qs), u"QGTUpdold"_qs);
    // Only the last dot counts.
    EXPECT_EQ(TRemove::BackupNameOf(u"x.tar.gz"_qs), u"x.tarold.gz"_qs);
}

TEST(RemoveFiles, OnlyPlainLibraryNamesAreAccepted)
{
    struct Case {
        const char *name;
        bool plain;
    };
    // Each case pins one rule of IsPlainLibraryName. "..", a forward or back separator, a leading
    // separator and the empty name are all refused.
    for (const Case &c : {Case{"VssD3.so", true}, Case{"../x.so", false}, Case{"a/VssD3.so", false}, Case{"..", false},
                          Case{"x\\VssD3.so", false}, Case{"", false}, Case{"/VssD3.so", false}})
        EXPECT_EQ(IsPlainLibraryName(QLatin1String(c.name)), c.plain) << c.name;
}

class Uninstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each kind gets its own distribution folder and install folder, so removing one can be
        // checked against the other, which stays intact.
        for (const auto &[library, folder] :
             {std::pair{u"VssD3.so"_qs, u"d3"_qs}, std::pair{u"VssB3.so"_qs, u"b3"_qs}}) {
            const QString dist = places.makeDistribution(u"dist-"_qs + folder, library);
            kinds.push_back(ProductKindOf(library));
            TInstall(places.path(folder), kinds.back(), places.placesFor(dist)).Run();
        }
    }
    // Both hive files as they are on disk.
    QByteArray hives() const
    {
        // Comparing these raw bytes before and after a run catches any registry write, not just
        // the values a test reads.
        return test::fileText(qgt::reg::registryDirectory() + u"/user.reg"_qs).toUtf8()
               + test::fileText(qgt::reg::registryDirectory() + u"/machine.reg"_qs).toUtf8();
    }
    QStringList files(const QString &folder) const
    {
        // Only the sorted file names of the install folder, so whole listings can be compared.
        return QDir(places.path(folder)).entryList(QDir::Files, QDir::Name);
    }

    test::SetupPlaces places;
    std::vector<TProductKind> kinds;
    qgt::test::RecordingResponder ui;
};

TEST_F(Uninstall, RemovesDelphiAndLeavesCBuilderAndTheSettings)
{
    // What two updates left behind: the backups of the libraries and of a
    // file the uninstaller keeps.
    for (const char *backup : {"VssD3old.so", "QGTD3old.so", "Syntaxold.ini"})
        test::writeFile(places.path(u"d3/"_qs + QLatin1String(backup)), "an earlier build");
    // A backup in the other kind's install folder, which must survive.
    test::writeFile(places.path(u"b3/VssB3old.so"_qs), "an earlier build");
    // Two answers: yes to the question and OK to the completion message. The request count checked
    // below catches any extra message.
    ui.answer(mrYes);
    ui.answer(mrOk);
    EXPECT_EQ(RunUninstall(u"13"_qs, u"VssD3.so"_qs), 0);

    ASSERT_EQ(ui.requests().size(), 2u);
    EXPECT_EQ(ui.requests()[0].text, u"Are you sure you want to remove Quillgate?"_qs);
    EXPECT_EQ(ui.requests()[0].caption, u"Uninstall"_qs);
    // The flags are compared as plain numbers, so any change to the buttons or icon of either
    // message shows up here.
    EXPECT_EQ(ui.requests()[0].flags, 36);
    EXPECT_EQ(ui.requests()[1].text, u"Uninstall Completed"_qs);
    EXPECT_EQ(ui.requests()[1].caption, u"Uninstall"_qs);
    EXPECT_EQ(ui.requests()[1].flags, 64);

    EXPECT_FALSE(readValue(Hive::CurrentUser, DelphiVcs, u"VcsManager"_qs).has_value());
    EXPECT_FALSE(test::keyExists(Hive::LocalMachine, Uninstall13));
    // Only the six names from FilesOf are gone. Everything else stays, including Syntaxold.ini, a
    // backup of a file the uninstaller does not delete.
    EXPECT_EQ(files(u"d3"_qs),
              (QStringList{u"License.txt"_qs, u"QGTUpd"_qs, u"QGTUpd.dat"_qs, u"Quill.html"_qs, u"Readme.txt"_qs,
                           u"Syntax.ini"_qs, u"Syntaxold.ini"_qs, u"libqgtsample.so"_qs}));
    // The settings stay for a later installation.
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Assoc"_qs, u".pas"_qs), u"*.dfm\r*.tlb\r*.dcr"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings, u"Path"_qs), places.path(u"d3"_qs));
    // The uninstall program in the system folder stays too.
    EXPECT_TRUE(QFileInfo::exists(places.windowsDir() + u"/QuillUnins"_qs));
    // The other IDE's installation is whole.
    EXPECT_EQ(readValue(Hive::CurrentUser, BuilderVcs, u"VcsManager"_qs), places.path(u"b3/QGTB3.so"_qs));
    EXPECT_TRUE(test::keyExists(Hive::LocalMachine, Uninstall23));
    EXPECT_TRUE(files(u"b3"_qs).contains(u"VssB3.so"_qs));
    EXPECT_TRUE(files(u"b3"_qs).contains(u"QGTB3.so"_qs));
    EXPECT_TRUE(files(u"b3"_qs).contains(u"VssB3old.so"_qs));
}

TEST_F(Uninstall, RunTwiceChangesNothingTheSecondTimeAndSaysTheSame)
{
    ui.answer(mrYes);
    ui.answer(mrOk);
    RunUninstall(u"13"_qs, u"VssD3.so"_qs);
    // Snapshots after the first run; the second run must leave all three unchanged.
    const QByteArray registryAfterFirst = hives();
    const QStringList filesAfterFirst = files(u"d3"_qs);
    const QStringList firstMessages = ui.messageTexts();

    ui.answer(mrYes);
    ui.answer(mrOk);
    EXPECT_EQ(RunUninstall(u"13"_qs, u"VssD3.so"_qs), 0);
    EXPECT_EQ(hives(), registryAfterFirst);
    EXPECT_EQ(files(u"d3"_qs), filesAfterFirst);
    // The messages past the first run's two belong to the second run. They must match the first
    // run's: the same question and the same completion text, with no error.
    EXPECT_EQ(ui.messageTexts().mid(2), firstMessages);
}

TEST_F(Uninstall, NoCancelsWithoutChangingAnything)
{
    const QByteArray before = hives();
    // mrNo answers the question, and mrOk answers the cancel notice.
    ui.answer(mrNo);
    ui.answer(mrOk);
    EXPECT_EQ(RunUninstall(u"13"_qs, u"VssD3.so"_qs), 1);
    ASSERT_EQ(ui.messageTexts(),
              (QStringList{u"Are you sure you want to remove Quillgate?"_qs, u"UnInstall Canceled"_qs}));
    EXPECT_EQ(ui.requests()[1].caption, u"Uninstall"_qs);
    EXPECT_EQ(ui.requests()[1].flags, 64);
    // Cancelling comes after TRemove has read the registry but before any write, so the hive files
    // must be unchanged.
    EXPECT_EQ(hives(), before);
    EXPECT_TRUE(files(u"d3"_qs).contains(u"VssD3.so"_qs));
}

TEST_F(Uninstall, WithoutAPathDeletesNoFileAndSaysSo)
{
    // With Path deleted, readValue returns empty, so TRemove's install directory is empty.
    qgt::reg::Registry registry(Hive::CurrentUser);
    registry.openKey(DelphiSettings, false);
    registry.deleteValue(u"Path"_qs);
    // What an empty install directory would have reached.
    const QStringList before = files(u"d3"_qs);
    ui.answer(mrYes);
    ui.answer(mrOk);
    // Three answers: one for the question, one for the notice that no files were removed, and one
    // for the completion message.
    ui.answer(mrOk);
    EXPECT_EQ(RunUninstall(u"13"_qs, u"VssD3.so"_qs), 0);
    EXPECT_EQ(files(u"d3"_qs), before);
    ASSERT_EQ(ui.messageTexts().size(), 3);
    EXPECT_TRUE(ui.messageTexts()[1].contains(u"no files were removed"_qs));
    EXPECT_EQ(ui.messageTexts()[2], u"Uninstall Completed"_qs);
    // The registry steps still ran; only file deletion is skipped when there is no directory.
    EXPECT_FALSE(readValue(Hive::CurrentUser, DelphiVcs, u"VcsManager"_qs).has_value());
}

TEST_F(Uninstall, ALibraryNameWithAFolderIsRefusedBeforeTheQuestion)
{
    // Decoy files outside the install folders, where a name climbing out with ".." could reach.
    test::writeFile(places.path(u"x.so"_qs), "outside");
    test::writeFile(places.path(u"QGT.x.so"_qs), "outside");
    const QByteArray before = hives();
    ui.answer(mrOk);
    EXPECT_EQ(RunUninstall(u"13"_qs, u"../x.so"_qs), 1);
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].contains(u"'../x.so' is not the file name of an add-in library"_qs));
    // The mask keeps the icon part of the flags, which must be the stop icon of an error report
    // rather than a question.
    EXPECT_EQ(ui.requests()[0].flags & 0xF0, MB_ICONSTOP);
    EXPECT_TRUE(QFileInfo::exists(places.path(u"x.so"_qs)));
    EXPECT_EQ(hives(), before);
}

TEST_F(Uninstall, AKindCodeThatIsNoNumberEndsBeforeTheQuestion)
{
    const QByteArray before = hives();
    ui.answer(mrOk);
    // The kind code text fails in kindCodeFrom, so neither the question nor any registry access
    // follows.
    EXPECT_EQ(RunUninstall(u"D3"_qs, u"VssD3.so"_qs), 1);
    EXPECT_EQ(ui.messageTexts(), (QStringList{u"'D3' is not a valid integer value."_qs}));
    EXPECT_EQ(hives(), before);
}

TEST(SetupCommandLine, OnlyThreeArgumentsStartingWithSlashUUninstall)
{
    struct Case {
        QStringList arguments;
        SetupMode mode;
    };
    const Case cases[] = {
        {{}, SetupMode::Install},
        {{u"/U"_qs, u"13"_qs, u"VssD3.so"_qs}, SetupMode::Uninstall},
        {{u"/u"_qs, u"23"_qs, u"VssB3.so"_qs}, SetupMode::Uninstall},
        {{u"/U"_qs, u"13"_qs}, SetupMode::Install},
        {{u"/U"_qs, u"13"_qs, u"VssD3.so"_qs, u"x"_qs}, SetupMode::Install},
        {{u"/X"_qs, u"13"_qs, u"VssD3.so"_qs}, SetupMode::Install},
        {{u"-u"_qs, u"13"_qs, u"VssD3.so"_qs}, SetupMode::Install},
    };
    // The mode is Uninstall only for exactly three arguments whose first upper-cases to "/U". Two
    // or four arguments, another letter or a dash all fall back to Install.
    for (const Case &c : cases)
        EXPECT_EQ(ModeOf(c.arguments), c.mode) << c.arguments.join(u' ').toStdString();
}

} // namespace
} // namespace qgt::setup
