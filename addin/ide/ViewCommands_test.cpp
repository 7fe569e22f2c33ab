// Looking before acting, in the IDE host with the real add-in and database:
// Show Differences on a unit with unsaved changes in the editor, Show
// History on the current file, and Help > Contents opening the manual
// through the desktop's viewer (a stand-in "xdg-open" on the search path).
#include "NotifierTestSupport.h"

#include "HostModule.h"
#include "vcl/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <sys/stat.h>
#include <unistd.h>

namespace qgt::notifier::test {
namespace {

// Drives the view commands through the IDE host's menu actions and checks what each one shows: the
// differences dialog, the history dialog, the status message, and the file handed to the desktop's
// viewer. Before the IDE starts, the fixture points TMPDIR at a fresh folder under the test
// directory, so leftOver can list any temporary files the commands write there and check that they
// are removed. SetUp puts the demo into SourceSafe, starts a Delphi 3 personality and opens
// Demo.dpr. Each test opens a unit with edit, registers a handler with onNextDialog when it
// expects a dialog, and then fires the command with trigger.
class ViewCommandsInIde : public FollowIdeTest {
protected:
    void SetUp() override
    {
        FollowIdeTest::SetUp();
        // Both the value and whether the variable existed are kept, so TearDown can tell an empty
        // TMPDIR from an absent one and restore exactly that.
        m_savedTmp = qgetenv("TMPDIR");
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        tmp = dir.filePath(u"tmp"_qs);
        QDir().mkpath(tmp);
        // This is set before the IDE and add-in start, so the commands run later write their
        // temporary files below tmp.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        putDemoInSourceSafe();
        startIde(qgt::ide::Personality::delphi3());
        ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
        poll();
    }
    void TearDown() override
    {
        // Restoring the variable, or removing it when it was absent, keeps the redirect from
        // leaking into later tests in the same process.
        if (m_hadTmp)
            qputenv("TMPDIR", m_savedTmp);
        else
            qunsetenv("TMPDIR");
        FollowIdeTest::TearDown();
    }
    // Every file left in the temporary folders below `tmp`.
    QStringList leftOver() const
    {
        QStringList files;
        // Only files one level down, inside subfolders of tmp, are listed; Hidden and System are
        // included so dot-files and special files count as left over too.
        for (const QString &sub : QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &file : QDir(tmp + u'/' + sub).entryList(QDir::Files | QDir::Hidden | QDir::System))
                files << sub + u'/' + file;
        return files;
    }
    // Opens `name` in the editor and makes it the current file.
    qgt::ide::HostModule *edit(const QString &name)
    {
        qgt::ide::HostModule *module = host->openFile(work(name));
        host->activateEditor(module);
        poll();
        return module;
    }
    void trigger(const QString &name)
    {
        QAction *action = item(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        // These are ASSERTs in a void helper, so a failure ends only the helper; the calling test
        // goes on, and its own expectations report what follows.
        ASSERT_TRUE(action->isEnabled()) << name.toStdString();
        action->trigger();
        // Lets queued work from the action run before the test inspects the results.
        QApplication::processEvents();
    }

    QString tmp;

private:
    QByteArray m_savedTmp;
    bool m_hadTmp = false;
};

TEST_F(ViewCommandsInIde, ShowDifferencesComparesTheEditorsUnsavedTextWithSourceSafe)
{
    qgt::ide::HostModule *module = edit(u"Util.pas"_qs);
    ASSERT_NE(module, nullptr);
    const QByteArray onDisk = readFile(work(u"Util.pas"_qs));
    // Only the editor buffer changes; the file on disk keeps onDisk's bytes, which the last checks
    // compare against.
    module->setText(module->text() + u"\n{ not saved yet }\n"_qs);

    // The panes draw their rows themselves; what they show are the files
    // handed to the viewer: SourceSafe's copy, the editor's text, the listing.
    QStringList captions;
    QMap<QString, QByteArray> filesDuringView;
    // The handler runs while the dialog is open, when the temporary files still exist, so it
    // copies each one's contents, keyed by bare file name, before rejecting the dialog.
    onNextDialog([&](QDialog *dialog) {
        if (auto *names = dynamic_cast<TStatusBar *>(dialog->findChild<QWidget *>(u"stbarFileNames"_qs)))
            captions << names->panelText(0) << names->panelText(1);
        for (const QString &file : leftOver())
            filesDuringView[QFileInfo(file).fileName()] = readFile(tmp + u'/' + file);
        dialog->reject();
    });
    trigger(u"QGTMnuShowDiff"_qs);

    EXPECT_EQ(dialogClasses, QStringList{u"TFrmFileDiff"_qs}) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(captions, (QStringList{u"$/Demo/Util.pas Version:1"_qs, work(u"Util.pas"_qs)}));
    // Three files are expected: the two compared sides plus the Diff.txt listing.
    ASSERT_EQ(filesDuringView.size(), 3) << filesDuringView.keys().join(u',').toStdString();
    EXPECT_TRUE(filesDuringView.contains(u"Diff.txt"_qs));
    QStringList withEdit, without;
    // The two non-listing files are told apart by the added marker: the editor's text has it and
    // SourceSafe's copy does not, so each list must end with exactly one name.
    for (auto it = filesDuringView.cbegin(); it != filesDuringView.cend(); ++it)
        if (it.key() != u"Diff.txt")
            (it.value().contains("{ not saved yet }") ? withEdit : without) << it.key();
    EXPECT_EQ(withEdit.size(), 1) << "the editor's text";
    EXPECT_EQ(without.size(), 1) << "SourceSafe's version";
    EXPECT_FALSE(filesDuringView.value(u"Diff.txt"_qs).isEmpty()) << "the listing of the differences";
    EXPECT_EQ(readFile(work(u"Util.pas"_qs)), onDisk) << "nothing saved";
    // After the dialog closes, none of the files seen during the view may remain.
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u',').toStdString();
}

TEST_F(ViewCommandsInIde, AnUnchangedUnitIsIdenticalAndLeavesNoFileBehind)
{
    edit(u"Util.pas"_qs);
    trigger(u"QGTMnuShowDiff"_qs);
    // With no difference, the command shows only this message and opens no dialog.
    EXPECT_EQ(ui.messageTexts(), QStringList{u"The files are identical"_qs});
    EXPECT_TRUE(dialogClasses.isEmpty());
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u',').toStdString();
}

TEST_F(ViewCommandsInIde, ShowHistoryOpensTheHistoryOfTheCurrentFile)
{
    edit(u"Util.pas"_qs);
    QString title, heading;
    QStringList versions;
    // The handler captures the title, the file selected in the list, the first column of every
    // history row and the heading before rejecting the dialog.
    onNextDialog([&](QDialog *dialog) {
        title = dialog->windowTitle();
        auto *files = dialog->findChild<QListWidget *>(u"vlbFileList"_qs);
        ASSERT_NE(files, nullptr);
        ASSERT_NE(files->currentItem(), nullptr);
        EXPECT_EQ(files->currentItem()->text(), u"Util.pas"_qs);
        auto *history = dialog->findChild<QTreeWidget *>(u"lvHistory"_qs);
        ASSERT_NE(history, nullptr);
        for (int row = 0; row < history->topLevelItemCount(); ++row)
            versions << history->topLevelItem(row)->text(0);
        heading = dialog->findChild<QLabel *>(u"lblHistory"_qs)->text();
        dialog->reject();
    });
    trigger(u"QGTMnuShowHistory"_qs);
    EXPECT_EQ(dialogClasses, QStringList{u"TFrmHistory"_qs}) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(title, u"Show History"_qs);
    EXPECT_EQ(versions, QStringList{u"1"_qs});
    EXPECT_EQ(heading, u"History of: $/Demo/Util.pas 1 Items"_qs);
}

TEST_F(ViewCommandsInIde, HelpContentsOpensTheManualBesideTheAddin)
{
    const QString pipe = dir.filePath(u"opened"_qs);
    // The FIFO makes the test wait for the viewer: the script's redirect blocks until the reader
    // below opens the pipe, and readAll returns once the script closes its end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString viewers = dir.filePath(u"viewers"_qs);
    QDir().mkpath(viewers);
    QFile opener(viewers + u"/xdg-open"_qs);
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script writes its arguments joined by spaces, with no newline, so the text read back can
    // be compared directly with a path.
    opener.write("#!/bin/sh\nprintf '%s' \"$*\" > '" + QFile::encodeName(pipe) + "'\n");
    opener.close();
    // Owner-only read, write and execute permissions, so the shell can run the script.
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // The viewers folder is put first on PATH, so this xdg-open is found before any installed one.
    qputenv("PATH", QFile::encodeName(viewers) + ':' + savedPath);
    trigger(u"QGTMnuHelpContents"_qs);
    // PATH is restored as soon as the command has run, so later code sees the original search
    // path.
    qputenv("PATH", savedPath);
    QFile reader(pipe);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QString opened = QString::fromUtf8(reader.readAll());
    // The opened path must be Quill.html in the add-in's install folder, and that file must exist.
    EXPECT_EQ(opened, QDir(installFolder).filePath(u"Quill.html"_qs));
    EXPECT_TRUE(QFile::exists(opened)) << "the manual is installed beside the add-in";
}

} // namespace
} // namespace qgt::notifier::test
