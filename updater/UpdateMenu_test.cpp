// The add-in's "Check &Updates..." in the IDE host: the real add-in, loaded
// through its entry library, starts the update checker of its install
// folder without "Quiet" and stores no date.
#include "IdeHost.h"
#include "Personality.h"
#include "VersionControl.h"

#include "TestSupport.h"
#include "registry/Registry.h"
#include "win/FileNames.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qgt::ide;

namespace {

QString library(const char *base)
{
    // The path of a library built into the tests' bin folder, under the platform's file name for
    // `base`.
    return QDir(qgt::test::binDir()).filePath(qgt::win::libraryFileName(QString::fromLatin1(base)));
}

// Searches the menu and its submenus depth-first by object name. It returns the first match, or
// nullptr when there is none.
QAction *findItem(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (action->menu())
            if (QAction *found = findItem(action->menu(), name))
                return found;
    }
    return nullptr;
}

} // namespace

// A shell script stands in for QGTUpd in a temporary install folder. The registry points the IDE's
// version control at the entry library QGTD3, and Quillgate's Path at that folder.
TEST(UpdateMenu, CheckUpdatesStartsTheInstalledCheckerWithTheIdeKeyAndThisProcess)
{
    qgt::test::TempRegistry registry;
    qgt::test::RecordingResponder ui; // the update tip
    QTemporaryDir install;
    const QString pipe = install.filePath(QStringLiteral("arguments"));
    // Opening the FIFO for reading blocks until the script opens it to write, and readAll ends
    // when the script closes it. The test therefore waits for the started checker without polling.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile checker(install.filePath(QStringLiteral("QGTUpd")));
    ASSERT_TRUE(checker.open(QIODevice::WriteOnly));
    // printf '%s|' writes each argument followed by '|'. Two arguments "A" and "B" give "A|B|".
    checker.write("#!/bin/sh\nprintf '%s|' \"$@\" > '" + QFile::encodeName(pipe) + "'\n");
    checker.close();
    // The owner-execute bit is needed for the script to be started at all.
    checker.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Version Control"), true));
    reg.writeString(QStringLiteral("VcsManager"), library("QGTD3"));
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"), true));
    reg.writeString(QStringLiteral("Path"), install.path());
    reg.writeString(QStringLiteral("DllName"), library("VssD3"));
    reg.closeKey();

    IdeHost host(Personality::fromName(QStringLiteral("delphi3")));
    ASSERT_TRUE(host.loadVersionControl()) << host.versionControl()->lastError().toStdString();
    host.versionControl()->client()->QueryVerbCount(); // builds the menu
    QAction *item = findItem(host.versionControl()->menuItem()->menu(), QStringLiteral("QGTMnuHelpCheckUpdate"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Check &Updates..."));
    item->trigger();

    QFile reader(pipe);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    // Only the IDE key and this process's id are expected, with no Quiet.
    EXPECT_EQ(QString::fromUtf8(reader.readAll()),
              QStringLiteral("Delphi\\3.0|") + QString::number(QCoreApplication::applicationPid()) + u'|');
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options"), true));
    // A check started from the menu must not write LastCheck.
    EXPECT_FALSE(reg.valueExists(QStringLiteral("LastCheck")));
    reg.closeKey();
    host.shutdown();
}

// ---------------------------------------------------------------------------
// A whole update of the real add-in, then the IDE host loads what was
// installed. The update folder is made by hand here: the add-in of a debug
// build is tens of megabytes, which the publisher's script (with msexpand's
// check) takes minutes over; an uncompressed file is installed as it is.

#include "UpdateTestSupport.h"
#include "win/VersionString.h"

namespace {

class RealAddInUpdate : public qgt::updtest::UpdateFixture {
protected:
    // A copy of the built add-in without its debug information, stamped.
    static void stampedAddIn(const QString &target, const QString &version, const QString &scratch)
    {
        // The version text with a closing NUL replaces the .qgt_version section of a copy, and
        // objcopy strips the copy's debug information. The built library itself is left unchanged.
        // The 120-second limit allows for the size of a debug build.
        const QString stamp = scratch + QStringLiteral("/version");
        writeFile(stamp, version.toUtf8() + QByteArray(1, '\0'));
        QProcess objcopy;
        objcopy.start(QStringLiteral("objcopy"), {QStringLiteral("--strip-debug"), QStringLiteral("--update-section"),
                                                  QStringLiteral(".qgt_version=") + stamp, library("VssD3"), target});
        ASSERT_TRUE(objcopy.waitForFinished(120000));
        ASSERT_EQ(objcopy.exitCode(), 0) << objcopy.readAllStandardError().toStdString();
    }

    // Each line of /proc/self/maps that holds a slash contributes the text from its first slash,
    // the path of a mapped file. This shows which library files the process really loaded; a path
    // appears once per mapping.
    static QStringList mappedLibraries()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
        QStringList paths;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash >= 0)
                paths << QString::fromUtf8(line.mid(slash));
        }
        return paths;
    }
};

TEST_F(RealAddInUpdate, TheIdeHostLoadsTheNewlyInstalledAddIn)
{
    stampedAddIn(installed(QStringLiteral("VssD3.so")), QStringLiteral("1.4.0.7"), root.path());
    QDir().mkpath(site(QStringLiteral("d3")));
    stampedAddIn(site(QStringLiteral("d3/VssD3.so.z")), QStringLiteral("1.4.0.8"), root.path());
    resign(site(QStringLiteral("d3/VssD3.so.z")), QStringLiteral("VssD3.so.z"), QStringLiteral("1.4.0.8"));
    // The description is written by hand with one file. Size_0 is the real size of the
    // uncompressed VssD3.so.z, and the description is re-signed after it.
    writeFile(site(QStringLiteral("d3/Update.ini")),
              "[ALL]\r\nBuild=1.4.0.8\r\nSequence=1\r\n[Delphi\\3.0]\r\nUrl="
                  + server->url(QStringLiteral("d3/")).toUtf8()
                  + "\r\nFileCount=1\r\nFile_0=VssD3.so.z\r\nCFile_0=VssD3.so\r\nSize_0="
                  + QByteArray::number(QFileInfo(site(QStringLiteral("d3/VssD3.so.z"))).size()) + "\r\n");
    resign(site(QStringLiteral("d3/Update.ini")), QStringLiteral("Update.ini"), QStringLiteral("1.4.0.8"));
    // This points the checker in the program folder at the description just written.
    writeDat(server->url(QStringLiteral("d3/Update.ini")));

    qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Version Control"), true));
    reg.writeString(QStringLiteral("VcsManager"), library("QGTD3"));
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"), true));
    reg.writeString(QStringLiteral("Path"), installFolder);
    // DllName names the installed copy, so the entry library loads it and not the build's own
    // library.
    reg.writeString(QStringLiteral("DllName"), installed(QStringLiteral("VssD3.so")));
    reg.closeKey();

    ui->answer(qgt::vcl::mrYes); // install
    ui->answer(qgt::vcl::mrOk);  // the IDE is closed
    ui->answer(qgt::vcl::mrOk);  // updated
    runChecker({QStringLiteral("Delphi\\3.0"), QStringLiteral("0")});
    ASSERT_EQ(ui->messageTexts().last(), QStringLiteral("Quillgate is now updated!"));
    EXPECT_EQ(qgt::win::fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
    // The library replaced by the installation is kept as VssD3old.so.
    EXPECT_EQ(qgt::win::fileVersionString(installed(QStringLiteral("VssD3old.so"))), QStringLiteral("1.4.0.7"));

    ui->answer(qgt::vcl::mrOk); // the update tip
    IdeHost host(Personality::fromName(QStringLiteral("delphi3")));
    ASSERT_TRUE(host.loadVersionControl()) << host.versionControl()->lastError().toStdString();
    EXPECT_EQ(host.versionControl()->client()->QueryIdent(), QStringLiteral("Tessaline.Quillgate"));
    // canonicalFilePath is used because the maps file shows resolved paths. The build's own
    // library must not be mapped at all.
    EXPECT_TRUE(mappedLibraries().contains(QFileInfo(installed(QStringLiteral("VssD3.so"))).canonicalFilePath()));
    EXPECT_FALSE(mappedLibraries().contains(library("VssD3")));
    host.shutdown();
}

} // namespace

// ---------------------------------------------------------------------------
// An update killed half-way: the entry library has it finished before it
// loads the add-in, or loads nothing when the installation stays mixed.

#include "uInstallJournal.h"

namespace {

class InterruptedUpdate : public RealAddInUpdate {
protected:
    // The installation as QGTUpd leaves it when it dies after its first
    // rename: Syntax.Ini is new, the library 1.4.0.8 is still staged.
    void interruptedInstallation()
    {
        stampedAddIn(installed(QStringLiteral("VssD3.so")), QStringLiteral("1.4.0.7"), root.path());
        // The new library is still staged beside the old one, while Syntax.Ini already holds the
        // new text.
        stampedAddIn(installed(QStringLiteral("VssD3.so.qgtnew")), QStringLiteral("1.4.0.8"), root.path());
        ASSERT_TRUE(QFile::copy(installed(QStringLiteral("VssD3.so")), installed(QStringLiteral("VssD3old.so"))));
        writeFile(installed(QStringLiteral("Syntaxold.Ini")), "[Pascal]\r\nold");
        writeFile(installed(QStringLiteral("Syntax.Ini")), "[Pascal]\r\nnew");
        // Each entry pairs a file name with the hash of its new content, then of its old content.
        // For VssD3.so the new content is still in .qgtnew. For Syntax.Ini the new content is in
        // place and the old one is in Syntaxold.Ini.
        TInstallJournal journal;
        journal.IdeKey = QStringLiteral("Delphi\\3.0");
        journal.Build = QStringLiteral("1.4.0.8");
        journal.Sequence = 3;
        journal.Entries = {{QStringLiteral("VssD3.so"), FileHash(installed(QStringLiteral("VssD3.so.qgtnew"))),
                            FileHash(installed(QStringLiteral("VssD3.so")))},
                           {QStringLiteral("Syntax.Ini"), FileHash(installed(QStringLiteral("Syntax.Ini"))),
                            FileHash(installed(QStringLiteral("Syntaxold.Ini")))}};
        journal.WriteTo(installFolder);
        // The update checker of the installation, which the entry library runs.
        ASSERT_TRUE(QFile::copy(qgt::test::programPath(QStringLiteral("QGTUpd")), installed(QStringLiteral("QGTUpd"))));
        previousLibraryPath = qgetenv("LD_LIBRARY_PATH");
        // The copied program finds its shared libraries in the build folder. The previous value is
        // saved for the destructor.
        qputenv("LD_LIBRARY_PATH", QFile::encodeName(qgt::test::binDir()));
        writeFile(root.filePath(QStringLiteral("answers")), "");
        // An empty answers file is named, so the real QGTUpd takes its answers from it, and stops
        // with exit code 2 if that fails.
        qputenv("QGT_UPDATE_ANSWERS", QFile::encodeName(root.filePath(QStringLiteral("answers"))));

        qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Version Control"), true));
        reg.writeString(QStringLiteral("VcsManager"), library("QGTD3"));
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"), true));
        reg.writeString(QStringLiteral("Path"), installFolder);
        reg.writeString(QStringLiteral("DllName"), installed(QStringLiteral("VssD3.so")));
        reg.closeKey();
    }
    // A null previousLibraryPath means the variable was not set before, so it is unset rather than
    // set to an empty value.
    ~InterruptedUpdate() override
    {
        qunsetenv("QGT_UPDATE_ANSWERS");
        if (previousLibraryPath.isNull())
            qunsetenv("LD_LIBRARY_PATH");
        else
            qputenv("LD_LIBRARY_PATH", previousLibraryPath);
    }
    QByteArray previousLibraryPath;
};

} // namespace

TEST_F(InterruptedUpdate, TheEntryLibraryHasItCompletedBeforeTheAddInIsLoaded)
{
    interruptedInstallation();
    ui->answer(qgt::vcl::mrOk); // the update tip
    IdeHost host(Personality::fromName(QStringLiteral("delphi3")));
    ASSERT_TRUE(host.loadVersionControl()) << host.versionControl()->lastError().toStdString();
    EXPECT_EQ(qgt::win::fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
    EXPECT_FALSE(TInstallJournal::ExistsIn(installFolder));
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("VssD3.so.qgtnew"))));
    EXPECT_TRUE(mappedLibraries().contains(QFileInfo(installed(QStringLiteral("VssD3.so"))).canonicalFilePath()));
    host.shutdown();
}

// With both the staged library and the Syntax.Ini backup removed, the update can be neither
// completed nor undone. Loading is refused, and the journal stays for a later attempt.
TEST_F(InterruptedUpdate, AnInstallationThatStaysMixedIsNotLoaded)
{
    interruptedInstallation();
    // Neither forward (the staged library is gone) nor back (so is the backup).
    QFile::remove(installed(QStringLiteral("VssD3.so.qgtnew")));
    QFile::remove(installed(QStringLiteral("Syntaxold.Ini")));
    IdeHost host(Personality::fromName(QStringLiteral("delphi3")));
    EXPECT_FALSE(host.loadVersionControl());
    EXPECT_TRUE(TInstallJournal::ExistsIn(installFolder));
    EXPECT_FALSE(mappedLibraries().contains(QFileInfo(installed(QStringLiteral("VssD3.so"))).canonicalFilePath()));
    host.shutdown();
}
