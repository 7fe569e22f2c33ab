/*
 * Tests the script runner from end to end. Each fixture test writes a small Delphi project
 * (Demo.dpr, Unit1.pas, Unit1.dfm, all with CRLF line ends) into a temporary directory, writes the
 * script next to it and calls runHost with --script, collecting everything printed in `output`.
 * The expected exit codes are 0 for a script that completes, 1 for a failing command and 2 for a
 * bad command line. The dialog test drives a ScriptRunner directly and shows a dialog modally. The
 * last test starts the built program as a separate process.
 */
#include "HostMain.h"
#include "IdeHost.h"
#include "Script.h"
#include "vcl/ScriptLines.h"
#include "TestSupport.h"

#include "vcl/Ui.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qgt::ide;

namespace {

// ASSERT_TRUE inside a void helper only returns from writeFile; the calling test goes on running,
// but the failure is still recorded.
void writeFile(const QString &file, const QByteArray &data)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class ScriptTest : public ::testing::Test {
protected:
    // Its path is handed to the child process through QGT_REGISTRY_DIR in the headless test, so
    // that process uses the same directory.
    qgt::test::TempRegistry registry;
    QTemporaryDir dir;
    QString output;
    QTextStream out{&output};

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void SetUp() override
    {
        writeFile(path("Demo.dpr"),
                  "program Demo;\r\nuses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1};\r\nbegin\r\nend.\r\n");
        writeFile(path("Unit1.pas"), "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
        writeFile(path("Unit1.dfm"), "object Form1: TForm1\r\nend\r\n");
    }
    int runScript(const QString &script, const QStringList &extra = {})
    {
        writeFile(path("script.txt"), script.toUtf8());
        // The script option comes before any extra arguments, so a test can append further options
        // after it.
        return runHost(QStringList{u"--script"_qs, path("script.txt")} + extra, out);
    }
};

TEST_F(ScriptTest, PrintsTheMenuTreeWithNamesAndEnabledStates)
{
    // On failure the collected output is streamed into the message, which shows the script's own
    // error lines.
    ASSERT_EQ(runScript(u"print-menu\n"_qs), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"&File [FileMenu]\n"_qs));
    EXPECT_TRUE(output.contains(u"  &Reopen [FileClosedFilesItem]\n"_qs));
    EXPECT_TRUE(output.contains(u"&View [ViewsMenu]\n"_qs));
    // The printed tree indents two spaces per level and shows each caption, the object name in
    // brackets, and the state in parentheses when there is one.
    EXPECT_TRUE(output.contains(u"  Loc&k Controls [EditLockControlsItem] (unchecked)\n"_qs));
    EXPECT_TRUE(output.contains(u"  &Object Inspector [ViewObjInspItem] (disabled)\n"_qs));
}

TEST_F(ScriptTest, DrivesProjectEditorAndMenusAndReportsMessages)
{
    // `answer no` is given before `close`, and the test then expects both the save question and an
    // unchanged file, so the answer is used for the question that closing the modified unit
    // raises.
    const QString script = u"open-project "_qs + path("Demo.dpr")
                           + u"\n"
                             u"print-project\n"
                             u"open "_qs
                           + path("Unit1.pas")
                           + u"\n"
                             u"type \"{ hello }\"\n"
                             u"print-status\n"
                             u"menu EditLockControlsItem\n"
                             u"print-menu EditMenu\n"
                             u"answer no\n"
                             u"close "_qs
                           + path("Unit1.pas")
                           + u"\n"
                             u"menu HelpAboutItem\n"_qs;
    ASSERT_EQ(runScript(script), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"unit Unit1 "_qs + path("Unit1.pas") + u" form Form1\n"_qs));
    // Typing into the unit marks it Modified in status panel 1, while panel 2 shows the insert
    // mode.
    EXPECT_TRUE(output.contains(u"panel 1: Modified\npanel 2: Insert\n"_qs)) << output.toStdString();
    EXPECT_TRUE(output.contains(u"Loc&k Controls [EditLockControlsItem] (checked)"_qs));
    EXPECT_TRUE(output.contains(u"message: Save changes to Unit1.pas?\n"_qs));
    // The About text contains a line break, which the output shows as the two characters backslash
    // and n.
    EXPECT_TRUE(output.contains(u"message: Delphi 3\\nA small IDE"_qs));
    QFile unit(path("Unit1.pas"));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    EXPECT_FALSE(unit.readAll().contains("hello")) << "answered No: nothing saved";
}

TEST_F(ScriptTest, ChangesAFormAsInTheDesignerAndActivatesWindows)
{
    writeFile(path("Plain.pas"), "unit Plain;\r\ninterface\r\nimplementation\r\nend.\r\n");
    const QString script = u"open-project "_qs + path("Demo.dpr")
                           + u"\n"
                             u"open "_qs
                           + path("Unit1.pas")
                           + u"\n"
                             u"change-form "_qs
                           + path("Unit1.pas")
                           + u" \"object Form1: TForm1\\n  Caption = 'Changed'\\nend\\n\"\n"
                             u"save "_qs
                           + path("Unit1.pas")
                           + u"\n"
                             u"menu ViewPrjMgrItem\n"
                             u"activate-window project-manager\n"
                             u"screenshot active "_qs
                           + path("active.png")
                           + u"\n"
                             u"open "_qs
                           + path("Plain.pas")
                           + u"\n"
                             u"change-form "_qs
                           + path("Plain.pas") + u" \"object X: TX\\nend\\n\"\n"_qs;
    ASSERT_EQ(runScript(script), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(u"save "_qs + path("Unit1.pas") + u": ok\n"_qs));
    QFile form(path("Unit1.dfm"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    // The form was given with plain \n breaks, yet the saved .dfm has CR LF line ends.
    EXPECT_EQ(form.readAll(), QByteArray("object Form1: TForm1\r\n  Caption = 'Changed'\r\nend\r\n"));
    EXPECT_TRUE(QFile::exists(path("active.png"))) << "the project manager was the active window";
    EXPECT_TRUE(output.contains(u"error: line 9: file has no form: "_qs + path("Plain.pas"))) << output.toStdString();
    output.clear();
    // The output is cleared first, so this check sees only the second run.
    EXPECT_EQ(runScript(u"activate-window nowhere\n"_qs), 1);
    EXPECT_TRUE(output.contains(u"no window nowhere"_qs));
}

TEST_F(ScriptTest, StopsAtTheFirstFailingCommandWithItsLine)
{
    EXPECT_EQ(runScript(u"echo one\n# a comment\nmenu NoSuchItem\necho never\n"_qs), 1);
    EXPECT_TRUE(output.contains(u"one\n"_qs));
    EXPECT_TRUE(output.contains(u"error: line 3: no menu item named NoSuchItem"_qs));
    EXPECT_FALSE(output.contains(u"never"_qs));
}

TEST_F(ScriptTest, RejectsWrongUsageAndUnknownOptions)
{
    EXPECT_EQ(runScript(u"open\n"_qs), 1);
    EXPECT_TRUE(output.contains(u"usage: open FILE"_qs));
    // An unknown personality and an unknown option both end with 2 before any script runs.
    EXPECT_EQ(runHost({u"--personality"_qs, u"vb6"_qs}, out), 2);
    EXPECT_EQ(runHost({u"--frobnicate"_qs}, out), 2);
}

// A dialog that, like the add-in's file lists, enables O&K only when it
// appears, and has a button that is never enabled and one that is hidden.
class ShowTimeDialog : public QDialog {
public:
    ShowTimeDialog()
    {
        // OK starts disabled and is enabled only in showEvent, so a dialog-click that ran before
        // the dialog was shown would find it disabled.
        ok = button("btnOK");
        ok->setEnabled(false);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        button("btnNever")->setEnabled(false);
        button("btnHidden")->setVisible(false);
    }
    QPushButton *ok;

protected:
    // The button is enabled before the base class handles the event, so it is already enabled by
    // the time the dialog appears.
    void showEvent(QShowEvent *event) override
    {
        ok->setEnabled(true);
        QDialog::showEvent(event);
    }

private:
    QPushButton *button(const char *name)
    {
        // The buttons are children of the dialog and are destroyed with it; the object name is
        // what dialog-click and its error messages use.
        auto *b = new QPushButton(QString::fromLatin1(name), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    }
};

TEST(ScriptDialogs, AreShownAsAUserSeesThemAndFailOnControlsAUserCouldNotClick)
{
    qgt::test::TempRegistry registry;
    IdeHost host(Personality::delphi3());
    // Each case runs a script that prepares dialog commands, then shows the dialog. `result` is
    // what showModal must return. A non-empty `failure` is the error line expected, and an empty
    // one means no error is printed and the runner goes on.
    const struct {
        const char *script;
        int result;
        const char *failure; // empty: the script goes on
    } cases[] = {
        {"echo one\ndialog-click btnOK\n", QDialog::Accepted, ""},
        {"echo one\ndialog-click btnNever\n", QDialog::Rejected,
         "error: line 2: button btnNever of dialog QDialog is disabled"},
        {"dialog-click btnHidden\n", QDialog::Rejected, "error: line 1: button btnHidden of dialog QDialog is hidden"},
        {"dialog-click btnMissing\n", QDialog::Rejected, "error: line 1: dialog QDialog has no button btnMissing"},
        {"dialog-tick lbFiles 1\n", QDialog::Rejected, "error: line 1: dialog has no list lbFiles"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        QString output;
        QTextStream out(&output);
        ScriptRunner runner(host, out);
        // run returns true even in the failing cases; the dialog commands act only once the dialog
        // is shown, and their failure shows up on the next run.
        ASSERT_TRUE(runner.run(QString::fromLatin1(c.script)));
        ShowTimeDialog dialog;
        EXPECT_EQ(qgt::vcl::showModal(&dialog), c.result);
        // Every case expects the dialog closed once showModal returns; the failing ones end
        // Rejected.
        EXPECT_FALSE(dialog.isVisible());
        // After a dialog command fails, this follow-up run returns false; after a click that
        // succeeds, it runs.
        const bool goesOn = runner.run(u"echo after\n"_qs);
        out.flush();
        const QString failure = QString::fromLatin1(c.failure);
        EXPECT_EQ(goesOn, failure.isEmpty()) << output.toStdString();
        EXPECT_TRUE(failure.isEmpty() ? !output.contains(u"error:"_qs) : output.contains(failure))
            << output.toStdString();
    }
}

TEST(ScriptLine, SplitsOnBlanksAndKeepsQuotedArguments)
{
    EXPECT_EQ(splitScriptLine(u"  type \"a b\"  c "_qs), (QStringList{u"type"_qs, u"a b"_qs, u"c"_qs}));
    // Empty quotes give an empty argument rather than no argument.
    EXPECT_EQ(splitScriptLine(u"answer \"\""_qs), (QStringList{u"answer"_qs, QString()}));
}

TEST_F(ScriptTest, TheProgramRunsHeadlessAndPrintsTheMenuTree)
{
    writeFile(path("menu.txt"), "print-menu ViewsMenu\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display.
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.insert(u"QGT_REGISTRY_DIR"_qs, registry.path());
    process.setProcessEnvironment(env);
    process.start(qgt::test::programPath(u"ide-host"_qs), {u"--script"_qs, path("menu.txt")});
    // The test waits at most 60 seconds for the program to exit.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // The output must begin with the ViewsMenu subtree, with Project Manager as its first item.
    EXPECT_TRUE(stdOut.startsWith(u"&View [ViewsMenu]\n  &Project Manager [ViewPrjMgrItem]\n"_qs))
        << stdOut.toStdString();
}

} // namespace
