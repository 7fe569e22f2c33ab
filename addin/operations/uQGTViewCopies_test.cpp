// The copies the view commands hand to programs outside the add-in: they
// outlive the command for a program that reads its file late, they do not
// hold the command while the program runs, they go when the add-in unloads,
// and the next start removes what a crash left, never what a running
// instance still shows. Real programs throughout: shell scripts as viewers,
// and other instances of the copies in processes of their own
// (qgt-viewcopies-peer).
#include "ViewCommandsTestSupport.h"

#include "core/uQGTException.h"
#include "win/PrivateTemp.h"
#include "win/Processes.h"

#include <QProcess>
#include <sys/stat.h>

namespace {

using qgt::operations::viewtest::SearchPathFirst;
using qgt::operations::viewtest::ViewCommandsTest;

// The ways a command hands a copy to a program outside the add-in.
enum class Handing { TextViewer, DesktopApplication, DifferenceProgram };

const struct {
    const char *name;
    Handing how;
    QByteArray given; // what the program's first argument holds
} kHandings[] = {
    {"the text viewer shows a version", Handing::TextViewer, "notes, version 1\n"},
    {"the desktop's application shows a type library", Handing::DesktopApplication, QByteArray("MSFT\0\1\2", 7)},
    {"the difference program compares a version", Handing::DifferenceProgram, "unit Main;\n"},
};

class ViewCopiesTest : public ViewCommandsTest {
protected:
    void SetUp() override
    {
        ViewCommandsTest::SetUp();
        add("Notes.txt", "notes, version 1\n");
        add("Types.tlb", QByteArray("MSFT\0\1\2", 7), true);
        add("Main.pas", "unit Main;\n");
        changeLocal("Main.pas", "unit Main;\n{ local }\n");
    }

    // Runs the command that hands the program made of `body` a copy in the
    // way of `how`; the command and its object are gone when this returns.
    // The desktop's application is "xdg-open" on the search path.
    void handTo(Handing how, const QString &tag, const QByteArray &body)
    {
        switch (how) {
        case Handing::TextViewer:
            setTextViewer(quoted(script(tag + " viewer", body)));
            commands()->ViewItem(*item("Notes.txt"));
            break;
        case Handing::DesktopApplication: {
            script(tag + "/xdg-open", body);
            const SearchPathFirst desktop(path(tag));
            commands()->ViewItem(*item("Types.tlb"));
            break;
        }
        case Handing::DifferenceProgram:
            setDiffViewer(quoted(script(tag + " differ", body)));
            commands()->CompareWithLocal(*item("Main.pas"));
            break;
        }
    }

    // Starts another instance that keeps a copy of `source`; the copy's path.
    QString startPeer(QProcess &peer, const QString &mode, const QString &source)
    {
        peer.start(qgt::test::programPath("qgt-viewcopies-peer"), {mode, source});
        EXPECT_TRUE(peer.waitForStarted()) << peer.errorString().toStdString();
        while (!peer.canReadLine() && peer.waitForReadyRead(60 * 1000)) {
        }
        return QFile::decodeName(peer.readLine().trimmed());
    }

    // An empty file (and its folder) that is none of the add-in's.
    static QString plant(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        touch(file);
        return file;
    }
    static mode_t modeOf(const QString &file)
    {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        return info.st_mode & 0777;
    }
};

TEST_F(ViewCopiesTest, AProgramThatReadsItsFileAfterItsLauncherEndedStillFindsTheCopy)
{
    int n = 0;
    for (const auto &handing : kHandings) {
        SCOPED_TRACE(handing.name);
        const QString tag = QStringLiteral("late%1").arg(++n);
        const QByteArray go = QFile::encodeName(path(tag + ".go"));
        const QByteArray out = QFile::encodeName(path(tag + ".out"));
        // As xdg-open does on a desktop: the launcher passes the file on and
        // ends; what shows it reads it later (here: once the test says so).
        handTo(handing.how, tag,
               "file=$1\n(i=0; while [ ! -e '" + go
                   + "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                     " cat \"$file\" > '"
                   + out + ".tmp' 2>&1; mv '" + out + ".tmp' '" + out + "') </dev/null >/dev/null 2>&1 &\n");
        touch(QFile::decodeName(go));
        ASSERT_TRUE(waitForFile(QFile::decodeName(out)));
        EXPECT_EQ(readAll(QFile::decodeName(out)), handing.given);
    }
}

TEST_F(ViewCopiesTest, AProgramThatStaysOpenDoesNotHoldTheCommand)
{
    // Were a command to wait for its program to end, nothing but the program
    // ending would bring it back.
    QGTGlobals().IdleWaitMs = 10 * 60 * 1000;
    QGTGlobals().ProcessWaitMs = 10 * 60 * 1000;
    int n = 0;
    for (const auto &handing : kHandings) {
        SCOPED_TRACE(handing.name);
        const QString tag = QStringLiteral("open%1").arg(++n);
        const QByteArray started = QFile::encodeName(path(tag + ".pid"));
        const QByteArray quit = QFile::encodeName(path(tag + ".quit"));
        // Runs until told to quit (or half a minute has passed, so that a
        // failing run ends).
        handTo(handing.how, tag,
               "echo $$ > '" + started + ".tmp'; mv '" + started + ".tmp' '" + started + "'\ni=0; while [ ! -e '" + quit
                   + "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n");
        ASSERT_TRUE(waitForFile(QFile::decodeName(started)));
        const qint64 pid = readAll(QFile::decodeName(started)).trimmed().toLongLong();
        EXPECT_TRUE(qgt::win::processRunning(pid)) << "the command came back only when its program had ended";
        touch(QFile::decodeName(quit));
    }
}

TEST_F(ViewCopiesTest, AHandedCopyStaysReadOnlyUntilTheAddInUnloadsAndTheRestGoWithTheCommand)
{
    QString viewer;
    const QString shown = recorder("viewer", viewer);
    setTextViewer(quoted(viewer));
    const QString forms = qgt::test::testDataDir() + "/forms/";
    add("Main.dfm", readAll(forms + "hello_hello.dfm"), true);
    // The fetched form goes with the command; its text, which the viewer
    // is given, stays.
    commands()->ViewItem(*item("Main.dfm"));
    ASSERT_TRUE(waitForFile(shown));
    const QString copy = QString::fromUtf8(readAll(shown).split('|').first());
    const QString folder = QGTViewCopies().Folder();
    EXPECT_EQ(copies(), QStringList{QFileInfo(copy).fileName()});
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(',').toStdString();
    EXPECT_TRUE(copy.startsWith(folder)) << copy.toStdString();
    EXPECT_EQ(modeOf(copy), mode_t(0400));

    FinalizeSingletons(); // the add-in unloads
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder.chopped(1) + ".lock"));
}

TEST_F(ViewCopiesTest, ACopyForAProgramThatCannotStartGoesWithTheCommand)
{
    setTextViewer(quoted(path("no such viewer")));
    EXPECT_THROW(commands()->ViewItem(*item("Notes.txt")), EQGTException);
    EXPECT_TRUE(copies().isEmpty()) << copies().join(',').toStdString();
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(',').toStdString();
}

TEST_F(ViewCopiesTest, NothingButTheCommandsOwnTemporaryFilesIsEverKept)
{
    const QString mine = writeFile("my work/App/Mine.pas", "mine");
    const QString nested = writeFile("tmp/" + QDir(qgt::win::privateTempDirectory()).dirName() + "/sub/x.pas", "x");
    for (const QString &file : {mine, nested}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_THROW(QGTViewCopies().Keep(file), EQGTException);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
    EXPECT_TRUE(copies().isEmpty()) << copies().join(',').toStdString();
}

TEST_F(ViewCopiesTest, TheNextStartRemovesWhatACrashLeftButNoRunningInstancesCopies)
{
    const QString source = writeFile("Unit1.pas", "unit Unit1;\n");
    QProcess crashed, running;
    const QString crashedCopy = startPeer(crashed, "crash", source);
    ASSERT_TRUE(crashed.waitForFinished(60 * 1000));
    const QString runningCopy = startPeer(running, "live", source);
    ASSERT_TRUE(QFileInfo::exists(crashedCopy)) << crashedCopy.toStdString();
    ASSERT_TRUE(QFileInfo::exists(runningCopy)) << runningCopy.toStdString();
    const QString crashedFolder = QFileInfo(crashedCopy).absolutePath();
    // This process's own copies, and what is not an instance's.
    const QString own = qgt::win::createTempFile(QGTViewCopies().Folder(), "Own.pas");
    const QString root = TQGTViewCopies::Root();
    const QString privateFolder = qgt::win::privateTempDirectory();
    const QStringList strangers = {plant(privateFolder + "x.pas"), plant(privateFolder + "7-abcdef.lock"),
                                   plant(privateFolder + "7-abcdef/x.pas"), plant(root + "notes.txt"),
                                   plant(root + "42-abcdef/a.pas")};

    QGTViewCopies().RemoveLeftovers();

    EXPECT_FALSE(QFileInfo::exists(crashedFolder)) << crashedFolder.toStdString();
    EXPECT_FALSE(QFileInfo::exists(crashedFolder + ".lock"));
    EXPECT_TRUE(QFileInfo::exists(runningCopy));
    EXPECT_TRUE(QFileInfo::exists(own));
    for (const QString &stranger : strangers)
        EXPECT_TRUE(QFileInfo::exists(stranger)) << stranger.toStdString();

    // The running instance ends normally and takes its copies with it.
    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished(60 * 1000));
    EXPECT_EQ(running.exitCode(), 0) << running.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(runningCopy).absolutePath()));
}

} // namespace
