// The program QGTUpd as an administrator or a script runs it: its help, its
// answers file, the publisher key in its own file, and its exit code.
#include "UpdateTestSupport.h"
#include "uPublisherKey.h"

#include "win/VersionString.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qgt::updtest;
using qgt::win::fileVersionString;

using QGTUpdProgram = UpdateFixture;

TEST_F(QGTUpdProgram, HelpSaysHowItIsStartedAndWhatItDoes)
{
    publishThreeFiles();
    const QString program = prepareProgram();
    for (const char *option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // help needs no display
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), qgt::test::binDir());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {QString::fromLatin1(option)});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: QGTUpd IDE-KEY IDE-PROCESS-ID [Quiet]\n")))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("QGT_UPDATE_ANSWERS=<file>")));
        EXPECT_TRUE(out.contains(QStringLiteral("Exit code:")));
    }
    EXPECT_TRUE(fetched().isEmpty());
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
}

TEST_F(QGTUpdProgram, AnAdministratorUpdatesWithAnAnswersFile)
{
    publishThreeFiles();
    const ProgramRun run = runProgram(prepareProgram(), {QStringLiteral("Delphi\\3.0"), QStringLiteral("0")},
                                      "# install build 1.4.0.8\ndialog-click BtnYes\nanswer ok\n");
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("dialog: TFrmUpdateDetails\n"
                                      "message: Auto Update: Quillgate's 'AutoUpdate' will now update your "
                                      "software\\rPlease close Delphi and press ok\n"
                                      "message: Auto Update: Quillgate is now updated!\n"));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
    EXPECT_TRUE(privateTempIsEmpty());
}

TEST_F(QGTUpdProgram, AFailureIsPrintedAndTheExitCodeSaysSo)
{
    publishThreeFiles();
    resign(site(QStringLiteral("d3/VssD3.so.z")), QStringLiteral("VssD3.so.z"), QStringLiteral("1.4.0.6"));
    const ProgramRun run =
        runProgram(prepareProgram(), {QStringLiteral("Delphi\\3.0"), QStringLiteral("0")}, "dialog-click BtnYes\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("message: Auto Update: The file \"VssD3.so.z\" from the update "
                                                "server failed the authenticity check")))
        << run.out.toStdString();
    expectNothingInstalledChanged();
}

TEST_F(QGTUpdProgram, WithoutAPublisherKeyNothingIsBelieved)
{
    publishThreeFiles();
    const QString program = prepareProgram(false);
    EXPECT_TRUE(PublisherKeyOf(program).isEmpty());
    const ProgramRun run = runProgram(program, {QStringLiteral("Delphi\\3.0"), QStringLiteral("0")}, "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("this copy of QGTUpd carries no publisher key")))
        << run.out.toStdString();
    expectNothingInstalledChanged();
}

TEST_F(QGTUpdProgram, AnAnswersFileThatCannotBeUsedStopsBeforeAnything)
{
    publishThreeFiles();
    const ProgramRun run =
        runProgram(prepareProgram(), {QStringLiteral("Delphi\\3.0"), QStringLiteral("0")}, "answer maybe\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, QStringLiteral("error: line 1: not an answer: maybe\n"));
    EXPECT_TRUE(fetched().isEmpty());
}

TEST(PublisherKey, IsReadFromTheProgramsOwnSection)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("QGTUpd"));
    ASSERT_TRUE(QFile::copy(qgt::test::programPath(QStringLiteral("QGTUpd")), program));
    const QString key = dir.filePath(QStringLiteral("key"));
    UpdateFixture::writeFile(key, "RWQkeyline\0");
    QProcess objcopy;
    objcopy.start(QStringLiteral("objcopy"),
                  {QStringLiteral("--update-section"), QStringLiteral(".qgt_update_key=") + key, program});
    ASSERT_TRUE(objcopy.waitForFinished(60000));
    ASSERT_EQ(objcopy.exitCode(), 0);
    EXPECT_EQ(PublisherKeyOf(program), QStringLiteral("RWQkeyline"));
    EXPECT_TRUE(PublisherKeyOf(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(PublisherKeyOf(key).isEmpty()); // not an ELF file
}
