/*
 * Checks how the commands start outside programs. Each fixture writes an executable shell script
 * into a temporary folder, then either records that folder as the install path in the registry or
 * puts it first on PATH. The script prints its arguments into a named pipe, so reading the pipe
 * waits for the started program with no timer. The tests also check the last-check day kept in the
 * options settings and what reaches the recording responder.
 */
#include "operations/uQGTCommands.h"

#include "core/uQGTClient.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "ide/uQGTCommandsFactory.h"
#include "registry/Registry.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// An install folder whose "QGTUpd" writes its arguments into a pipe; reading
// the pipe waits for the started program without any timer.
class UpdateCommandTest : public FreshSingletonsTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the registry written by setInstallPath belongs to the
        // fresh singletons of this test.
        FreshSingletonsTest::SetUp();
        pipe = install.filePath(QStringLiteral("arguments"));
        // The FIFO must exist before the script runs; otherwise the script's redirection would
        // create a plain file, and the reader's open would not wait for it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QFile program(install.filePath(QStringLiteral("QGTUpd")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // Each argument is printed followed by '|', so the arguments "K", "42" and "Quiet" arrive
        // as "K|42|Quiet|".
        program.write("#!/bin/sh\nprintf '%s|' \"$@\" > '" + QFile::encodeName(pipe) + "'\n");
        program.close();
        // Without ExeOwner the script could not be started as a program.
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setInstallPath(install.path());
    }

    static void setInstallPath(const QString &path)
    {
        qgt::reg::Registry registry;
        // The second argument lets the key be created in a fresh registry; PATH under it names the
        // folder where QGTUpd and Quill.html are looked for.
        ASSERT_TRUE(registry.openKey(QGTGlobals().RegKey, true));
        registry.writeString(QStringLiteral("PATH"), path);
    }

    QString argumentsReceived()
    {
        // Opening waits until the started script opens the pipe for writing, and readAll returns
        // when the script closes it; a test whose command starts nothing must not call this, or it
        // waits forever.
        QFile reader(pipe);
        EXPECT_TRUE(reader.open(QIODevice::ReadOnly));
        return QString::fromUtf8(reader.readAll());
    }

    QTemporaryDir install;
    QString pipe;
};

TEST_F(UpdateCommandTest, TheAutomaticCheckStartsTheCheckerQuietlyAndRemembersToday)
{
    QGTCommandsFactory().CreateCommands()->CheckForUpdates(true);
    // The automatic check passes the IDE key, this process's id and "Quiet", each followed by '|'.
    EXPECT_EQ(argumentsReceived(), QGTGlobals().IdeKey + u'|' + QString::number(QCoreApplication::applicationPid())
                                       + QStringLiteral("|Quiet|"));
    EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->ReadLastCheck(), TRegOptions::DayNumber(QDate::currentDate()));
}

TEST_F(UpdateCommandTest, TheMenuCommandStartsItWithoutQuietAndStoresNoDate)
{
    QGTCommandsFactory().CreateCommands()->CheckForUpdates(false);
    EXPECT_EQ(argumentsReceived(),
              QGTGlobals().IdeKey + u'|' + QString::number(QCoreApplication::applicationPid()) + u'|');
    // A fresh registry reads 0, so the check started from the menu wrote no day.
    EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->ReadLastCheck(), 0);
}

TEST_F(UpdateCommandTest, ACheckerThatCannotStartIsReportedAndNoDateIsStored)
{
    // Both a folder that does not exist and an empty path must raise, and the message must begin
    // with "Can not run '" and the path.
    for (const QString &path : {install.filePath(QStringLiteral("missing folder")), QString()}) {
        setInstallPath(path);
        try {
            TQGTCommands().CheckForUpdates(true);
            // Reached only when CheckForUpdates returned normally.
            ADD_FAILURE() << "no exception for '" << path.toStdString() << "'";
        } catch (const EQGTException &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Can not run '") + path)) << e.message().toStdString();
        }
        EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->ReadLastCheck(), 0);
    }
}

} // namespace

namespace {

class AutomaticCheckTest : public UpdateCommandTest {
protected:
    static void setCheckEvery(int days) { QGTRegFactory().CreateOptionsSettings()->WriteCheckEvery(days); }

    qgt::test::RecordingResponder responder;
};

TEST_F(AutomaticCheckTest, AClientStartsTheQuietCheckWhenItIsDue)
{
    // No last check is stored yet, so a 7-day interval is already due.
    setCheckEvery(7); // never checked before: due
    QGTGlobals().Services = nullptr;
    // The constructor itself starts the due check; the next line blocks until the script has run.
    auto *client = new TQGTClient();
    EXPECT_TRUE(argumentsReceived().endsWith(QStringLiteral("|Quiet|")));
    EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->ReadLastCheck(), TRegOptions::DayNumber(QDate::currentDate()));
    client->Release();
}

TEST_F(AutomaticCheckTest, AClientIsMadeEvenWhenTheDueCheckCannotStart)
{
    setCheckEvery(1);
    // Without the script the start fails inside the constructor.
    QFile::remove(install.filePath(QStringLiteral("QGTUpd")));
    QGTGlobals().Services = nullptr;
    // Answers the error box so that the constructor can go on.
    responder.answerWith([](const qgt::vcl::UiRequest &) { return qgt::vcl::UiAnswer{qgt::vcl::mrOk, {}, {}}; });
    auto *client = new TQGTClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->ReadLastCheck(), 0); // tried again at the next start
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_TRUE(responder.messageTexts()[0].contains(QStringLiteral("Can not run '")))
        << responder.messageTexts()[0].toStdString();
    client->Release();
}

} // namespace

namespace {

// Help opens the manual beside the add-in with the desktop's default viewer:
// here an "xdg-open" first on the search path that writes its arguments
// into a pipe.
class HelpCommandTest : public UpdateCommandTest {
protected:
    void SetUp() override
    {
        UpdateCommandTest::SetUp();
        // Kept so that TearDown can restore the search path for later tests.
        m_savedPath = qgetenv("PATH");
        QFile opener(viewerFolder.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s|' \"$@\" > '" + QFile::encodeName(pipe) + "'\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The viewer folder goes first on the search path, so this xdg-open is found before any
        // installed one.
        qputenv("PATH", QFile::encodeName(viewerFolder.path()) + ':' + m_savedPath);
    }
    void TearDown() override
    {
        // Restored before the base TearDown, so no later test inherits the viewer folder on its
        // search path.
        qputenv("PATH", m_savedPath);
        UpdateCommandTest::TearDown();
    }

    QTemporaryDir viewerFolder;
    qgt::test::RecordingResponder responder;

private:
    QByteArray m_savedPath;
};

TEST_F(HelpCommandTest, HelpOpensTheManualBesideTheAddinWithTheDefaultViewer)
{
    QGTCommandsFactory().CreateCommands()->ShowHelp();
    // The manual is Quill.html in the install folder, passed as the only argument.
    EXPECT_EQ(argumentsReceived(), install.filePath(QStringLiteral("Quill.html")) + u'|');
    EXPECT_TRUE(responder.requests().empty()) << "nothing to say";
}

TEST_F(HelpCommandTest, AViewerThatCannotStartIsNotReported)
{
    // A search path without xdg-open makes the start fail; argumentsReceived is not called, since
    // nothing would ever open the pipe.
    qputenv("PATH", QFile::encodeName(install.filePath(QStringLiteral("empty"))));
    QGTCommandsFactory().CreateCommands()->ShowHelp();
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(HelpCommandTest, WithoutSourceSafesFolderTheExplorerCommandStartsNothingAndSaysNothing)
{
    QGTCommandsFactory().CreateCommands()->RunSourceSafeExplorer();
    EXPECT_TRUE(responder.requests().empty());
}

} // namespace
