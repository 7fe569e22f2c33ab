// SS Diff as the add-in's difference viewer calls it, and its listing read
// back with the viewer's own reader.
#include "SsTestDatabase.h"

#include "diffview/DiffAlignmentCheck.h"
#include "diffview/uDiffListing.h"

#include <QDir>

namespace {

class SsDiff : public SsTestDatabase {
protected:
    // The command line of the viewer: "Diff" "<left>" "<right>" -I- [-IW] -Ds
    // "-O&<listing>" "-O@<listing>".
    SsRun viewerDiff(const QString &left, const QString &right, const QString &listing, bool ignoreWhiteSpace,
                     const QProcessEnvironment &env = {})
    {
        // -O& and -O@ name the same listing, so it is written once, and nothing goes to standard
        // output.
        QStringList args{"Diff", left, right, "-I-"};
        if (ignoreWhiteSpace)
            args << "-IW";
        args << "-Ds"
             << "-O&" + listing << "-O@" + listing;
        return ss(args, env);
    }
};

TEST_F(SsDiff, WritesTheListingTheViewerReads)
{
    writeFile(work("left.pas"), "unit a;\nvar x: Integer;\nbegin\nend.\n");
    writeFile(work("right.pas"), "unit a;\nvar x: Int64;\nbegin\n  x := 1;\nend.\n");
    const QString listing = work("Diff.txt");
    const SsRun r = viewerDiff(work("left.pas"), work("right.pas"), listing, false);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.out, "") << "the listing goes to the file only";
    EXPECT_EQ(QString::fromUtf8(readFile(listing)), "Diffing: " + work("left.pas") + "\nAgainst: " + work("right.pas")
                                                        + "\n\n"
                                                          "2      Change: var x: Integer;\n"
                                                          "       To:     var x: Int64;\n"
                                                          "4      Ins:      x := 1;\n");
}

TEST_F(SsDiff, EqualFilesEndWithCodeZero)
{
    writeFile(work("a.txt"), "same\n");
    // b.txt has no final newline but is still equal to a.txt, so a missing last line end is not a
    // difference.
    writeFile(work("b.txt"), "same");
    EXPECT_EQ(viewerDiff(work("a.txt"), work("b.txt"), work("Diff.txt"), false).exitCode, 0);
    EXPECT_TRUE(readFile(work("Diff.txt")).endsWith("No differences.\n"));
}

TEST_F(SsDiff, IgnoringWhiteSpaceMakesReindentedFilesEqual)
{
    writeFile(work("a.txt"), "if a then\n  b := 1;\n");
    // The files differ only in blanks, a tab and spacing around ":=". -IW makes them equal;
    // without it they differ.
    writeFile(work("b.txt"), "if  a then\n\tb:=1;\n");
    EXPECT_EQ(viewerDiff(work("a.txt"), work("b.txt"), work("Diff.txt"), true).exitCode, 0);
    EXPECT_EQ(viewerDiff(work("a.txt"), work("b.txt"), work("Diff.txt"), false).exitCode, 1);
}

TEST_F(SsDiff, AMissingFileEndsWithCode100AndAMessage)
{
    writeFile(work("a.txt"), "x\n");
    // gone.txt is never written, so reading that side fails; the message must name it.
    const SsRun r = viewerDiff(work("a.txt"), work("gone.txt"), work("Diff.txt"), false);
    EXPECT_EQ(r.exitCode, 100);
    EXPECT_TRUE(r.err.contains("gone.txt")) << r.err.toStdString();
}

TEST_F(SsDiff, NamesWithBlanksAreOneArgumentEach)
{
    writeFile(work("my unit.pas"), "a\n");
    writeFile(work("your unit.pas"), "b\n");
    // Each name with a blank is passed as one list element, never through a shell, so the blanks
    // stay inside one argument.
    const QString listing = work("diff out/Diff.txt");
    QDir().mkpath(work("diff out"));
    EXPECT_EQ(viewerDiff(work("my unit.pas"), work("your unit.pas"), listing, false).exitCode, 1);
    EXPECT_TRUE(readFile(listing).contains("1      Change: a\n"));
}

TEST_F(SsDiff, TwoLocalFilesNeedNoLogin)
{
    // Nothing of the database is read, so a wrong password does not matter.
    writeFile(work("a.txt"), "a\n");
    writeFile(work("b.txt"), "b\n");
    QProcessEnvironment env = environment();
    env.insert("SSPWD", "wrong");
    EXPECT_EQ(viewerDiff(work("a.txt"), work("b.txt"), work("Diff.txt"), false, env).exitCode, 1);
}

TEST_F(SsDiff, ComparesASourceSafeFileWithItsLocalCopy)
{
    // A project with its working folder set to the test folder. u.pas is added, checked out, and
    // its second line changed locally.
    ASSERT_EQ(ss({"Create", "$/proj", "-C-"}).exitCode, 0);
    ASSERT_EQ(ss({"CP", "$/proj"}).exitCode, 0);
    ASSERT_EQ(ss({"Workfold", work()}).exitCode, 0);
    writeFile(work("u.pas"), "one\ntwo\n");
    ASSERT_EQ(ss({"Add", "u.pas", "-C-"}).exitCode, 0);
    ASSERT_EQ(ss({"Checkout", "u.pas"}).exitCode, 0);
    writeFile(work("u.pas"), "one\n2\n");
    // With one operand, the database copy is the left side and the local file the right side.
    const SsRun r = ss({"Diff", "u.pas"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Diffing: $/proj/u.pas\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("2      Change: two\n       To:     2\n"));
    // In the Unix format the same change reads as "2c2".
    EXPECT_EQ(ss({"Diff", "$/proj/u.pas", work("u.pas"), "-DU"}).out, "2c2\n< two\n---\n> 2\n");
}

TEST_F(SsDiff, ListingsOfTheRealProgramAlignRandomFilePairs)
{
    const QString listing = work("Diff.txt");
    // 120 rounds, each with its own seed from 50000 up. White space is ignored in every third
    // round: 0, 3, 6 and so on.
    for (int round = 0; round < 120; ++round) {
        const diffcheck::TextPair pair = diffcheck::randomPair(50000u + unsigned(round), round);
        const bool ignoreWhiteSpace = round % 3 == 0;
        writeFile(work("left.pas"), QByteArray::fromStdString(pair.left));
        writeFile(work("right.pas"), QByteArray::fromStdString(pair.right));
        const SsRun r = viewerDiff(work("left.pas"), work("right.pas"), listing, ignoreWhiteSpace);
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err.toStdString();

        // The listing is read back with the viewer's own reader into numbered rows of both files;
        // every exception the reader reports is counted.
        TDiffSideList left, right;
        int count = 0, errors = 0;
        LoadNumberedRows(work("left.pas"), left);
        LoadNumberedRows(work("right.pas"), right);
        ApplyDifferenceListing(listing, left, right, TDiffMarkers::Default(), count,
                               [&errors](std::exception_ptr) { ++errors; });
        ASSERT_EQ(errors, 0);
        // An empty string from alignmentFault means the rows line up with the real texts.
        ASSERT_EQ(diffcheck::alignmentFault(left, right, pair.left, pair.right, ignoreWhiteSpace), "")
            << "round " << round;
        // The listing must show differences exactly when the exit code is 1.
        EXPECT_EQ(r.exitCode == 1, count > 0) << "exit code and listing agree, round " << round;
    }
}

} // namespace
