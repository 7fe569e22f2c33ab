/*
 * Google Test checks of the path helpers in uQGTUtils. A table of single-argument string cases
 * runs in one test, and each failure names the function and its input. RelativeItemPath and
 * ShortenPathForWidth have their own tests. The ForceFolderPromptTest fixture works in a temporary
 * folder, gives the prompt its answers through a RecordingResponder, and checks the requests it
 * receives. ProjectPathTest runs FindProjectItem and CreateProjectPath against a database opened
 * through openAsAdmin.
 */
#include "sourcesafe/uQGTUtils.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTException.h"
#include "SSAuto.h"
#include "vcl/MessageDlg.h"
#include "ModelTestSupport.h"

#include <QDir>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One table row: a label for the failure message, the function under test, the input and the
// expected output. Because `apply` is a std::function, every single-argument string helper fits
// into the same table.
struct PathCase {
    const char *function;
    std::function<QString(const QString &)> apply;
    const char *input;
    const char *expected;
};

const std::vector<PathCase> &pathCases()
{
    // Built once on first use. Some rows cover edge cases: "$$/x" loses only one "$";
    // "/Proj/../../x.pas" keeps the step that climbs above the root; "//a" keeps both slashes; and
    // "$a", which has only "$" as a delimiter, has an empty parent.
    static const std::vector<PathCase> cases = {
        {"IncludeTrailingSlash", IncludeTrailingSlash, "$/a", "$/a/"},
        {"IncludeTrailingSlash", IncludeTrailingSlash, "$/a/", "$/a/"},
        {"IncludeTrailingSlash", IncludeTrailingSlash, "", ""},
        {"LocalToItemPath", LocalToItemPath, "$/Proj\\Sub\\Unit1.pas", "/Proj/Sub/Unit1.pas"},
        {"LocalToItemPath", LocalToItemPath, "/Proj/Unit1.pas", "/Proj/Unit1.pas"},
        {"LocalToItemPath", LocalToItemPath, "$$/x", "$/x"},
        {"ResolveParentSteps", ResolveParentSteps, "$/a/b/../c", "$/a/c"},
        {"ResolveParentSteps", ResolveParentSteps, "/A/B/Proj/../../x.pas", "/A/x.pas"},
        {"ResolveParentSteps", ResolveParentSteps, "/Proj/../../x.pas", "/../x.pas"},
        {"ResolveParentSteps", ResolveParentSteps, "$/../x", "$/../x"},
        {"ResolveParentSteps", ResolveParentSteps, "$/a/..", "$"},
        {"ResolveParentSteps", ResolveParentSteps, "$/a/..b/c", "$/a/..b/c"},
        {"ResolveParentSteps", ResolveParentSteps, "$/a/b", "$/a/b"},
        {"ParentPath", ParentPath, "$/a", "$/"},
        {"ParentPath", ParentPath, "$/a/b", "$/a"},
        {"ParentPath", ParentPath, "$/a/b/c.pas", "$/a/b"},
        {"ParentPath", ParentPath, "$/", "$/"},
        {"ParentPath", ParentPath, "/a/b", "/a"},
        {"ParentPath", ParentPath, "//a", "//"},
        {"ParentPath", ParentPath, "$a", ""},
        {"ParentPath", ParentPath, "plain", ""},
        {"PathBeforeLastDelimiter", PathBeforeLastDelimiter, "$/a/b", "$/a"},
        {"PathBeforeLastDelimiter", PathBeforeLastDelimiter, "$/a", "$"},
        {"PathBeforeLastDelimiter", PathBeforeLastDelimiter, "/a", ""},
        {"PathBeforeLastDelimiter", PathBeforeLastDelimiter, "plain", ""},
        {"LastPathName", LastPathName, "$/a/b.pas", "b.pas"},
        {"LastPathName", LastPathName, "$a", "a"},
        {"LastPathName", LastPathName, "$/", ""},
        {"LastPathName", LastPathName, "plain", "plain"},
        {"FolderWithoutRoot", FolderWithoutRoot, "$/a/b.pas", "/a/"},
        {"FolderWithoutRoot", FolderWithoutRoot, "$/b.pas", "/"},
        {"FolderWithoutRoot", FolderWithoutRoot, "/a/b/c.pas", "/a/b/"},
    };
    return cases;
}

TEST(PathFunctions, EachFunctionGivesTheDocumentedResultForEveryCase)
{
    // An EXPECT rather than an ASSERT, so one wrong row does not hide the rows after it.
    for (const PathCase &c : pathCases())
        EXPECT_EQ(c.apply(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.function << "(\"" << c.input << "\")";
}

TEST(PathFunctions, RelativeItemPathClimbsOutOfTheFolderAndDescendsToTheFile)
{
    // A `from` that ends in "/" is a folder, while a file as `from` stands for its folder.
    // "$/a/b/" against "$/A/B/y.pas" shows that names compare without regard to case, and the
    // "/home/p/" rows use paths without "$".
    struct Case {
        const char *from, *to, *expected;
    } cases[] = {
        {"$/A/B/", "$/A/C/y.pas", "../C/y.pas"},   {"$/A/B/x.pas", "$/A/C/y.pas", "../C/y.pas"},
        {"$/a/b/", "$/A/B/y.pas", "y.pas"},        {"$/A/", "$/A/B/C/y.pas", "B/C/y.pas"},
        {"$/A/B/C/", "$/y.pas", "../../../y.pas"}, {"/home/p/", "/home/p/sub/u.pas", "sub/u.pas"},
        {"/home/p/", "/home/u.pas", "../u.pas"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RelativeItemPath(QString::fromUtf8(c.from), QString::fromUtf8(c.to)), QString::fromUtf8(c.expected))
            << c.from << " -> " << c.to;
}

TEST(PathFunctions, ShortenPathForWidthReplacesLeadingNamesAndKeepsTheFileName)
{
    // The expected widths are measured with the same metrics, so the checks do not depend on which
    // default font the platform picks.
    const QFontMetrics metrics{QFont()};
    const QString path = QStringLiteral("$/Projects/Quill/Source/Main.pas");
    EXPECT_EQ(ShortenPathForWidth(path, metrics, 10000), path);
    // With exactly this width, "$", "Projects" and "Quill" are dropped, and the loop stops once
    // the text is no wider than the limit, because the comparison is ">".
    const int mainWidth = metrics.horizontalAdvance(QStringLiteral(".../Source/Main.pas"));
    EXPECT_EQ(ShortenPathForWidth(path, metrics, mainWidth), QStringLiteral(".../Source/Main.pas"));
    // A width of 1 can never be met, so names are dropped until only the file name is left.
    EXPECT_EQ(ShortenPathForWidth(path, metrics, 1), QStringLiteral(".../Main.pas"));
    // Because the path starts with "/", the shortened text keeps the "/" before the dots.
    EXPECT_EQ(ShortenPathForWidth(QStringLiteral("/Projects/Quill/Main.pas"), metrics,
                                  metrics.horizontalAdvance(QStringLiteral("/.../Quill/Main.pas"))),
              QStringLiteral("/.../Quill/Main.pas"));
    // A single name has nothing to drop and is returned even though it is too wide.
    EXPECT_EQ(ShortenPathForWidth(QStringLiteral("Main.pas"), metrics, 1), QStringLiteral("Main.pas"));
}

class ForceFolderPromptTest : public FreshSingletonsTest {
protected:
    // Builds a path inside the fixture's temporary folder, which QTemporaryDir removes when the
    // fixture is destroyed.
    QString folder(const QString &relative) { return QDir(dir.path()).filePath(relative); }
    static int allButtons()
    {
        using namespace qgt::vcl;
        // The flags the confirmation dialog should receive, computed with the same helper and
        // buttons that ForceFolderPrompt uses.
        return messageDlgFlags(mtConfirmation, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);
    }
    QTemporaryDir dir;
    qgt::test::RecordingResponder ui;
};

TEST_F(ForceFolderPromptTest, AnExistingOrShortFolderNeedsNoQuestion)
{
    bool yesToAll = false, answered = false;
    // The trailing "/" is chopped and the temporary folder exists, while "/x" is shorter than 3
    // characters; neither case shows a question.
    EXPECT_TRUE(ForceFolderPrompt(dir.path() + u'/', yesToAll, answered));
    EXPECT_TRUE(ForceFolderPrompt(QStringLiteral("/x"), yesToAll, answered));
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(ForceFolderPromptTest, YesCreatesOnlyTheAskedFolderAndAsksAgainForTheNext)
{
    bool yesToAll = false, answered = false;
    ui.answer(qgt::vcl::mrYes);
    // The temporary folder exists, so "a" is the only missing level and gets the only question.
    EXPECT_TRUE(ForceFolderPrompt(folder("a"), yesToAll, answered));
    EXPECT_TRUE(QDir(folder("a")).exists());
    EXPECT_FALSE(answered);
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, "Folder " + folder("a") + " not found, create?");
    EXPECT_EQ(ui.requests()[0].flags, allButtons());

    ui.answer(qgt::vcl::mrNo);
    // No and Cancel both refuse without changing the flags, and "b" is not created by either one.
    EXPECT_FALSE(ForceFolderPrompt(folder("b"), yesToAll, answered));
    ui.answer(qgt::vcl::mrCancel);
    EXPECT_FALSE(ForceFolderPrompt(folder("b"), yesToAll, answered));
    EXPECT_FALSE(QDir(folder("b")).exists());
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(ForceFolderPromptTest, YesToAllCreatesEveryMissingFolderWithoutAskingAgain)
{
    bool yesToAll = false, answered = false;
    ui.answer(qgt::vcl::mrYesToAll);
    // Three missing levels: one question for the first, then none.
    EXPECT_TRUE(ForceFolderPrompt(folder("x/y/z/"), yesToAll, answered));
    EXPECT_TRUE(QDir(folder("x/y/z")).exists());
    // A later call in the same run still shows no question, because `answered` is now true and
    // yesToAll decides.
    EXPECT_TRUE(ForceFolderPrompt(folder("other"), yesToAll, answered));
    EXPECT_TRUE(QDir(folder("other")).exists());
    EXPECT_EQ(ui.requests().size(), 1u);
    EXPECT_TRUE(yesToAll);
    EXPECT_TRUE(answered);
}

TEST_F(ForceFolderPromptTest, NoToAllRefusesThisAndEveryLaterFolderWithoutAsking)
{
    bool yesToAll = false, answered = false;
    ui.answer(qgt::vcl::mrNoToAll);
    // The question is about "p", the outer missing level; refusing it ends the recursion before
    // "q" is reached.
    EXPECT_FALSE(ForceFolderPrompt(folder("p/q"), yesToAll, answered));
    // "r" is refused without a question, because No to All left answered true and yesToAll false.
    EXPECT_FALSE(ForceFolderPrompt(folder("r"), yesToAll, answered));
    EXPECT_FALSE(QDir(folder("p")).exists());
    EXPECT_FALSE(QDir(folder("r")).exists());
    EXPECT_EQ(ui.requests().size(), 1u);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(yesToAll);
}

// Against a real database.
class ProjectPathTest : public qgt::model::test::ModelTest {};

TEST_F(ProjectPathTest, FindProjectItemAcceptsOnlyProjects)
{
    auto db = openAsAdmin();
    addFile(db, "$/", "unit.pas", "x");
    db->LookUpItem("$/")->CreateSubproject("Proj", "");
    EXPECT_NE(FindProjectItem(db, "$/Proj"), nullptr);
    // The root "$/" is itself a project; a file, a missing path and a null database each give
    // nullptr.
    EXPECT_NE(FindProjectItem(db, "$/"), nullptr);
    EXPECT_EQ(FindProjectItem(db, "$/unit.pas"), nullptr);
    EXPECT_EQ(FindProjectItem(db, "$/Missing"), nullptr);
    EXPECT_EQ(FindProjectItem(nullptr, "$/Proj"), nullptr);
}

TEST_F(ProjectPathTest, CreateProjectPathMakesTheWholeChainAndFindsExistingProjects)
{
    auto db = openAsAdmin();
    auto made = CreateProjectPath(db, "$/A/B/C");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ItemPath(), "$/A/B/C");
    EXPECT_EQ(db->LookUpItem("$/A/B")->ItemKind(), VSSITEM_PROJECT);
    auto again = CreateProjectPath(db, "$/A/B/C");
    EXPECT_EQ(again->ItemPath(), "$/A/B/C");
    // "$/A" has exactly one child, so the second call found "$/A/B/C" and created nothing new.
    EXPECT_EQ(db->LookUpItem("$/A")->ChildItems(false)->EntryCount(), 1);
}

TEST_F(ProjectPathTest, CreateProjectPathNamesTheProblemInItsErrors)
{
    auto db = openAsAdmin();
    try {
        CreateProjectPath(db, "");
        ADD_FAILURE() << "no error for an empty path";
    } catch (const EQGTException &e) {
        EXPECT_EQ(e.message(), "Can not create a project named ''");
    }
    try {
        // ParentPath("NoRoot") is empty, so the recursion ends with the empty-name message, not
        // one about "NoRoot".
        CreateProjectPath(db, "NoRoot");
        ADD_FAILURE() << "no error for a path without delimiter";
    } catch (const EQGTException &e) {
        EXPECT_EQ(e.message(), "Can not create a project named ''");
    }
    // A path whose parent is itself has nowhere to be made.
    try {
        // The parent of "//x" is "//", whose parent is itself.
        CreateProjectPath(db, "//x");
        ADD_FAILURE() << "no error for a path without a real parent";
    } catch (const EQGTException &e) {
        EXPECT_EQ(e.message(), "Cannot Create SubProject //");
    }
    // A file in the way: its name cannot become a project.
    addFile(db, "$/", "unit.pas", "x");
    // "$/unit.pas" is a file, so FindProjectItem rejects it, and creating a subproject with that
    // name under "$/" raises the automation error, which passes through unchanged.
    EXPECT_THROW(CreateProjectPath(db, "$/unit.pas/Sub"), EVSSAutomationError);
}

} // namespace
