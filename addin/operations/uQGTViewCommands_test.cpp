// The view commands on a real database with the real SS program, real
// forms and stand-in viewer programs (scripts that write their arguments and
// what they were shown into a file).
#include "ViewCommandsTestSupport.h"

#include "win/FileNames.h"
#include "win/PrivateTemp.h"

#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using qgt::operations::viewtest::SearchPathFirst;
using qgt::operations::viewtest::ViewCommandsTest;

// The IDE's side of a file open in its editor: a module whose editor hands
// out `text` through a reader, an editor that gives no reader, or no editor.
enum class EditorState { WithReader, WithoutReader, None };

class TextReader : public TIEditReader {
public:
    // Keeps its own copy of the text, so a reader stays valid whatever happens to the editor that
    // made it.
    explicit TextReader(QByteArray text) : m_text(std::move(text)) {}
    // Hands out the piece of the text from `position`, at most `count` bytes, and returns how many
    // were copied.
    int GetText(qint64 position, char *buffer, int count) override
    {
        // mid gives fewer bytes near the end and none past it, so a read past the end returns 0.
        // Example: text "abcdef", position 4, count 10 gives "ef" and returns 2.
        const QByteArray piece = m_text.mid(position, count);
        std::copy(piece.begin(), piece.end(), buffer);
        return int(piece.size());
    }

private:
    QByteArray m_text;
};

// An editor whose buffer always counts as modified; only CreateReader and LinesInBuffer depend on
// the text, and the block calls do nothing.
class OpenEditor : public TIEditorInterface {
public:
    OpenEditor(QByteArray text, bool hasReader) : m_text(std::move(text)), m_hasReader(hasReader) {}
    QString FileName() override { return QString(); }
    // A reader is returned new and not kept here, so freeing it is left to the caller; without one
    // the commands cannot read the unsaved text.
    TIEditReader *CreateReader() override { return m_hasReader ? new TextReader(m_text) : nullptr; }
    // Counts newline characters, so a text without a final newline reports one line fewer than it
    // shows.
    int LinesInBuffer() override { return int(m_text.count('\n')); }
    bool BufferModified() override { return true; }
    TCharPos GetBlockStart() override { return {}; }
    void SetBlockStart(const TCharPos &) override {}
    TCharPos GetBlockAfter() override { return {}; }
    void SetBlockAfter(const TCharPos &) override {}
    TBlockType GetBlockType() override { return btNonInclusive; }
    void SetBlockType(TBlockType) override {}
    bool GetBlockVisible() override { return false; }
    void SetBlockVisible(bool) override {}

private:
    QByteArray m_text;
    bool m_hasReader;
};

// A module that gives a new editor on each call, or none for EditorState::None; it has no form
// view and saves nothing.
class OpenModule : public TIModuleInterface {
public:
    OpenModule(QByteArray text, EditorState state) : m_text(std::move(text)), m_state(state) {}
    TIEditorInterface *ModuleEditor() override
    {
        // WithoutReader still yields an editor, one whose CreateReader returns nullptr; only None
        // yields no editor at all.
        return m_state == EditorState::None ? nullptr : new OpenEditor(m_text, m_state == EditorState::WithReader);
    }
    TIFormInterface *ModuleFormView() override { return nullptr; }
    bool ModuleIsProject() override { return false; }
    bool SaveModule(bool) override { return false; }
    bool ShowModuleSource() override { return true; }
    bool AttachModuleNotifier(TIModuleNotifier *) override { return false; }
    bool DetachModuleNotifier(TIModuleNotifier *) override { return false; }

private:
    QByteArray m_text;
    EditorState m_state;
};

// An IDE that knows exactly one file as open; everything else comes from FakeIde.
class IdeWithOpenFile : public qgt::model::test::FakeIde {
public:
    IdeWithOpenFile(QString file, QByteArray text, EditorState state)
        : m_file(std::move(file)), m_text(std::move(text)), m_state(state)
    {
    }
    // An exact string match: the commands must ask with the same path the test gave.
    bool FileIsOpenInIde(const QString &fileName) override { return fileName == m_file; }
    TIModuleInterface *ModuleOfFile(const QString &fileName) override
    {
        return fileName == m_file ? new OpenModule(m_text, m_state) : nullptr;
    }

private:
    QString m_file;
    QByteArray m_text;
    EditorState m_state;
};

// The private folder lies under the test's "tmp" folder, carries only the owner's permission bits,
// and takes only what its object made with it when that object goes.
TEST_F(ViewCommandsTest, TemporaryNamesFollowTheFileNameInAPrivateFolderAndGoWithTheObject)
{
    const QString folder = qgt::win::privateTempDirectory();
    EXPECT_TRUE(folder.startsWith(path("tmp")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // Only the permission bits are compared; the type bits of st_mode are masked off.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // An existing file at the plain name forces MakeTempName to the "Diff-<n>.txt" form, which the
    // pattern accepts with one to four digits.
    QFile planted(folder + "Diff.txt");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();

    QString first, second;
    {
        auto view = commands();
        first = view->MakeTempName("Diff.txt");
        // Only the name part is kept, blank included, and as nothing is there yet it needs no
        // number.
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

// Links planted at the names a comparison will want: one to an existing file, one dangling.
TEST_F(ViewCommandsTest, APlantedLinkAtTheTemporaryNameRedirectsNoWrite)
{
    add("Main.pas", "unit Main;\n");
    const QString victim = writeFile("victim.txt", "keep me");
    const QString folder = qgt::win::privateTempDirectory();
    // A write through this link would replace "keep me" in the victim file.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(folder + "Main.pas").constData()), 0);
    // This link points at a file that does not exist, so anything created through it would appear
    // as victim2.txt.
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
    // The link is left in place, as the object did not make it; the copy went under another name.
    EXPECT_TRUE(QFileInfo(folder + "Main.pas").isSymLink());
    EXPECT_TRUE(leftText.startsWith("unit Main;")) << leftText.toStdString();
}

// Equal contents are reported as identical with an information icon before any SourceSafe program
// runs.
TEST_F(ViewCommandsTest, AnUnchangedFileIsIdenticalWithoutRunningSS)
{
    add("Main.pas", "unit Main;\n");
    auto main = item("Main.pas");
    commands()->CompareWithLocal(*main);
    EXPECT_EQ(ui.messageTexts(), QStringList{"The files are identical"});
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONINFORMATION);
    EXPECT_FALSE(ssRan());
}

// Here the bytes differ, so only SourceSafe's listing can find them equal; the one request is the
// message, so no viewer was shown.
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

// With no DiffViewer the built-in viewer shows the comparison, so nothing moves to the view copies
// and the listing exists only while the view is shown.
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
    EXPECT_TRUE(copies().isEmpty()) << "nothing was given to a program";
}

// A type library is compared as binary: no SourceSafe run, no listing, and the configured
// difference program never starts, so its record file never appears.
TEST_F(ViewCommandsTest, ATypeLibraryIsBinaryAndStartsNothing)
{
    add("Types.tlb", QByteArray("MSFT\0\1\2", 7));
    changeLocal("Types.tlb", QByteArray("MSFT\0\3\4", 7));
    QString viewer;
    const QString shown = recorder("diff-viewer", viewer);
    auto main = item("Types.tlb");
    {
        auto view = commands();
        view->DiffViewer = viewer;
        view->CompareWithLocal(*main);
    }
    EXPECT_EQ(ui.messageTexts(), QStringList{"Binary files are different"});
    EXPECT_FALSE(ssRan());
    // A program that had been started would have been given the copy.
    EXPECT_TRUE(copies().isEmpty()) << copies().join(',').toStdString();
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(shown));
}

// An item made from a path the database does not hold; the message names that path with a stop
// icon.
TEST_F(ViewCommandsTest, AnItemNotInSourceSafeNamesItsLocalPath)
{
    const QString local = writeFile("my work/App/New.pas", "unit New;\n");
    auto fresh = QGTFactory().CreateItemByName(local, nullptr);
    commands()->CompareWithLocal(*fresh);
    EXPECT_EQ(ui.messageTexts(), QStringList{local + " is not in SourceSafe"});
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONSTOP);
}

// The file is removed after it was added, so SourceSafe has it but the disk does not.
TEST_F(ViewCommandsTest, AMissingLocalFileIsReported)
{
    add("Main.pas", "unit Main;\n");
    QFile::remove(path("my work/App/Main.pas"));
    auto main = item("Main.pas");
    commands()->CompareWithLocal(*main);
    EXPECT_EQ(ui.messageTexts(), QStringList{"File " + path("my work/App/Main.pas") + " does not exist"});
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONEXCLAMATION);
}

// A form kept as binary in SourceSafe and a text form locally: both sides reach the viewer as
// text, which starts with "object ".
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
    ASSERT_TRUE(waitForFile(pipe));
    const QByteArray shown = readAll(pipe);
    // Only the trimmed first line of the reference text is looked for in what the viewer was
    // shown.
    const QByteArray expected = readAll(forms + "hello_hello.txt").split('\n').first().trimmed();
    EXPECT_TRUE(shown.contains(expected)) << shown.left(120).toStdString();
}

// A file name with blanks and quotes and a program in a folder with a blank, the program path
// quoted in the setting: each path must arrive whole.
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
    ASSERT_TRUE(waitForFile(shown));
    // The recorder's file holds its arguments and then what it was shown, separated by '|'.
    const QList<QByteArray> parts = readAll(shown).split('|');
    ASSERT_EQ(parts.size(), 3);
    // The left side, a temporary copy, was handed to a program, so it has moved to the view
    // copies; the right side is the local file itself.
    EXPECT_EQ(QString::fromUtf8(parts[0]), QGTViewCopies().Folder() + "My Unit 'x'.pas");
    EXPECT_EQ(QString::fromUtf8(parts[1]), path("my work/App/My Unit 'x'.pas"));
    EXPECT_EQ(parts[2], "unit B;\n");
    EXPECT_FALSE(ssRan());

    // A text viewer gets a name with a semicolon and blanks as one argument.
    QString textViewer;
    const QString viewed = recorder("text viewer", textViewer);
    const QString notes = writeFile("my work/App/Notes; draft.txt", "notes\n");
    view->TextViewer = QStringLiteral("\"") + textViewer + QStringLiteral("\"");
    view->ViewFile(notes, false);
    ASSERT_TRUE(waitForFile(viewed));
    EXPECT_EQ(readAll(viewed), notes.toUtf8() + "|notes\n");
}

// A program that cannot start raises an exception whose text names the program as it was set.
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
    const SearchPathFirst desktop(path("bin"));
    const QString readme = writeFile("my work/App/Read me.txt", "hello\n");
    const QString types = writeFile("my work/App/Types.tlb", "MSFT");
    auto view = commands();
    EXPECT_EQ(view->TextViewer, "Notepad.exe") << "the setting's default";
    view->ViewFile(readme, false);
    ASSERT_TRUE(waitForFile(shown));
    const QByteArray text = readAll(shown);
    QFile::remove(shown);
    // `binary` is false here, yet the type library still goes to the desktop's application, as
    // PrepareFile sets it for a type library.
    view->ViewFile(types, false);
    ASSERT_TRUE(waitForFile(shown));
    const QByteArray binary = readAll(shown);
    EXPECT_EQ(text, readme.toUtf8() + "|hello\n");
    EXPECT_EQ(binary, types.toUtf8() + "|MSFT");
}

// SourceSafe's program cannot be found, so the comparison throws after the copy and the listing
// were made; the object's end must still remove both.
TEST_F(ViewCommandsTest, EveryTemporaryFileGoesAfterAnException)
{
    add("Main.pas", "unit Main;\n");
    changeLocal("Main.pas", "unit Main;\n{ changed }\n");
    auto main = item("Main.pas");
    {
        auto view = commands();
        view->SSExePath = path("no SS here");
        EXPECT_THROW(view->CompareWithLocal(*main), std::exception);
        EXPECT_EQ(privateFiles().size(), 2) << "copy and listing";
    }
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(',').toStdString();
}

// Version 2 comes from checking the file out, changing it and checking it in.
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

    // Sets mrOk as the answer to the message box that the identical case shows.
    ui.answer(qgt::vcl::mrOk);
    // A version compared with itself is identical.
    commands()->CompareItems(*two, *two);
    EXPECT_EQ(ui.messageTexts().last(), "The files are identical");
}

// Only an editor that hands out a reader gives the unsaved text; the other two cases fall back to
// the file on disk.
TEST_F(ViewCommandsTest, AFileOpenInTheEditorIsComparedAsTheEditorHoldsItOrElseAsSaved)
{
    add("Main.pas", "unit Main;\n");
    changeLocal("Main.pas", "unit Main;\n{ saved }\n");
    const QString local = path("my work/App/Main.pas");
    const struct {
        const char *what;
        EditorState state;
        QString shown, notShown;
    } cases[] = {
        {"an editor and its reader: the unsaved text", EditorState::WithReader, "{ unsaved }", "{ saved }"},
        {"an editor without a reader: the saved file", EditorState::WithoutReader, "{ saved }", "{ unsaved }"},
        {"no editor: the saved file", EditorState::None, "{ saved }", "{ unsaved }"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The editor's text uses CRLF line ends and holds "{ unsaved }", which the saved file
        // lacks.
        IdeWithOpenFile open(local, "unit Main;\r\n{ unsaved }\r\n", c.state);
        // The global services are swapped for this case and set back to the fixture's IDE right
        // after the comparison.
        QGTGlobals().Services = &open;
        captions.clear();
        rightText.clear();
        captureViewer();
        auto main = item("Main.pas");
        commands()->CompareWithLocal(*main);
        QGTGlobals().Services = &ide;
        // The right caption is the local path even when the text came from the editor.
        EXPECT_EQ(captions.value(1), local);
        EXPECT_TRUE(rightText.contains(c.shown)) << rightText.toStdString();
        EXPECT_FALSE(rightText.contains(c.notShown)) << rightText.toStdString();
    }
}

} // namespace
