// The view commands on a real database with the real SS program, real
// forms and stand-in viewer programs (scripts that write their arguments and
// what they were shown into a file; the commands wait for viewers to end).
#include "operations/uQGTViewCommands.h"

#include "TestSupport.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diffview/uFrmFileDiff.h"
#include "ide/uQGTCommandsFactory.h"
#include "sourcesafe/ModelTestSupport.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"
#include "win/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qgt::model::test::ModelTest;

class ViewCommandsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        qputenv("SSUSER", "Admin");
        qputenv("SSDIR", QFile::encodeName(QFileInfo(iniPath).absolutePath()));
        QDir().mkpath(path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        db = openAsAdmin();
        db->LookUpItem("$/")->SetWorkingFilePath(path("my work"));
        makeProject(db, "$/App");
        // SS as the commands start it, noting each run first.
        ssRuns = path("ss-runs");
        ssWrapper = script("SS wrapper", "echo run >> '" + QFile::encodeName(ssRuns) + "'\nexec '"
                                             + QFile::encodeName(qgt::test::programPath("SS")) + "' \"$@\"\n");
    }

    // A file of $/App, checked in, with its working copy in "my work/App".
    std::shared_ptr<IVSSItem> add(const QString &name, const QByteArray &content, bool binary = false)
    {
        const QString local = writeFile("my work/App/" + name, content);
        return db->LookUpItem("$/App")->AddWorkingFile(local, QString(), binary ? VSSFLAG_BINBINARY : VSSFLAG_BINTEXT);
    }
    std::unique_ptr<TQGTItem> item(const QString &name)
    {
        return QGTFactory().CreateItemFromItems(db->LookUpItem("$/App/" + name), db);
    }
    void changeLocal(const QString &name, const QByteArray &content)
    {
        const QString file = path("my work/App/" + name);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        writeFile("my work/App/" + name, content);
    }
    // An executable shell script in the test folder.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString file = path("bin/" + name);
        QDir().mkpath(path("bin"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }
    // A program that writes its arguments, each followed by "|", and then
    // the content of its last argument into a file; the file's path. The
    // commands wait for viewers to end (up to their limits), so the file is
    // complete when they return.
    QString recorder(const QString &name, QString &program)
    {
        const QByteArray out = QFile::encodeName(path(name + ".out"));
        program = script(name, "{ printf '%s|' \"$@\"; for last; do :; done; cat \"$last\"; } > '" + out + ".tmp'\nmv '"
                                   + out + ".tmp' '" + out + "'\n");
        return path(name + ".out");
    }
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    std::unique_ptr<TQGTViewCommands> commands()
    {
        auto made = QGTCommandsFactory().CreateViewCommands();
        made->SSExePath = ssWrapper;
        return made;
    }
    bool ssRan() const { return QFileInfo::exists(ssRuns); }
    QStringList privateFiles() const
    {
        return QDir(qgt::win::privateTempDirectory()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }
    // Answers the next modal window; records the viewer's rows and captions.
    void captureViewer()
    {
        ui.answerWith([this](const qgt::vcl::UiRequest &request) {
            if (auto *viewer = qobject_cast<TFrmFileDiff *>(request.dialog)) {
                captions << viewer->stbarFileNames->panelText(0) << viewer->stbarFileNames->panelText(1);
                for (int row = 0; row < viewer->LeftRows().Count(); ++row)
                    leftText += viewer->LeftRows().At(row).Text + '\n';
                for (int row = 0; row < viewer->RightRows().Count(); ++row)
                    rightText += viewer->RightRows().At(row).Text + '\n';
                filesDuringView = privateFiles();
            }
            return qgt::vcl::UiAnswer{qgt::vcl::mrOk, {}, {}};
        });
    }

    std::shared_ptr<IVSSDatabase> db;
    QString ssRuns, ssWrapper;
    qgt::test::RecordingResponder ui;
    QStringList captions, filesDuringView;
    QString leftText, rightText;
};

TEST_F(ViewCommandsTest, TemporaryNamesFollowTheFileNameInAPrivateFolderAndGoWithTheObject)
{
    const QString folder = qgt::win::privateTempDirectory();
    EXPECT_TRUE(folder.startsWith(path("tmp")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QFile planted(folder + "Diff.txt");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();

    QString first, second;
    {
        auto view = commands();
        first = view->MakeTempName("Diff.txt");
        second = view->MakeTempName(path("my work/App/Unit 1.pas"));
        EXPECT_TRUE(QRegularExpression("^Diff-\\d{1,4}\\.txt$").match(QFileInfo(first).fileName()).hasMatch())
            << first.toStdString();
        EXPECT_EQ(second, folder + "Unit 1.pas");
        EXPECT_TRUE(QFileInfo::exists(first) && QFileInfo::exists(second)) << "created when named";
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(folder + "Diff.txt")) << "what was there before stays";
}

TEST_F(ViewCommandsTest, APlantedLinkAtTheTemporaryNameRedirectsNoWrite)
{
    add("Main.pas", "unit Main;\n");
    const QString victim = writeFile("victim.txt", "keep me");
    const QString folder = qgt::win::privateTempDirectory();
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(folder + "Main.pas").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path("victim2.txt")).constData(),
                        QFile::encodeName(folder + "Diff.txt").constData()),
              0);
    changeLocal("Main.pas", "unit Main;\n{ changed }\n");
    captureViewer();
    {
        auto view = commands();
        auto main = item("Main.pas");
        view->CompareWithLocal(*main);
    }
    EXPECT_EQ(readAll(victim), "keep me");
    EXPECT_FALSE(QFileInfo::exists(path("victim2.txt"))) << "nothing was made through the dangling link";
    EXPECT_TRUE(QFileInfo(folder + "Main.pas").isSymLink());
    EXPECT_TRUE(leftText.startsWith("unit Main;")) << leftText.toStdString();
}

TEST_F(ViewCommandsTest, AnUnchangedFileIsIdenticalWithoutRunningSS)
{
    add("Main.pas", "unit Main;\n");
    auto main = item("Main.pas");
    commands()->CompareWithLocal(*main);
    EXPECT_EQ(ui.messageTexts(), QStringList{"The files are identical"});
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONINFORMATION);
    EXPECT_FALSE(ssRan());
}

TEST_F(ViewCommandsTest, OnlyBlanksChangedWithWhiteSpaceIgnoredIsIdenticalAfterSSRan)
{
    add("Main.pas", "unit Main;\nbegin\nend.\n");
    changeLocal("Main.pas", "unit  Main;\nbegin   \nend.\n");
    auto main = item("Main.pas");
    auto view = commands();
    view->IgnoreSpaces = true;
    view->CompareWithLocal(*main);
    EXPECT_TRUE(ssRan());
    EXPECT_EQ(ui.messageTexts(), QStringList{"The files are identical"});
    EXPECT_EQ(ui.requests().size(), 1u) << "no viewer shown";
}

TEST_F(ViewCommandsTest, ADifferentFileShowsSourceSafesVersionLeftAndTheLocalFileRight)
{
    add("Main.pas", "unit Main;\n");
    changeLocal("Main.pas", "unit Main;\n{ local }\n");
    auto main = item("Main.pas");
    captureViewer();
    commands()->CompareWithLocal(*main);
    EXPECT_EQ(captions, (QStringList{"$/App/Main.pas Version:1", path("my work/App/Main.pas")}));
    EXPECT_FALSE(leftText.contains("{ local }"));
    EXPECT_TRUE(rightText.contains("{ local }"));
    EXPECT_TRUE(filesDuringView.contains("Diff.txt")) << filesDuringView.join(',').toStdString();
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(',').toStdString();
}

TEST_F(ViewCommandsTest, ATypeLibraryIsBinaryAndStartsNothing)
{
    add("Types.tlb", QByteArray("MSFT\0\1\2", 7));
    changeLocal("Types.tlb", QByteArray("MSFT\0\3\4", 7));
    QString viewer;
    const QString shown = recorder("diff-viewer", viewer);
    auto main = item("Types.tlb");
    auto view = commands();
    view->DiffViewer = viewer;
    view->CompareWithLocal(*main);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Binary files are different"});
    EXPECT_FALSE(ssRan());
    EXPECT_FALSE(QFileInfo::exists(shown));
}

TEST_F(ViewCommandsTest, AnItemNotInSourceSafeNamesItsLocalPath)
{
    const QString local = writeFile("my work/App/New.pas", "unit New;\n");
    auto fresh = QGTFactory().CreateItemByName(local, nullptr);
    commands()->CompareWithLocal(*fresh);
    EXPECT_EQ(ui.messageTexts(), QStringList{local + " is not in SourceSafe"});
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONSTOP);
}

TEST_F(ViewCommandsTest, AMissingLocalFileIsReported)
{
    add("Main.pas", "unit Main;\n");
    QFile::remove(path("my work/App/Main.pas"));
    auto main = item("Main.pas");
    commands()->CompareWithLocal(*main);
    EXPECT_EQ(ui.messageTexts(), QStringList{"File " + path("my work/App/Main.pas") + " does not exist"});
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONEXCLAMATION);
}

TEST_F(ViewCommandsTest, AFormStoredAsBinaryIsComparedAndViewedAsText)
{
    const QString forms = qgt::test::testDataDir() + "/forms/";
    add("Main.dfm", readAll(forms + "hello_hello.dfm"), true);
    changeLocal("Main.dfm", readAll(forms + "eq_eqmain.dfm"));
    auto form = item("Main.dfm");
    captureViewer();
    commands()->CompareWithLocal(*form);
    EXPECT_TRUE(leftText.startsWith("object ")) << leftText.left(80).toStdString();
    EXPECT_TRUE(rightText.startsWith("object ")) << rightText.left(80).toStdString();

    QString textViewer;
    const QString pipe = recorder("text-viewer", textViewer);
    auto view = commands();
    view->TextViewer = textViewer;
    view->ViewItem(*form);
    const QByteArray shown = readAll(pipe);
    const QByteArray expected = readAll(forms + "hello_hello.txt").split('\n').first().trimmed();
    EXPECT_TRUE(shown.contains(expected)) << shown.left(120).toStdString();
}

TEST_F(ViewCommandsTest, TheExternalDifferenceProgramGetsEachFileAsOneArgument)
{
    add("My Unit 'x'.pas", "unit A;\n");
    changeLocal("My Unit 'x'.pas", "unit B;\n");
    QString viewer;
    const QString shown = recorder("diff viewer", viewer);
    auto unit = item("My Unit 'x'.pas");
    auto view = commands();
    view->DiffViewer = QStringLiteral("\"") + viewer + QStringLiteral("\"");
    view->CompareWithLocal(*unit);
    const QList<QByteArray> parts = readAll(shown).split('|');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(QString::fromUtf8(parts[0]), qgt::win::privateTempDirectory() + "My Unit 'x'.pas");
    EXPECT_EQ(QString::fromUtf8(parts[1]), path("my work/App/My Unit 'x'.pas"));
    EXPECT_EQ(parts[2], "unit B;\n");
    EXPECT_FALSE(ssRan());

    // A text viewer gets a name with a semicolon and blanks as one argument.
    QString textViewer;
    const QString viewed = recorder("text viewer", textViewer);
    const QString notes = writeFile("my work/App/Notes; draft.txt", "notes\n");
    view->TextViewer = QStringLiteral("\"") + textViewer + QStringLiteral("\"");
    view->ViewFile(notes, false);
    EXPECT_EQ(readAll(viewed), notes.toUtf8() + "|notes\n");
}

TEST_F(ViewCommandsTest, ATextViewerThatCannotStartIsNamed)
{
    const QString local = writeFile("my work/App/Read me.txt", "hello\n");
    auto view = commands();
    view->TextViewer = path("no such viewer");
    try {
        view->ViewFile(local, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Can not run '" + path("no such viewer") + "' - "))
            << e.what();
    }
}

TEST_F(ViewCommandsTest, TheDefaultTextViewerAndTypeLibrariesUseTheDesktopsApplication)
{
    QString opener;
    const QString shown = recorder("xdg-open", opener);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(path("bin")) + ':' + savedPath);
    const QString readme = writeFile("my work/App/Read me.txt", "hello\n");
    const QString types = writeFile("my work/App/Types.tlb", "MSFT");
    auto view = commands();
    EXPECT_EQ(view->TextViewer, "Notepad.exe") << "the setting's default";
    view->ViewFile(readme, false);
    const QByteArray text = readAll(shown);
    QFile::remove(shown);
    view->ViewFile(types, false);
    const QByteArray binary = readAll(shown);
    qputenv("PATH", savedPath);
    EXPECT_EQ(text, readme.toUtf8() + "|hello\n");
    EXPECT_EQ(binary, types.toUtf8() + "|MSFT");
}

TEST_F(ViewCommandsTest, EveryTemporaryFileGoesAfterAnException)
{
    add("Main.pas", "unit Main;\n");
    changeLocal("Main.pas", "unit Main;\n{ changed }\n");
    auto main = item("Main.pas");
    {
        auto view = commands();
        view->SSExePath = path("no SS here");
        EXPECT_THROW(view->CompareWithLocal(*main), std::exception);
        EXPECT_EQ(QDir(qgt::win::privateTempDirectory()).entryList(QDir::Files).size(), 2) << "copy and listing";
    }
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(',').toStdString();
}

TEST_F(ViewCommandsTest, TwoVersionsAreComparedWithTheFirstOnTheLeft)
{
    add("Main.pas", "unit Main;\n");
    auto ssItem = db->LookUpItem("$/App/Main.pas");
    ssItem->CheckOutFile(QString(), QString(), 0);
    changeLocal("Main.pas", "unit Main;\n{ two }\n");
    ssItem->CheckInFile(QString(), QString(), 0);
    auto one = QGTFactory().CreateItemFromItems(ssItem->VersionedItem("1"), db);
    auto two = QGTFactory().CreateItemFromItems(ssItem->VersionedItem("2"), db);
    captureViewer();
    commands()->CompareItems(*one, *two);
    EXPECT_EQ(captions, (QStringList{"$/App/Main.pas Version:1", "$/App/Main.pas Version:2"}));
    EXPECT_TRUE(rightText.contains("{ two }"));
    EXPECT_FALSE(leftText.contains("{ two }"));

    ui.answer(qgt::vcl::mrOk);
    commands()->CompareItems(*two, *two);
    EXPECT_EQ(ui.messageTexts().last(), "The files are identical");
}

} // namespace
