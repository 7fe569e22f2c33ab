/*
 * Runs TInstall end to end against folders that test::SetupPlaces provides and a registry whose
 * hive is a file, then reads back the copied files and registry values. The Install fixture's
 * install() builds a distribution for one add-in library name, derives the product kind from that
 * name and runs all three steps. Tests that need a changed distribution, changed places or a
 * single step build their TInstall by hand. Failure tests check both the exception and that
 * nothing was registered, since every copy is tried before the registry step starts.
 */
#include "uInstall.h"

#include "SetupTestSupport.h"
#include "vcl/Exception.h"
#include "win/ComServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qgt::setup {
namespace {

using qgt::reg::Hive;
using qgt::reg::Registry;
using test::keyExists;
using test::readValue;

// The per-IDE settings keys of the Delphi and C++Builder kinds, read relative to the current
// user's hive.
const QString DelphiSettings = u"Software\\Tessaline\\Quillgate\\Delphi\\3.0"_qs;
const QString BuilderSettings = u"Software\\Tessaline\\Quillgate\\C++Builder\\3.0"_qs;

// Names come in the order the key returns them, and the tests compare them with lists in writing
// order, so these checks also pin that order; a key that cannot be opened gives an empty list.
QStringList valueNames(Hive hive, const QString &key)
{
    Registry registry(hive);
    return registry.openKeyReadOnly(key) ? registry.valueNames() : QStringList();
}

QStringList keyNames(Hive hive, const QString &key)
{
    Registry registry(hive);
    return registry.openKeyReadOnly(key) ? registry.keyNames() : QStringList();
}

class Install : public ::testing::Test {
protected:
    // Each library gets its own distribution folder, so two installs of different kinds in one
    // test share no files; the tag ends up in each file's text, e.g. "VssD3.so first".
    void install(const QString &library, const QString &directory, const QString &tag = QString())
    {
        const QString dist = places.makeDistribution(u"dist-"_qs + library, library, tag);
        // Kept in the fixture because TInstall holds the kind by reference, so it must outlive the
        // TInstall; tests also read its fields afterwards.
        kind = ProductKindOf(library);
        TInstall(directory, kind, places.placesFor(dist)).Run();
    }
    test::SetupPlaces places;
    TProductKind kind;
};

TEST_F(Install, CopiesTheDistributionIntoTheDirectoryAndItselfIntoTheWindowsFolder)
{
    // The folder name holds a space, so paths with spaces are covered.
    const QString target = places.path(u"Program Files/Quillgate"_qs);
    install(u"VssD3.so"_qs, target, u"first"_qs);
    for (const QString &name :
         {u"Readme.txt"_qs, u"License.txt"_qs, u"Quill.html"_qs, u"pictures/menu.png"_qs, u"Syntax.ini"_qs,
          u"QGTUpd"_qs, u"QGTUpd.dat"_qs, u"VssD3.so"_qs, u"VssD3.map"_qs, u"QGTD3.so"_qs, u"libqgtsample.so"_qs})
        EXPECT_TRUE(QFileInfo::exists(target + u'/' + name)) << name.toStdString();
    EXPECT_EQ(test::fileText(target + u"/VssD3.so"_qs), u"VssD3.so first"_qs);
    EXPECT_EQ(test::fileText(places.windowsDir() + u"/QuillUnins"_qs), u"Setup first"_qs);
    // Setup itself goes only to the Windows folder; nothing leaves the
    // distribution by a ".." in the manual; no temporary copy is left.
    EXPECT_FALSE(QFileInfo::exists(target + u"/Setup"_qs));
    EXPECT_FALSE(QFileInfo::exists(places.path(u"Program Files/outside.png"_qs)));
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).filter(u".~setup"_qs), QStringList());
}

TEST_F(Install, WritesTheDelphiValuesInOrder)
{
    const QString target = places.path(u"inst"_qs);
    install(u"VssD3.so"_qs, target);
    // Assoc, Options and Intl are written in that order beneath the settings key.
    EXPECT_EQ(keyNames(Hive::CurrentUser, DelphiSettings), (QStringList{u"Assoc"_qs, u"Options"_qs, u"Intl"_qs}));
    EXPECT_EQ(valueNames(Hive::CurrentUser, DelphiSettings + u"\\Assoc"_qs),
              (QStringList{u".pas"_qs, u".dpr"_qs, u".dpk"_qs, u".tlb"_qs}));
    // Lists of patterns are stored as one string with carriage returns between the entries.
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Assoc"_qs, u".dpr"_qs),
              u"*.dof\r*.tlb\r*.dcr\r*.dsk\r*.res\r*.cfg"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Assoc"_qs, u".tlb"_qs), u"*_tlb.pas\r*_tlb.dcr"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Options"_qs, u"DontCheckIn"_qs), u"vss.qgt\r*.scc"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Options"_qs, u"AsciiViewer"_qs), u"xdg-open"_qs);
    // VcsManager names the entry library (QGT...), while DllName below names the add-in library
    // (Vss...).
    EXPECT_EQ(readValue(Hive::CurrentUser, u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, u"VcsManager"_qs),
              target + u"/QGTD3.so"_qs);
    EXPECT_EQ(valueNames(Hive::CurrentUser, DelphiSettings + u"\\Intl"_qs),
              (QStringList{u"DelphiLang"_qs, u"SSLang"_qs}));
    EXPECT_EQ(keyNames(Hive::CurrentUser, DelphiSettings + u"\\Intl"_qs), (QStringList{u"IDE"_qs, u"SourceSafe"_qs}));
    EXPECT_EQ(keyNames(Hive::CurrentUser, DelphiSettings + u"\\Intl\\IDE"_qs),
              (QStringList{u"English"_qs, u"German"_qs, u"French"_qs}));
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Intl\\IDE\\German"_qs, u"Read Only"_qs),
              u"Nur Lesen"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Intl\\IDE\\French"_qs, u"Read Only"_qs),
              u"Lecture seule"_qs);
    const QString german = DelphiSettings + u"\\Intl\\SourceSafe\\German"_qs;
    EXPECT_EQ(valueNames(Hive::CurrentUser, german), (QStringList{u"Change"_qs, u"Del"_qs, u"Ins"_qs}));
    const QString change = readValue(Hive::CurrentUser, german, u"Change"_qs).value_or(QString());
    EXPECT_EQ(change, u"\u00C4nderung"_qs);
    // U+00C4 has the Latin-1 byte 196, so the word also survives a one-byte conversion, which
    // would give '?' for a character it cannot hold.
    EXPECT_EQ(change.toLatin1().at(0), char(196));
    EXPECT_EQ(readValue(Hive::CurrentUser, german, u"Del"_qs), u"Enf"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, german, u"Ins"_qs), u"Einfg"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Intl\\SourceSafe\\French"_qs, u"Change"_qs),
              u"Modif"_qs);
    EXPECT_EQ(readValue(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\Help"_qs, u"Quill.html"_qs), target);
    // The uninstall key ends in the kind code: 13 here, 23 for C++Builder and 100 or more for
    // other letters.
    const QString uninstall = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate13"_qs;
    EXPECT_EQ(valueNames(Hive::LocalMachine, uninstall), (QStringList{u"DisplayName"_qs, u"UninstallString"_qs}));
    EXPECT_EQ(readValue(Hive::LocalMachine, uninstall, u"DisplayName"_qs), u"Quillgate 1.4 for Delphi 3"_qs);
    // The uninstall command is the copied Setup followed by "/u", the kind code and the add-in
    // library's name.
    EXPECT_EQ(readValue(Hive::LocalMachine, uninstall, u"UninstallString"_qs),
              places.windowsDir() + u"/QuillUnins /u 13 VssD3.so"_qs);
    // Only Path and DllName sit directly under the settings key, written last.
    EXPECT_EQ(valueNames(Hive::CurrentUser, DelphiSettings), (QStringList{u"Path"_qs, u"DllName"_qs}));
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings, u"Path"_qs), target);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings, u"DllName"_qs), target + u"/VssD3.so"_qs);
}

TEST_F(Install, StoresTheGermanChangeWordAsTheHiveKeepsText)
{
    install(u"VssD3.so"_qs, places.path(u"inst"_qs));
    QFile hive(qgt::reg::registryDirectory() + u"/user.reg"_qs);
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    // The hive file holds the value as UTF-8 text: Ä is the two bytes C3 84, not the single
    // Latin-1 byte.
    EXPECT_TRUE(hive.readAll().contains("\"Change\"=\"\xC3\x84nderung\""));
}

TEST_F(Install, ACBuilderDistributionWritesOnlyItsTwoAssociations)
{
    install(u"VssB3.so"_qs, places.path(u"inst"_qs));
    EXPECT_EQ(valueNames(Hive::CurrentUser, BuilderSettings + u"\\Assoc"_qs), (QStringList{u".bpr"_qs, u".cpp"_qs}));
    EXPECT_EQ(readValue(Hive::CurrentUser, BuilderSettings + u"\\Assoc"_qs, u".cpp"_qs),
              u"*.dfm\r*.hpp\r*.h\r*.idl"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, BuilderSettings + u"\\Assoc"_qs, u".bpr"_qs), u"*.cpp\r*.dsk\r*.res"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, u"Software\\Borland\\C++Builder\\3.0\\Version Control"_qs, u"VcsManager"_qs),
              places.path(u"inst/QGTB3.so"_qs));
    EXPECT_EQ(readValue(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate23"_qs,
                        u"DisplayName"_qs),
              u"Quillgate 1.4 for C++ Builder 3"_qs);
    // A C++Builder install leaves the Delphi settings untouched.
    EXPECT_FALSE(keyExists(Hive::CurrentUser, DelphiSettings));
}

TEST_F(Install, ALetterOtherThanDOrBGivesAKindOfAHundredOrMoreAndNoAssociations)
{
    install(u"VssX3.so"_qs, places.path(u"inst"_qs));
    EXPECT_GE(kind.KindCode, 100);
    EXPECT_TRUE(kind.DisplayName.isEmpty());
    // With no IDE key the settings key is the product's own.
    const QString settings = u"Software\\Tessaline\\Quillgate"_qs;
    // An unknown letter gets no associations, though Options and the uninstall entry are still
    // written.
    EXPECT_FALSE(keyExists(Hive::CurrentUser, settings + u"\\Assoc"_qs));
    EXPECT_EQ(readValue(Hive::CurrentUser, settings + u"\\Options"_qs, u"DontCheckIn"_qs), u"vss.qgt\r*.scc"_qs);
    EXPECT_EQ(readValue(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate103"_qs,
                        u"DisplayName"_qs),
              u"Quillgate 1.4 for "_qs);
}

TEST_F(Install, ASecondInstallationOverwritesButKeepsTheUsersLists)
{
    const QString target = places.path(u"inst"_qs);
    install(u"VssD3.so"_qs, target, u"first"_qs);
    const QString assoc = DelphiSettings + u"\\Assoc"_qs, options = DelphiSettings + u"\\Options"_qs;
    // These edits stand for a user's own settings; the second run must keep the lists but reset
    // VcsManager and the translated texts.
    test::writeValue(Hive::CurrentUser, assoc, u".pas"_qs, u"*.dfm"_qs);
    test::writeValue(Hive::CurrentUser, options, u"DontCheckIn"_qs, u"*.bak"_qs);
    test::writeValue(Hive::CurrentUser, options, u"AsciiViewer"_qs, u"kate"_qs);
    test::writeValue(Hive::CurrentUser, u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, u"VcsManager"_qs,
                     u"/elsewhere/QGTD3.so"_qs);
    test::writeValue(Hive::CurrentUser, DelphiSettings + u"\\Intl\\IDE\\German"_qs, u"Read Only"_qs, u"x"_qs);
    // A file edited by the user is overwritten anyway: only registry lists are kept.
    test::writeFile(target + u"/Syntax.ini"_qs, "changed by the user");

    const QString second = places.makeDistribution(u"second"_qs, u"VssD3.so"_qs, u"second"_qs);
    QFile::remove(second + u"/Readme.txt"_qs);
    // The kind from the first install is reused, so both runs install the same IDE.
    TInstall(target, kind, places.placesFor(second)).Run();

    EXPECT_EQ(test::fileText(target + u"/VssD3.so"_qs), u"VssD3.so second"_qs);
    EXPECT_EQ(test::fileText(target + u"/Syntax.ini"_qs), u"Syntax.ini second"_qs);
    EXPECT_EQ(test::fileText(places.windowsDir() + u"/QuillUnins"_qs), u"Setup second"_qs);
    // A file missing from the distribution is skipped without a word.
    EXPECT_EQ(test::fileText(target + u"/Readme.txt"_qs), u"Readme.txt first"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, assoc, u".pas"_qs), u"*.dfm"_qs);
    // A value the user did not change keeps the list the first install wrote.
    EXPECT_EQ(readValue(Hive::CurrentUser, assoc, u".dpr"_qs), u"*.dof\r*.tlb\r*.dcr\r*.dsk\r*.res\r*.cfg"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, options, u"DontCheckIn"_qs), u"*.bak"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, options, u"AsciiViewer"_qs), u"kate"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, u"VcsManager"_qs),
              target + u"/QGTD3.so"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings + u"\\Intl\\IDE\\German"_qs, u"Read Only"_qs),
              u"Nur Lesen"_qs);
}

TEST_F(Install, ATrailingSeparatorIsStoredAsTyped)
{
    const QString typed = places.path(u"inst/"_qs);
    install(u"VssD3.so"_qs, typed);
    // Typed "inst/" is stored unchanged, and joining gives "inst//VssD3.so", which still names the
    // file inside inst.
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings, u"Path"_qs), typed);
    EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings, u"DllName"_qs), typed + u"/VssD3.so"_qs);
    EXPECT_EQ(readValue(Hive::CurrentUser, u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, u"VcsManager"_qs),
              typed + u"/QGTD3.so"_qs);
    EXPECT_TRUE(QFileInfo::exists(places.path(u"inst/VssD3.so"_qs)));
}

// Restores the process's current folder and the home folder.
class SetupWorkingPlace {
public:
    // The current folder and HOME are saved before being changed, and the destructor restores them
    // at the end of each loop pass, so one case's place never leaks into the next or into other
    // tests.
    SetupWorkingPlace(const QString &current, const QString &home)
        : m_current(QDir::currentPath()), m_home(qgetenv("HOME"))
    {
        QDir::setCurrent(current);
        // QDir::homePath follows HOME on Unix, so "~" resolves to the test's home folder.
        qputenv("HOME", QFile::encodeName(home));
    }
    ~SetupWorkingPlace()
    {
        QDir::setCurrent(m_current);
        qputenv("HOME", m_home);
    }

private:
    QString m_current;
    QByteArray m_home;
};

TEST_F(Install, ATypedFolderIsMadeAbsoluteBeforeAnythingIsStoredOrCopied)
{
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    const QString home = places.path(u"home"_qs);
    QDir().mkpath(home);
    kind = ProductKindOf(u"VssD3.so"_qs);
    const struct {
        const char *typed;
        QString folder;
    } cases[] = {{"~/Quillgate", home + u"/Quillgate"_qs},
                 {"~", home},
                 {"Quillgate Here", places.programFiles() + u"/Quillgate Here"_qs},
                 {"sub/../Quillgate", places.programFiles() + u"/sub/../Quillgate"_qs}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Setup runs in the distribution folder: a relative path would land there.
        SetupWorkingPlace place(dist, home);
        TInstall install(QString::fromUtf8(c.typed), kind, places.placesFor(dist));
        EXPECT_EQ(install.InstallDirectory, c.folder);
        install.Run();
        EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings, u"Path"_qs), c.folder);
        EXPECT_EQ(readValue(Hive::CurrentUser, DelphiSettings, u"DllName"_qs), c.folder + u"/VssD3.so"_qs);
        EXPECT_EQ(readValue(Hive::CurrentUser, u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, u"VcsManager"_qs),
                  c.folder + u"/QGTD3.so"_qs);
        EXPECT_TRUE(QFileInfo(c.folder + u"/QGTD3.so"_qs).isFile());
    }
    // Setup's current folder is the distribution, so a relative folder left unresolved would have
    // appeared here; only the distribution's own pictures folder is found.
    EXPECT_EQ(QDir(dist).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"pictures"_qs});
}

// Something stands where a file of the installation must go (a folder of
// that name), so its copy fails whoever runs Setup.
struct CopyFailure {
    const char *blocked; // a path inside the install folder, or "-" for the
                         // add-in library missing from the distribution
    const char *named;   // what the message names
    const char *name;    // of the test case
};

// Shares the Install fixture's places, so each parameter gets fresh folders.
class InstallCopyFailure : public Install, public ::testing::WithParamInterface<CopyFailure> {};

TEST_P(InstallCopyFailure, IsAnErrorNamingTheFileAndNothingIsRegistered)
{
    const CopyFailure &c = GetParam();
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    const QString target = places.path(u"inst"_qs);
    // "-" removes the add-in library so its copy fails for being absent; otherwise a folder with a
    // child stands at the target path, so the file can be neither replaced nor removed.
    if (QLatin1String(c.blocked) == u"-")
        QFile::remove(dist + u"/VssD3.so"_qs);
    else
        QDir().mkpath(target + u'/' + QLatin1String(c.blocked) + u"/in the way"_qs);
    kind = ProductKindOf(u"VssD3.so"_qs);
    TInstall install(target, kind, places.placesFor(dist));
    try {
        install.Run();
        ADD_FAILURE() << "no error";
    } catch (const vcl::Exception &e) {
        // Each failure is listed as "name: reason", so the file's name followed by a colon shows
        // it was named.
        EXPECT_TRUE(e.message().contains(QLatin1String(c.named) + u": "_qs)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"Nothing was registered"_qs));
    }
    EXPECT_FALSE(keyExists(Hive::CurrentUser, DelphiSettings));
    EXPECT_FALSE(readValue(Hive::CurrentUser, u"Software\\Borland\\Delphi\\3.0\\Version Control"_qs, u"VcsManager"_qs)
                     .has_value());
    EXPECT_FALSE(
        keyExists(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate13"_qs));
    // The other copies were still made: the message lists only what failed.
    EXPECT_TRUE(QFileInfo::exists(target + u"/Readme.txt"_qs));
}

// The last field names each instantiated case.
INSTANTIATE_TEST_SUITE_P(Files, InstallCopyFailure,
                         ::testing::Values(CopyFailure{"VssD3.so", "VssD3.so", "AddinLibrary"},
                                           CopyFailure{"QGTD3.so", "QGTD3.so", "EntryLibrary"},
                                           CopyFailure{"Syntax.ini", "Syntax.ini", "SyntaxLists"},
                                           CopyFailure{"-", "VssD3.so", "AddinLibraryMissing"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(Install, AFolderTheUserCannotWriteIsAnErrorAndNothingIsRegistered)
{
    // The superuser ignores permission bits, so the folder below would still be writable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser; InstallCopyFailure covers the failed copies";
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    const QString target = places.path(u"readonly"_qs);
    QDir().mkpath(target);
    // Read and search only: the folder exists but no file can be created in it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    kind = ProductKindOf(u"VssD3.so"_qs);
    EXPECT_THROW(TInstall(target, kind, places.placesFor(dist)).Run(), vcl::Exception);
    EXPECT_FALSE(keyExists(Hive::CurrentUser, DelphiSettings));
    // Gives the owner write permission back, which removing the folder's entries afterwards needs.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Install, AFolderHoldingAnotherIdesInstallationIsRefusedBeforeAnythingIsCopied)
{
    const QString target = places.path(u"shared"_qs);
    // C++Builder is installed first, so its add-in library VssB3.so is what the Delphi run finds
    // there.
    install(u"VssB3.so"_qs, target, u"builder"_qs);
    const QString dist = places.makeDistribution(u"delphi"_qs, u"VssD3.so"_qs, u"delphi"_qs);
    kind = ProductKindOf(u"VssD3.so"_qs);
    try {
        TInstall(target, kind, places.placesFor(dist)).Run();
        ADD_FAILURE() << "no error";
    } catch (const vcl::Exception &e) {
        EXPECT_EQ(e.message(), target
                                   + u" holds the Quillgate installation for C++ Builder 3. Each IDE needs a "
                                     u"folder of its own, with its own updates: choose another folder"_qs);
    }
    // C++Builder's update channel is still its own.
    EXPECT_EQ(test::fileText(target + u"/QGTUpd.dat"_qs), u"QGTUpd.dat builder"_qs);
    EXPECT_FALSE(QFileInfo::exists(target + u"/VssD3.so"_qs));
    EXPECT_FALSE(keyExists(Hive::CurrentUser, DelphiSettings));
    // Installing the same IDE there again is a plain re-installation.
    install(u"VssB3.so"_qs, target, u"again"_qs);
    EXPECT_EQ(test::fileText(target + u"/QGTUpd.dat"_qs), u"QGTUpd.dat again"_qs);
}

TEST_F(Install, AnInstallationOverAnInterruptedUpdateForgetsThatUpdate)
{
    // Left by an update that was killed: had its journal stayed, the next
    // start of the IDE would finish or undo that update over these files.
    const QString target = places.path(u"inst"_qs);
    // A journal and a staged ".qgtnew" build stand for an update killed halfway; both must be gone
    // after installing.
    test::writeFile(target + u"/QGTUpd.journal"_qs, "QGTUpd journal 1\n");
    test::writeFile(target + u"/VssD3.so.qgtnew"_qs, "a staged build");
    install(u"VssD3.so"_qs, target, u"again"_qs);
    EXPECT_EQ(test::fileText(target + u"/VssD3.so"_qs), u"VssD3.so again"_qs);
    EXPECT_FALSE(QFileInfo::exists(target + u"/QGTUpd.journal"_qs));
    EXPECT_FALSE(QFileInfo::exists(target + u"/VssD3.so.qgtnew"_qs));
}

TEST_F(Install, AnEmptyDirectoryIsAnErrorBeforeAnythingIsWritten)
{
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    kind = ProductKindOf(u"VssD3.so"_qs);
    // An empty directory text must fail before the uninstaller is copied or any value written.
    TInstall install(QString(), kind, places.placesFor(dist));
    try {
        install.Run();
        FAIL() << "no error";
    } catch (const vcl::Exception &e) {
        EXPECT_EQ(e.message(), u"Unable to create directory"_qs);
    }
    EXPECT_FALSE(keyExists(Hive::CurrentUser, DelphiSettings));
    EXPECT_FALSE(QFileInfo::exists(places.windowsDir() + u"/QuillUnins"_qs));
}

TEST_F(Install, ARegistryThatCannotBeWrittenEndsTheInstallationAfterTheFiles)
{
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    kind = ProductKindOf(u"VssD3.so"_qs);
    // A user hive that is not a hive makes the first current-user write throw RegistryError.
    test::writeFile(qgt::reg::registryDirectory() + u"/user.reg"_qs, "this is no hive\n");
    TInstall install(places.path(u"inst"_qs), kind, places.placesFor(dist));
    EXPECT_THROW(install.Run(), qgt::reg::RegistryError);
    // Files copied before the registry step stay, and the uninstall entry is never written.
    EXPECT_TRUE(QFileInfo::exists(places.path(u"inst/VssD3.so"_qs)));
    EXPECT_FALSE(
        keyExists(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate13"_qs));
}

TEST_F(Install, WithoutAWindowsDirectoryTheUninstallerIsNotCopied)
{
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    kind = ProductKindOf(u"VssD3.so"_qs);
    TInstallPlaces where = places.placesFor(dist);
    where.WindowsDirectory.clear();
    TInstall(places.path(u"inst"_qs), kind, where).CopyFiles();
    EXPECT_TRUE(QFileInfo::exists(places.path(u"inst/VssD3.so"_qs)));
    EXPECT_FALSE(QFileInfo::exists(u"/QuillUnins"_qs));
}

TEST_F(Install, WithoutTheHelpKeyTheHelpValueIsSkipped)
{
    // Without the help key the value is skipped and the key is not created, while later values are
    // still written.
    Registry(Hive::LocalMachine).deleteKey(u"Software\\Microsoft\\Windows\\Help"_qs);
    install(u"VssD3.so"_qs, places.path(u"inst"_qs));
    EXPECT_FALSE(keyExists(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\Help"_qs));
    EXPECT_TRUE(readValue(Hive::CurrentUser, DelphiSettings, u"DllName"_qs).has_value());
}

// The class whose registered server path the two SourceSafe tests read.
const QString DatabaseClass = u"{783CD4E4-9D54-11CF-B8EE-00608CC9A71F}"_qs;

TEST_F(Install, RegistersSourceSafesServerFoundBesideItsControlLibrary)
{
    // Nothing may be registered beforehand, or the test could not tell the install step did it.
    ASSERT_TRUE(win::registeredServerPath(DatabaseClass).isEmpty());
    // SCCServerPath points at a control library in the test's binary folder; the server registered
    // must be SSAPI.so from that same folder.
    test::writeValue(Hive::LocalMachine, u"Software\\Microsoft\\SourceSafe"_qs, u"SCCServerPath"_qs,
                     qgt::test::binDir() + u"/SSSCC.DLL"_qs);
    install(u"VssD3.so"_qs, places.path(u"inst"_qs));
    // Canonical paths are compared so that symbolic links or doubled separators do not matter.
    EXPECT_EQ(QFileInfo(win::registeredServerPath(DatabaseClass)).canonicalFilePath(),
              QFileInfo(qgt::test::binDir() + u"/SSAPI.so"_qs).canonicalFilePath());
}

TEST_F(Install, WithoutSourceSafeTheServerStepEndsSilently)
{
    install(u"VssD3.so"_qs, places.path(u"inst"_qs));
    // Without SCCServerPath nothing is registered and the install still completes.
    EXPECT_TRUE(win::registeredServerPath(DatabaseClass).isEmpty());
    EXPECT_TRUE(readValue(Hive::CurrentUser, DelphiSettings, u"DllName"_qs).has_value());
}

TEST(ManualReferences, KeepsRelativeFilesOnly)
{
    test::SetupPlaces places;
    const QString manual = places.path(u"Quill.html"_qs);
    test::writeFile(manual, "<a href='#top'>x</a><img SRC=\"pics/a.png\"><img src=\"pics/a.png\">"
                            "<a href=\"other.html#part\">o</a><img src=\"/etc/passwd\"><img src=\"../up.png\">"
                            "<a href=\"mailto:x@example.com\">m</a><a href=\"Quill.html#x\">self</a>"
                            "<img src=\"pics/../../up.png\"><img src=\"p?x=1\">");
    // Anchor-only, absolute, "..", scheme, query and the page's own name are dropped;
    // "other.html#part" loses its anchor and the two pics/a.png references give one entry.
    EXPECT_EQ(ManualReferences(manual), (QStringList{u"pics/a.png"_qs, u"other.html"_qs}));
    // A manual that does not exist yields an empty list rather than an error.
    EXPECT_EQ(ManualReferences(places.path(u"missing.html"_qs)), QStringList());
}

} // namespace
} // namespace qgt::setup
