/*
 * Integration tests that run the SS program and the SSEXP explorer against a test database. SetUp
 * builds a stale check-out: two users check out f.txt, the second user checks in version 2 with
 * Theirs, and the logged user's working file under w holds Yours. Each test gives the
 * RecordingResponder a callback that runs when a dialog opens modally; it drives the merge window
 * through its buttons and returns dialogResult. checkInInExplorer starts the explorer and triggers
 * Check In once the file shows. TMPDIR points into the test's folder for the scratch folders and
 * is restored in TearDown.
 */
#include "uMergeCheckIn.h"

#include "TestSupport.h"
#include "dialogs/uFrmExecuteLog.h"
#include "dialogs/uFrmExplorer.h"
#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/ModelTestSupport.h"
#include "uFrmMerge.h"
#include "uSSExplorer.h"
#include "vcl/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

// kUseDialogResult is the answer the callbacks return after clicking the window's own buttons.
UiAnswer dialogResult()
{
    UiAnswer answer;
    answer.result = UiAnswer::kUseDialogResult;
    return answer;
}

const QByteArray Base = "a\nb\nc\nd\ne\n";
// Both texts differ from Base on rows b and d, in different ways, so the window opens with two
// conflicts.
const QByteArray Theirs = "a\nB joe\nc\nD joe\ne\n";
const QByteArray Yours = "a\nB admin\nc\nD admin\ne\n";

// Two users have checked out $/f.txt; Joe checked in version 2 first, and
// Admin's working file w/f.txt changed the same two lines differently.
class MergeInExplorer : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // TearDown needs to know whether TMPDIR was set at all, so that it can unset it rather
        // than leave an empty value behind.
        m_savedTmp = qgetenv("TMPDIR");
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        QDir().mkpath(path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        // These are set for this process, and so for any program it starts that does not get an
        // environment of its own.
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
        qputenv("SSDIR", QFile::encodeName(QFileInfo(iniPath).absolutePath()));

        auto db = openAsAdmin();
        // Multiple check-outs must be allowed, or the second user's check-out of the same file
        // would fail.
        db->SetAllowMultipleCheckouts(true);
        addUser(QStringLiteral("Joe"), QString());
        addFile(db, QStringLiteral("$/"), QStringLiteral("f.txt"), Base);
        QDir().mkpath(path("w"));
        QDir().mkpath(path("j"));
        // The logged user's check-out counts from version 1, and the next check-in makes version 2
        // the latest, so the check-out is stale.
        ASSERT_EQ(ss("Admin", {"Checkout", "$/f.txt", "-M", "-GL" + path("w")}), 0);
        ASSERT_EQ(ss("Joe", {"Checkout", "$/f.txt", "-M", "-GL" + path("j")}), 0);
        writeFile("j/f.txt", Theirs);
        ASSERT_EQ(ss("Joe", {"Checkin", "$/f.txt", "-GL" + path("j"), "-CJoe's change"}), 0);
        QFile::setPermissions(path("w/f.txt"), QFile::ReadOwner | QFile::WriteOwner);
        // The working file now differs from Base on the same two rows that the other user changed.
        writeFile("w/f.txt", Yours);
    }

    void TearDown() override
    {
        if (m_hadTmp)
            qputenv("TMPDIR", m_savedTmp);
        else
            qunsetenv("TMPDIR");
        ModelTest::TearDown();
    }

    // Runs the real SS as `user`; its output goes to m_output.
    int ss(const QString &user, const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SSUSER"), user);
        env.insert(QStringLiteral("SSPWD"), QString());
        env.insert(QStringLiteral("SSDIR"), QFileInfo(iniPath).absolutePath());
        process.setProcessEnvironment(env);
        // With stdin on the null device, a prompt from SS reads end of input instead of waiting.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(qgt::test::programPath(QStringLiteral("SS")), args);
        process.waitForFinished(60000);
        // stdout and stderr are kept together, so failed expectations can print everything SS
        // said.
        m_output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        return process.exitCode();
    }

    static QByteArray contentOf(const QString &file)
    {
        QFile f(file);
        // The placeholder makes a failed comparison print a readable value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // Runs SSEXP; once its file list shows f.txt, selects it and checks it
    // in from the SourceSafe menu.
    void checkInInExplorer()
    {
        QTimer look;
        // The timer has interval 0, so it checks on each pass of the event loop until the explorer
        // is visible and lists a row. Then it stops, so the check-in runs once.
        QObject::connect(&look, &QTimer::timeout, [&] {
            TFrmExplorer *window = TFrmExplorer::Current();
            if (!window || !window->isVisible() || window->RowCount() == 0)
                return;
            look.stop();
            window->lvFileList->topLevelItem(0)->setSelected(true);
            window->lvFileList->setFocus();
            window->UpdateCommands();
            m_checkInEnabled = window->mnuCheckIn->isEnabled();
            // The test reads the row's status right after this call, so the check-in and the modal
            // merge window that the responder drives must both finish inside it.
            window->mnuCheckIn->trigger();
            m_statusAfter = window->RowStatus(0);
            window->close();
        });
        look.start(0);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // When the explorer never lists the file, the event loop ends with 99 after two minutes,
        // so the test fails instead of hanging.
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        giveUp.start(120000);
        EXPECT_EQ(RunSSExplorer({QStringLiteral("SSEXP")}), 0);
    }

    QString m_output;
    bool m_checkInEnabled = false;
    int m_statusAfter = -1;

private:
    QByteArray m_savedTmp;
    bool m_hadTmp = false;
};

TEST_F(MergeInExplorer, CheckInOpensTheMergeWindowAndSaveChecksInTheDecidedResultWithTheComment)
{
    qgt::test::RecordingResponder ui;
    QString title, before, between, after;
    bool saveBefore = true, saveAfter = false;
    QString basePane, theirsPane, yoursPane;
    ui.answerWith([&](const UiRequest &request) {
        auto *window = qobject_cast<TFrmMerge *>(request.dialog);
        if (!window)
            return UiAnswer{};
        title = window->windowTitle();
        before = window->lblConflicts->text();
        saveBefore = window->btnSaveCheckIn->isEnabled();
        // The first conflict's row shows b, B joe and B admin in the three panes.
        const int row = window->Model().Conflicts()[0].FirstRow;
        basePane = window->Model().BaseRows().At(row).Text;
        theirsPane = window->Model().TheirsRows().At(row).Text;
        yoursPane = window->Model().YoursRows().At(row).Text;
        // Each Take decides the current conflict, and the next click lands on the other conflict,
        // so the result is a, B joe, c, D admin, e.
        window->btnTakeTheirs->click(); // B joe
        between = window->lblConflicts->text();
        window->btnTakeYours->click(); // D admin
        after = window->lblConflicts->text();
        saveAfter = window->btnSaveCheckIn->isEnabled();
        // The comment answer is queued before the click, so it is ready when Save asks for the
        // comment.
        ui.answerText(QStringLiteral("Merged Joe's change"));
        window->btnSaveCheckIn->click();
        return dialogResult();
    });

    checkInInExplorer();

    EXPECT_TRUE(m_checkInEnabled);
    EXPECT_EQ(title, "Merge $/f.txt");
    EXPECT_EQ(std::make_tuple(basePane, theirsPane, yoursPane), std::make_tuple("b", "B joe", "B admin"));
    EXPECT_EQ(before, "Conflicts left: 2");
    EXPECT_FALSE(saveBefore) << "nothing is checked in while a conflict is left";
    EXPECT_EQ(between, "Conflicts left: 1");
    EXPECT_EQ(after, "No conflicts left");
    EXPECT_TRUE(saveAfter);
    EXPECT_EQ(ui.messageTexts(), QStringList()) << "no failure was shown";
    // The result replaced the working file, and the row no longer counts as checked out.
    EXPECT_EQ(contentOf(path("w/f.txt")), "a\nB joe\nc\nD admin\ne\n");
    EXPECT_EQ(m_statusAfter, TFrmExplorer::rsCheckedIn);

    // The history shows a version 3 with the comment, and a fresh Get gives back the decided
    // result.
    ASSERT_EQ(ss("Admin", {"History", "$/f.txt"}), 0);
    EXPECT_TRUE(m_output.contains("Version 3")) << qPrintable(m_output);
    EXPECT_TRUE(m_output.contains("Merged Joe's change")) << qPrintable(m_output);
    ASSERT_EQ(ss("Admin", {"Get", "$/f.txt", "-GL" + path("check")}), 0);
    EXPECT_EQ(contentOf(path("check/f.txt")), "a\nB joe\nc\nD admin\ne\n");
}

TEST_F(MergeInExplorer, CancelLeavesTheWorkingFileAndTheCheckOutAsTheyWere)
{
    qgt::test::RecordingResponder ui;
    ui.answerWith([&](const UiRequest &request) {
        auto *window = qobject_cast<TFrmMerge *>(request.dialog);
        if (window)
            window->btnCancel->click();
        return dialogResult();
    });
    checkInInExplorer();
    EXPECT_EQ(contentOf(path("w/f.txt")), Yours);
    EXPECT_EQ(m_statusAfter, TFrmExplorer::rsCheckedOutMe);
    // The check-out still has to be merged: SS refuses a plain check-in.
    EXPECT_EQ(ss("Admin", {"Checkin", "$/f.txt", "-GL" + path("w"), "-I-N"}), 100);
}

TEST_F(MergeInExplorer, AVersionCheckedInWhileTheWindowIsOpenIsNotOverwritten)
{
    qgt::test::RecordingResponder ui;
    int sawLeft = -1;
    ui.answerWith([&](const UiRequest &request) {
        auto *window = qobject_cast<TFrmMerge *>(request.dialog);
        if (!window)
            return UiAnswer{};
        window->btnTakeTheirs->click();
        window->btnTakeTheirs->click();
        // Joe checks in once more while Admin decides.
        EXPECT_EQ(ss("Joe", {"Checkout", "$/f.txt", "-M", "-GL" + path("j")}), 0);
        writeFile("j/f.txt", Theirs + "f joe\n");
        EXPECT_EQ(ss("Joe", {"Checkin", "$/f.txt", "-GL" + path("j"), "-Cagain"}), 0);
        ui.answerText(QStringLiteral("too late"));
        // This answer dismisses the message box that shows why the save was refused.
        ui.answer(qgt::vcl::mrOk); // the message saying why
        window->btnSaveCheckIn->click();
        // sawLeft is 1 when the window is still visible or was not accepted.
        sawLeft = window->isVisible() || window->result() != QDialog::Accepted ? 1 : 0;
        window->btnCancel->click();
        return dialogResult();
    });
    checkInInExplorer();
    EXPECT_EQ(sawLeft, 1) << "the window stays after the refusal";
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].startsWith("Version 3 of $/f.txt was checked in while you merged"))
        << qPrintable(ui.messageTexts()[0]);
    // Nothing was written, because the refusal came before any write.
    EXPECT_EQ(contentOf(path("w/f.txt")), Yours) << "nothing written";
    ASSERT_EQ(ss("Admin", {"History", "$/f.txt"}), 0);
    EXPECT_FALSE(m_output.contains("too late"));
}

TEST_F(MergeInExplorer, InsideTheIdeTheExplorersCheckInStillRefusesAndSaysToUseSourceSafe)
{
    // The explorer as the IDE's explore command makes it: no merge window.
    qgt::test::RecordingResponder ui;
    QStringList logLines;
    bool mergeWindow = false;
    ui.answerWith([&](const UiRequest &request) {
        if (qobject_cast<TFrmMerge *>(request.dialog))
            mergeWindow = true;
        if (auto *log = qobject_cast<TFrmExecuteLog *>(request.dialog))
            logLines = log->LineTexts();
        UiAnswer answer;
        // Every dialog is answered with mrOk, and the log window's lines are kept for the checks
        // below.
        answer.result = qgt::vcl::mrOk;
        return answer;
    });
    // An explorer made by the form factory has no merge hook, so Check In stays refused and only
    // writes a line to the log.
    TFrmExplorer *window = TQGTFormFactory::_Instance().CreateExplorer(openAsAdmin(), QStringLiteral("/"));
    window->show();
    ASSERT_EQ(window->RowCount(), 1);
    window->lvFileList->topLevelItem(0)->setSelected(true);
    window->lvFileList->setFocus();
    window->RunFileOperation(TFrmExplorer::foCheckIn);
    TFrmExplorer::CloseExplorer();

    EXPECT_FALSE(mergeWindow);
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(
        logLines[0].endsWith(" - The file can not be merged using Quillgate. Please use SourceSafe to check it in"))
        << qPrintable(logLines[0]);
    EXPECT_EQ(contentOf(path("w/f.txt")), Yours);
    ASSERT_EQ(ss("Admin", {"History", "$/f.txt"}), 0);
    EXPECT_FALSE(m_output.contains("Version 3"));
}

} // namespace
