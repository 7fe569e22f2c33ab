/*
 * Runs the updater's checker end to end against a local test server through UpdateFixture. Each
 * test publishes a build, writes the address file, queues answers for the fake UI in the order the
 * checker is expected to ask, and runs the checker with an IDE key, a process id and an optional
 * quiet flag. It then inspects the messages shown, the windows opened, the paths fetched from the
 * server and the installed files. Hooks on windows.onShow let a test watch or drive the progress
 * window while a download is running. The last tests check the pure helpers (address decoding,
 * backup names, argument parsing) and the built libraries and windows without the fixture.
 */
#include "win/BuildVersion.h"
#include "win/FileNames.h"
#include "UpdateTestSupport.h"

#include "uFrmStatus.h"
#include "uFrmUpdateDetails.h"

#include "crypt.h"
#include "vcl/StatusBar.h"
#include "win/VersionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace qgt::updtest;
using namespace qgt::vcl;
using qgt::win::fileVersionString;

namespace {

// IDE key plus a process id of 0; the argument test below shows how the checker reads that id.
const QStringList Interactive{QStringLiteral("Delphi\\3.0"), QStringLiteral("0")};
// The third argument switches the checker to quiet mode; the argument test below shows that it
// matches regardless of case but must be the whole word.
const QStringList Quiet{QStringLiteral("Delphi\\3.0"), QStringLiteral("0"), QStringLiteral("Quiet")};

const QString Updated = QStringLiteral("Quillgate is now updated!");
// Messages use "\r" as their line break, so the expected texts must match it exactly.
const QString CloseRequest =
    QStringLiteral("Quillgate's 'AutoUpdate' will now update your software\rPlease close Delphi and press ok");

// Arguments that name a live process, so the checker keeps asking for that process to close until
// it has exited.
QStringList withPid(qint64 pid) { return {QStringLiteral("Delphi\\3.0"), QString::number(pid)}; }

// A port on 127.0.0.1 that nobody listens on.
int closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the server again leaves a port on which
    // connections are refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QByteArray noise(int size)
{
    QByteArray data(size, '\0');
    // A fixed seed makes the payload the same on every run.
    QRandomGenerator generator(5);
    for (char &c : data)
        c = char(generator.bounded(256));
    return data;
}

} // namespace

using UpdateChecker = UpdateFixture;

// With only the IDE key, the checker returns 0 without asking, showing or fetching anything.
TEST_F(UpdateChecker, OneArgumentOnlyShowsNothingAndFetchesNothing)
{
    publishThreeFiles();
    EXPECT_EQ(runChecker({QStringLiteral("Delphi\\3.0")}), 0);
    EXPECT_TRUE(ui->requests().empty());
    EXPECT_TRUE(windows.shown.isEmpty());
    EXPECT_TRUE(fetched().isEmpty());

    // The program itself too.
    QProcess program;
    // The built program binary is also started with the same single argument, to check that it
    // does nothing either, within 30 seconds.
    program.start(qgt::test::programPath(QStringLiteral("QGTUpd")), {QStringLiteral("Delphi\\3.0")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(fetched().isEmpty());
}

TEST_F(UpdateChecker, AnUnreachableServerIsSilentWhenQuietAndReportedOtherwise)
{
    installAddin(QStringLiteral("1.4.0.7"));
    writeDat(QStringLiteral("http://127.0.0.1:%1/d3/Update.ini").arg(closedPort()));

    // A quiet run fails without any dialog and without opening the progress window.
    runChecker(Quiet);
    EXPECT_TRUE(ui->requests().empty());
    EXPECT_TRUE(windows.shown.isEmpty()); // not even the progress window

    // Queued for the single error box that the interactive run shows.
    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts()[0].startsWith(QStringLiteral("Connection Failed!\rError Number:")))
        << ui->messageTexts()[0].toStdString();
    EXPECT_EQ(ui->requests()[0].flags, MB_ICONSTOP | 0x1000);
    EXPECT_EQ(ui->requests()[0].caption, QStringLiteral("Auto Update"));
    EXPECT_TRUE(windows.shown.contains(QStringLiteral("FrmStatus")));
    // A failed connection must not leave downloaded data in the checker's private temporary
    // folder.
    EXPECT_TRUE(privateTempIsEmpty());
}

TEST_F(UpdateChecker, ARedirectMeansTheFileDoesNotExist)
{
    publishThreeFiles();
    writeDat(server->url(QStringLiteral("moved/d3/Update.ini")));
    ui->answer(mrOk);
    runChecker(Interactive);
    // The redirect status is reported as a missing file with its code, and the target is never
    // requested, so only one path appears in fetched().
    EXPECT_EQ(ui->messageTexts(), QStringList{QStringLiteral("The file does not exist\rError Number:301")});
    EXPECT_EQ(fetched(), QStringList{QStringLiteral("/moved/d3/Update.ini")}); // not followed
}

// A newer build on the server shows the details dialog even in a quiet run.
TEST_F(UpdateChecker, AQuietRunWithANewerBuildShowsTheDetailsDialog)
{
    publishThreeFiles();
    QString label;
    // The handler reads the dialog's label while the dialog is still up, then declines with mrNo.
    ui->answerWith([&](const UiRequest &request) {
        auto *details = qobject_cast<TFrmUpdateDetails *>(request.dialog);
        label = details ? details->Label1->text() : QString();
        return UiAnswer{mrNo, {}, {}};
    });
    runChecker(Quiet);
    ASSERT_EQ(ui->requests().size(), 1u);
    EXPECT_EQ(ui->requests()[0].dialogClass, QStringLiteral("TFrmUpdateDetails"));
    EXPECT_EQ(label, QStringLiteral("Your Quillgate version is 1.4.0.7, And the version on the server is 1.4.0.8"));
    expectNothingInstalledChanged();
    // Declining stops the run after the description and its signature; no update file is
    // requested.
    EXPECT_EQ(fetched(), (QStringList{QStringLiteral("/d3/Update.ini"), QStringLiteral("/d3/Update.ini.minisig")}));
    EXPECT_TRUE(privateTempIsEmpty());
}

TEST_F(UpdateChecker, TheDetailsButtonUnfoldsThePublishersNotes)
{
    installAddin(QStringLiteral("1.4.0.7"));
    const QString notes = root.filePath(QStringLiteral("Whatsnew.txt"));
    writeFile(notes, "Check-in keeps the last comment.");
    // "--show-before" publishes the notes file, which the details dialog loads into its memo.
    publish(QStringLiteral("d3"), {makeBuild(QStringLiteral("1.4.0.8")) + QStringLiteral("/VssD3.so")},
            {QStringLiteral("--show-before"), notes});
    int heightBefore = 0;
    int heightAfter = 0;
    QString memo;
    bool memoShown = false;
    bool buttonEnabled = true;
    ui->answerWith([&](const UiRequest &request) {
        auto *details = qobject_cast<TFrmUpdateDetails *>(request.dialog);
        if (!details)
            return UiAnswer{mrCancel, {}, {}}; // not the dialog: the checks below fail
        heightBefore = details->height();
        // Unfolding the memo grows the dialog and disables the button, so it cannot unfold twice.
        details->BtnDetails->click();
        heightAfter = details->height();
        memo = details->mmDetails->toPlainText();
        memoShown = !details->mmDetails->isHidden();
        buttonEnabled = details->BtnDetails->isEnabled();
        details->BtnNo->click();
        // kUseDialogResult makes the result that BtnNo set on the dialog the answer.
        return UiAnswer{UiAnswer::kUseDialogResult, {}, {}};
    });
    runChecker(Interactive);
    EXPECT_EQ(memo, QStringLiteral("Check-in keeps the last comment."));
    // The growth is the memo's height plus 20, the same sum the gallery test expects for the
    // unfolded picture.
    EXPECT_EQ(heightAfter, heightBefore + TFrmUpdateDetails::MemoHeight + 20);
    EXPECT_TRUE(memoShown);
    EXPECT_FALSE(buttonEnabled);
    ASSERT_EQ(ui->requests().size(), 1u);
    EXPECT_EQ(ui->requests()[0].dialogClass, QStringLiteral("TFrmUpdateDetails"));
}

struct QuietCase {
    bool quiet;
    QStringList messages;
};

// Runs each test twice, once quiet and once interactive (see the instantiation below).
class UpdateCheckerMessages : public UpdateChecker, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdateCheckerMessages, AnUpdateFileWithoutBuildAsksToTryAgainUnlessQuiet)
{
    const bool quiet = GetParam();
    installAddin(QStringLiteral("1.4.0.7"));
    publish(QStringLiteral("d3"), {}, {QStringLiteral("--build"), QStringLiteral("1.4.0.8")});
    // Blanking Build and then re-signing keeps the signature valid, so the missing build is the
    // only fault the checker meets.
    editIni(site(QStringLiteral("d3/Update.ini")), QStringLiteral("Build"), QString());
    resign(site(QStringLiteral("d3/Update.ini")), QStringLiteral("Update.ini"), QString());
    ui->answer(mrOk);
    runChecker(quiet ? Quiet : Interactive);
    // Quiet mode swallows the retry message entirely.
    EXPECT_EQ(ui->messageTexts(),
              quiet ? QStringList{}
                    : QStringList{QStringLiteral("Could not download update details. Please try again")});
}

TEST_P(UpdateCheckerMessages, TheSameBuildIsUpToDateUnlessQuiet)
{
    const bool quiet = GetParam();
    installAddin(QStringLiteral("1.4.0.8"));
    publish(QStringLiteral("d3"), {makeBuild(QStringLiteral("1.4.0.8")) + QStringLiteral("/VssD3.so")});
    ui->answer(mrOk);
    runChecker(quiet ? Quiet : Interactive);
    // Interactive runs report the matching build with an information icon; quiet runs show
    // nothing.
    EXPECT_EQ(ui->messageTexts(), quiet ? QStringList{} : QStringList{QStringLiteral("Quillgate is updated.")});
    std::vector<int> flags;
    for (const auto &request : ui->requests())
        flags.push_back(request.flags);
    EXPECT_EQ(flags, quiet ? std::vector<int>{} : std::vector<int>{MB_ICONINFORMATION | 0x1000});
    EXPECT_TRUE(privateTempIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(QuietOrNot, UpdateCheckerMessages, ::testing::Bool(),
                         [](const auto &testCase) { return testCase.param ? "Quiet" : "Interactive"; });

TEST_F(UpdateChecker, AnUpdateReplacesEveryFileAndKeepsTheOldOnesOverwritingAnOlderBackup)
{
    publishThreeFiles();
    // A backup left by an earlier update, which the new backup must overwrite.
    writeFile(installed(QStringLiteral("VssD3old.so")), "a backup of an earlier update");
    // What the progress window says, with its progress, at each step.
    QStringList steps;
    QString sizes;
    windows.onShow = [&](QWidget *window) {
        auto *status = qobject_cast<TFrmStatus *>(window);
        // The "watched" property keeps a window that is shown again from being connected twice,
        // which would record every step twice.
        if (!status || status->property("watched").toBool())
            return;
        status->setProperty("watched", true);
        QObject::connect(status, &TFrmStatus::StatusChanged, status, [status, &steps, &sizes](const QString &text) {
            const QString step = text + u' ' + QString::number(status->pbProgress->value());
            // Only changes are recorded: a status repeated with the same progress adds no step.
            if (steps.isEmpty() || steps.last() != step)
                steps << step;
            // Panel 1 carries the size counter while data is downloading.
            if (text == QLatin1String("Downloading Data..."))
                sizes = status->StatusBar->panelText(1);
            // The window title follows every status text.
            EXPECT_EQ(status->windowTitle(), text);
        });
    };
    // Answers in order: Yes to the details dialog, Ok to the close request, Ok to the final
    // message.
    ui->answer(mrYes);
    ui->answer(mrOk);
    ui->answer(mrOk);
    runChecker(Interactive);
    EXPECT_EQ(ui->messageTexts(), (QStringList{CloseRequest, Updated}));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3old.so"))), QStringLiteral("1.4.0.7"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Syntax.Ini"))), QStringLiteral("[Pascal]\r\nnew"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Syntaxold.Ini"))), QStringLiteral("installed Syntax.Ini"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Quillold.html"))), QStringLiteral("installed Quill.html"));
    // The replaced library keeps its executable permission.
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("VssD3.so"))).isExecutable());
    EXPECT_TRUE(windows.shown.contains(QStringLiteral("FrmStatus")));
    ASSERT_GE(steps.size(), 4);
    // Progress starts at 10 for the resolved host and 20 once connected.
    EXPECT_EQ(steps.mid(0, 2), (QStringList{QStringLiteral("Host Resolved... 10"), QStringLiteral("Connected... 20")}));
    EXPECT_TRUE(steps.contains(QStringLiteral("Done. 100")));
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const QString &step) {
        // "Downloading Data... " is 20 characters long, so mid(20) is the progress value, which
        // must reach at least 30 at some point.
        return step.startsWith(QLatin1String("Downloading Data... ")) && step.mid(20).toInt() >= 30;
    })) << steps.join(u',').toStdString();
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("^\\d+ of \\d+ KB$")))) << sizes.toStdString();
    EXPECT_TRUE(privateTempIsEmpty());
    // The new library is the whole build, byte for byte.
    QFile built(root.filePath(QStringLiteral("build-1.4.0.8/VssD3.so")));
    QFile now(installed(QStringLiteral("VssD3.so")));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly) && now.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), now.readAll());
}

TEST_F(UpdateChecker, TheCloseRequestRepeatsUntilTheIdeHasExited)
{
    publishThreeFiles();
    QProcess ide;
    // "cat" keeps running until its standard input is closed, which gives the test control over
    // when the watched process exits.
    ide.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(ide.waitForStarted(10000));
    int requests = 0;
    ui->answer(mrYes);
    // Every close request is checked for its text; on the third one the process is ended, so
    // exactly three requests are expected.
    const auto closeRequest = [&](const UiRequest &request) {
        EXPECT_EQ(request.text, CloseRequest);
        if (++requests == 3) { // the user closes the IDE this time
            ide.closeWriteChannel();
            EXPECT_TRUE(ide.waitForFinished(10000));
        }
        return UiAnswer{mrOk, {}, {}};
    };
    for (int i = 0; i < 3; ++i)
        ui->answerWith(closeRequest);
    // Answers the final message after the update.
    ui->answer(mrOk);
    runChecker(withPid(ide.processId()));
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(ui->messageTexts().last(), Updated);
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
}

TEST_F(UpdateChecker, CancelAtTheCloseRequestLeavesTheInstallationAlone)
{
    publishThreeFiles();
    QProcess ide;
    ide.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(ide.waitForStarted(10000));
    ui->answer(mrYes);
    ui->answer(mrOk);
    // The second close request is cancelled while the process is still alive.
    ui->answer(mrCancel);
    runChecker(withPid(ide.processId()));
    // Exactly two close requests and no other message: cancelling ends the run silently.
    EXPECT_EQ(ui->messageTexts(), (QStringList{CloseRequest, CloseRequest}));
    expectNothingInstalledChanged();
    EXPECT_TRUE(privateTempIsEmpty());
    ide.closeWriteChannel();
    // Ends the watched process, which this test never stopped.
    ide.waitForFinished(10000);
}

TEST_F(UpdateChecker, ARunBeforeProgramThatFailsItsCheckIsNotStartedAndNothingIsReplaced)
{
    installAddin(QStringLiteral("1.4.0.7"));
    const QString marker = root.filePath(QStringLiteral("RunBeforeRan"));
    const QString program = root.filePath(QStringLiteral("Prepare.sh"));
    // If the script ever ran, it would leave the marker file behind.
    writeFile(program, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    publish(QStringLiteral("d3"), {makeBuild(QStringLiteral("1.4.0.8")) + QStringLiteral("/VssD3.so")},
            {QStringLiteral("--run-before"), program});
    // Re-signing the script with another publisher key must make the checker refuse it before it
    // is run.
    resign(site(QStringLiteral("d3/Prepare.sh")), QStringLiteral("Prepare.sh"), QStringLiteral("1.4.0.8"),
           PublisherKey::other());
    ui->answer(mrYes);
    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("\"Prepare.sh\"")));
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("another key")));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
    // Refusing the script comes before the library download.
    EXPECT_FALSE(fetched().contains(QStringLiteral("/d3/VssD3.so.z")));
    EXPECT_TRUE(privateTempIsEmpty());
}

TEST_F(UpdateChecker, OneFileWithASignatureOfAnotherBuildLeavesEveryInstalledFileUntouched)
{
    publishThreeFiles();
    // A genuine signature, but from an earlier build: a replay.
    resign(site(QStringLiteral("d3/Syntax.Ini.z")), QStringLiteral("Syntax.Ini.z"), QStringLiteral("1.4.0.6"));
    ui->answer(mrYes);
    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("\"Syntax.Ini.z\"")));
    // One refused file stops the update before any installed file is touched, and the message says
    // so.
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("No installed file was changed.")));
    expectNothingInstalledChanged();
    EXPECT_TRUE(privateTempIsEmpty());
}

TEST_F(UpdateChecker, ATamperedFileIsRefused)
{
    publishThreeFiles();
    // One byte flipped: the size still matches, the signature does not.
    QFile file(site(QStringLiteral("d3/Quill.html.z")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray content = file.readAll();
    // Flipping bit 0x20 of the middle byte keeps the size the same, so only the signature check
    // can catch it.
    content[content.size() / 2] = char(content[content.size() / 2] ^ 0x20);
    file.seek(0);
    file.write(content);
    file.close();
    ui->answer(mrYes);
    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("\"Quill.html.z\"")));
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("does not match the file's content")));
    expectNothingInstalledChanged();
}

TEST_F(UpdateChecker, NamesThatAreNotPlainFileNamesAreRefusedBeforeAnyDownload)
{
    // Each pair is the key to overwrite and the bad name: parent references, a subfolder, an
    // absolute path, and a backslash separator.
    const std::pair<const char *, const char *> cases[] = {{"CFile_0", "../x"},
                                                           {"File_0", "sub/VssD3.so.z"},
                                                           {"CFile_0", ".."},
                                                           {"ShowAfter", "/etc/passwd"},
                                                           {"CFile_0", "..\\x"}};
    for (const auto &[key, name] : cases) {
        SCOPED_TRACE(std::string(key) + "=" + name);
        // Every case starts from a fresh publication and then alters only the one key.
        publishThreeFiles();
        const QString ini = site(QStringLiteral("d3/Update.ini"));
        if (QString::fromLatin1(key) == QLatin1String("ShowAfter"))
            editIni(ini, QStringLiteral("Build"), QStringLiteral("1.4.0.8\r\nShowAfter=") + QString::fromLatin1(name));
        else
            editIni(ini, QString::fromLatin1(key), QString::fromLatin1(name));
        // Re-signing makes sure that the name check, not the signature check, is what refuses the
        // description.
        resign(ini, QStringLiteral("Update.ini"), QStringLiteral("1.4.0.8"));
        fetched();
        // Server requests so far, so that only this run's fetches are compared below.
        const int before = int(server->requests().size());
        ui->answer(mrOk);
        runChecker(Interactive);
        ASSERT_FALSE(ui->messageTexts().isEmpty());
        EXPECT_TRUE(ui->messageTexts().last().contains(QStringLiteral("\"") + QString::fromLatin1(name) + u'"'))
            << ui->messageTexts().last().toStdString();
        // Only the description and its signature are fetched; the refusal comes before any file
        // download.
        EXPECT_EQ(fetched().mid(before),
                  (QStringList{QStringLiteral("/d3/Update.ini"), QStringLiteral("/d3/Update.ini.minisig")}));
        expectNothingInstalledChanged();
        // Nothing may be written next to the test root through "../x".
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("x"))));
    }
}

TEST_F(UpdateChecker, CancelDuringASlowDownloadAbortsAndLeavesNoTemporaryFile)
{
    installAddin(QStringLiteral("1.4.0.7"));
    // A 300000-byte payload makes the second file large enough to cancel it while it is still
    // downloading.
    const QString build = makeBuild(QStringLiteral("1.4.0.8"), {{QStringLiteral("Help.bin"), noise(300000)}});
    publish(QStringLiteral("d3"), {build + QStringLiteral("/VssD3.so"), build + QStringLiteral("/Help.bin")}, {},
            QStringLiteral("slow/"));
    QString panel0;
    windows.onShow = [&](QWidget *window) {
        auto *status = qobject_cast<TFrmStatus *>(window);
        if (!status)
            return;
        QObject::connect(status, &TFrmStatus::StatusChanged, status, [status, &panel0](const QString &text) {
            // Cancels only during the second file and past 30 percent, so the abort hits a
            // download in progress.
            if (text == QLatin1String("Downloading Data...")
                && status->StatusBar->panelText(0) == QLatin1String("File: 2 of 2 files")
                && status->pbProgress->value() > 30) {
                panel0 = status->StatusBar->panelText(0);
                status->btnCancel->click();
            }
        });
    };
    ui->answer(mrYes);
    ui->answer(mrOk);
    runChecker(Interactive);
    EXPECT_EQ(panel0, QStringLiteral("File: 2 of 2 files"));
    EXPECT_EQ(ui->messageTexts(), QStringList{QStringLiteral("Update aborted")});
    // Request 0 is the details dialog; request 1 is the abort message, shown with a stop icon.
    EXPECT_EQ(ui->requests()[1].flags, MB_ICONSTOP | 0x1000);
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
    EXPECT_TRUE(privateTempIsEmpty());
}

TEST_F(UpdateChecker, AReplacementThatFailsCanBeRetried)
{
    publishThreeFiles();
    // Something stands where Syntax.Ini belongs until the user clears it.
    QFile::remove(installed(QStringLiteral("Syntax.Ini")));
    // A folder that holds a file blocks replacing Syntax.Ini until the handler removes it.
    QDir().mkpath(installed(QStringLiteral("Syntax.Ini/locked")));
    ui->answer(mrYes);
    ui->answer(mrOk);
    QString failure;
    // The replacement failure offers Retry and Cancel; the handler clears the obstacle and
    // retries.
    ui->answerWith([&](const UiRequest &request) {
        failure = request.text;
        EXPECT_EQ(request.flags, MB_RETRYCANCEL | MB_ICONSTOP | 0x1000);
        QDir(installed(QStringLiteral("Syntax.Ini"))).removeRecursively();
        return UiAnswer{mrRetry, {}, {}};
    });
    ui->answer(mrOk);
    runChecker(Interactive);
    // The failure message names the full installed path that could not be replaced.
    EXPECT_TRUE(failure.contains(installed(QStringLiteral("Syntax.Ini")))) << failure.toStdString();
    EXPECT_EQ(ui->messageTexts().last(), Updated);
    EXPECT_EQ(fileText(installed(QStringLiteral("Syntax.Ini"))), QStringLiteral("[Pascal]\r\nnew"));
}

TEST_F(UpdateChecker, GivingUpAReplacementChangesNoInstalledFileAndSaysOnlyWhatHappened)
{
    publishThreeFiles();
    QFile::remove(installed(QStringLiteral("Syntax.Ini")));
    QDir().mkpath(installed(QStringLiteral("Syntax.Ini/locked")));
    ui->answer(mrYes);
    ui->answer(mrOk);
    ui->answerWith([&](const UiRequest &) {
        // Whatever backup exists by now is lost too (a full disk may do
        // that): no claim may rest on it.
        QFile::remove(installed(QStringLiteral("VssD3old.so")));
        return UiAnswer{mrCancel, {}, {}}; // give up on Syntax.Ini
    });
    ui->answer(mrOk);
    runChecker(Interactive);
    // After giving up, the final message says only that nothing was changed, and the success
    // message never appears.
    EXPECT_EQ(ui->messageTexts().last(),
              QStringLiteral("The update was not completed. No installed file was changed."));
    EXPECT_FALSE(ui->messageTexts().contains(Updated));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Quill.html"))), QStringLiteral("installed Quill.html"));
    // No leftover replacement files or journal may remain in the install folder.
    EXPECT_EQ(QDir(installFolder).entryList({QStringLiteral("*.qgtnew"), QStringLiteral("QGTUpd.journal")}),
              QStringList());
}

TEST(UpdateCheckerData, TheAddressFileDecodesWithTheSettingsScramblerFromTheFixedKey)
{
    const QByteArray address = "https://updates.example.com/quill/d3/Update.ini";
    const quint16 key = quint16(QGT_UPDATE_DAT_KEY);
    // DecodeAddress undoes ScrambleWithKey when both use the same key.
    EXPECT_EQ(TUpdateChecker::DecodeAddress(qgt::crypt::ScrambleWithKey(address, key), key),
              QString::fromLatin1(address));
    // Cut at the first zero: padding after the address is ignored.
    EXPECT_EQ(TUpdateChecker::DecodeAddress(qgt::crypt::ScrambleWithKey(address + QByteArray(3, '\0') + "x", key), key),
              QString::fromLatin1(address));
}

TEST(UpdateCheckerData, BackupNamesPutOldBeforeTheExtension)
{
    // "old" goes before the last extension, or at the end when the name has none, as with QGTUpd.
    EXPECT_EQ(TUpdateChecker::BackupName(QStringLiteral("/q/VssD3.so")), QStringLiteral("/q/VssD3old.so"));
    EXPECT_EQ(TUpdateChecker::BackupName(QStringLiteral("/q/x.dll")), QStringLiteral("/q/xold.dll"));
    EXPECT_EQ(TUpdateChecker::BackupName(QStringLiteral("/q/QGTUpd")), QStringLiteral("/q/QGTUpdold"));
}

TEST(UpdateCheckerData, ArgumentsAreReadAsTheProgramDocumentsThem)
{
    // A temporary registry keeps the installed version empty whatever the machine has installed.
    qgt::test::TempRegistry registry;
    const struct {
        QStringList arguments;
        qint64 pid;
        bool quiet;
    } cases[] = {
        {{QStringLiteral("Delphi\\3.0"), QStringLiteral("1234"), QStringLiteral("quiet")}, 1234, true},
        {{QStringLiteral("Delphi\\3.0"), QStringLiteral("12x"), QStringLiteral("QUIET")}, 0, true},
        {{QStringLiteral("C++Builder\\3.0"), QStringLiteral("77"), QStringLiteral("Quietly")}, 77, false},
        {{QStringLiteral("Delphi\\3.0"), QStringLiteral("-5")}, 0, false},
    };
    for (const auto &c : cases) {
        TUpdateChecker checker(c.arguments, TUpdaterSetup{});
        EXPECT_EQ(checker.IdeProcess(), c.pid) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(checker.IsQuiet(), c.quiet) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(checker.InstalledVersion().isEmpty()); // nothing installed
    }
}

TEST(InstalledLibraries, BothAddInLibrariesCarryThisBuildsVersionString)
{
    for (const char *library : {"VssD3", "VssB3"}) {
        // Looks up each add-in library in the binary folder under the platform's library file
        // name.
        const QString path =
            qgt::win::joinPath(qgt::test::binDir(), qgt::win::libraryFileName(QString::fromLatin1(library)));
        EXPECT_EQ(fileVersionString(path), QStringLiteral(QGT_BUILD_VERSION)) << library;
    }
}

TEST(UpdaterWindows, TheGalleryDrawsBothWindowsAtTheirSizes)
{
    QTemporaryDir folder;
    QProcess gallery;
    // The gallery program draws each updater window into a PNG in the given folder.
    gallery.start(qgt::test::programPath(QStringLiteral("qgtupd-gallery")), {folder.path()});
    ASSERT_TRUE(gallery.waitForFinished(60000));
    ASSERT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();
    const struct {
        const char *file;
        QSize size;
    } pictures[] = {{"FrmStatus.png", {299, 119}},
                    {"FrmUpdateDetails.png", {335, 96}},
                    {"FrmUpdateDetails-details.png", {335, 96 + TFrmUpdateDetails::MemoHeight + 20}}};
    for (const auto &picture : pictures) {
        const QImage image(folder.filePath(QString::fromLatin1(picture.file)));
        EXPECT_EQ(image.size(), picture.size) << picture.file;
    }
}
