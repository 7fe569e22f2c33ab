/*
 * Tests cutting files into numbered rows and applying SS listings to them. The fixture writes
 * every file into a temporary folder, loads left and right, and applies a listing. Errors are
 * collected into a vector rather than thrown, so a test can check both the rows and the errors.
 * kinds() renders each row's kind as a digit, and numbers() renders row numbers with "-" for
 * fillers. Judging by the expectations, 0 is deleted, 1 changed, 2 inserted and 3 unchanged, so a
 * test reads as plain strings.
 */
#include "diffview/uDiffListing.h"

#include "core/uQGTException.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DiffListingTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Loads "left" and "right" and applies `listing` (heading included).
    void apply(const QByteArray &leftText, const QByteArray &rightText, const QByteArray &listing,
               const TDiffMarkers &markers = TDiffMarkers::Default())
    {
        // The file names are fixed, so repeated calls overwrite the files; `count` and `errors`
        // are not reset between calls.
        LoadNumberedRows(write("left.txt", leftText), left);
        LoadNumberedRows(write("right.txt", rightText), right);
        ApplyDifferenceListing(write("Diff.txt", listing), left, right, markers, count,
                               [this](std::exception_ptr e) { errors.push_back(e); });
    }

    static QString kinds(const TDiffSideList &side)
    {
        QString s;
        for (int i = 0; i < side.Count(); ++i)
            s += QChar(QLatin1Char(char('0' + side.At(i).Kind)));
        return s;
    }
    static QString numbers(const TDiffSideList &side)
    {
        QStringList s;
        for (int i = 0; i < side.Count(); ++i)
            s << (side.At(i).IsFiller() ? QStringLiteral("-") : QString::number(side.At(i).Number));
        return s.join(QLatin1Char(' '));
    }

    QTemporaryDir m_dir;
    TDiffSideList left, right;
    int count = 0;
    std::vector<std::exception_ptr> errors;
};

// Three lines: the first two are skipped by position and the blank third by being empty.
const QByteArray heading = "Diffing: left.txt\nAgainst: right.txt\n\n";

TEST_F(DiffListingTest, LoadingNumbersEveryLineAndWidensTabs)
{
    // CR LF, a lone CR and LF each end a line, and the final LF adds none, giving 3 rows.
    LoadNumberedRows(write("f.txt", "a\tb\r\nsecond\rthird\n"), left);
    ASSERT_EQ(left.Count(), 3);
    EXPECT_EQ(left.At(0).Number, 1);
    EXPECT_EQ(left.At(0).Text, QStringLiteral("a  b"));
    EXPECT_EQ(left.At(1).Text, QStringLiteral("second"));
    EXPECT_EQ(left.At(2).Number, 3);
    EXPECT_EQ(left.At(2).Kind, dkUnchanged);
}

TEST_F(DiffListingTest, LoadingAMissingFileThrowsNamingIt)
{
    try {
        LoadNumberedRows(m_dir.filePath("absent.pas"), left);
        FAIL() << "no exception";
    } catch (const EQGTException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("absent.pas")));
    }
}

TEST_F(DiffListingTest, AListingWithOnlyTheHeadingChangesNothing)
{
    apply("a\nb\n", "a\nb\n", "Diffing: x\nAgainst: y\n");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(kinds(left), QStringLiteral("33"));
    EXPECT_EQ(kinds(right), QStringLiteral("33"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(DiffListingTest, AListingShorterThanItsHeadingIsReadWithoutError)
{
    // Every listing here ends within the two heading lines, so even "1 Change: x" is skipped as
    // heading.
    for (const QByteArray &listing : {QByteArray(), QByteArray("Diffing: x\n"), QByteArray("1 Change: x")}) {
        apply("a\n", "b\n", listing);
        EXPECT_EQ(count, 0) << listing.constData();
        EXPECT_EQ(kinds(left), QStringLiteral("3"));
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(DiffListingTest, TheToLineOfAChangeIsPassedOver)
{
    // The indented "To:" line is passed over: "To:" is not a number, and its colon precedes the
    // blank.
    apply("a\nb\nc\n", "a\nB\nc\n", heading + "2      Change: b\n       To:     B\n");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(kinds(left), QStringLiteral("313"));
    EXPECT_EQ(kinds(right), QStringLiteral("313"));
}

TEST_F(DiffListingTest, KeywordsInCapitalsAreRecognised)
{
    // Parsing lowercases "CHANGE:", and the comparison ignores case too, so the right row is
    // marked changed.
    apply("a\nb\n", "a\nB\n", heading + "2 CHANGE: b\n");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(kinds(right), QStringLiteral("31"));
}

TEST_F(DiffListingTest, AnotherLanguagesWordsReplaceTheEnglishOnes)
{
    const TDiffMarkers german =
        TDiffMarkers::FromWords(QStringLiteral("Änderung"), QStringLiteral("Lösch"), QStringLiteral("Einf"));
    EXPECT_EQ(german.Change, QStringLiteral("änderung:"));
    // "2 Änderung: b" matches the German marker, while "3 Change: c" is now an unknown word and is
    // not counted.
    apply("a\nb\nc\n", "a\nB\nc\n", heading + "2 Änderung: b\n3 Change: c\n", german);
    EXPECT_EQ(count, 1) << "the English word is no longer an entry";
    EXPECT_EQ(kinds(left), QStringLiteral("313"));
}

TEST_F(DiffListingTest, ADeletionAfterTheLastRightLineAppendsTheFiller)
{
    // "2 Del" puts a filler at right index 1, beside left row 2. "3 Del" then puts one at index 2,
    // which is the right list's end.
    apply("a\nb\nc\n", "a\n", heading + "2 Del: b\n3 Del: c\n");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(numbers(left), QStringLiteral("1 2 3"));
    EXPECT_EQ(numbers(right), QStringLiteral("1 - -"));
    EXPECT_EQ(kinds(left), QStringLiteral("300"));
}

TEST_F(DiffListingTest, InsertionsPutFillersOnTheLeft)
{
    // "2 Ins" puts a filler at left index 1. "3 Ins" looks up right row 3 at index 2 and puts a
    // second filler there, ahead of left row 2.
    apply("a\nd\n", "a\nb\nc\nd\n", heading + "2 Ins: b\n3 Ins: c\n");
    EXPECT_EQ(numbers(left), QStringLiteral("1 - - 2"));
    EXPECT_EQ(numbers(right), QStringLiteral("1 2 3 4"));
    EXPECT_EQ(kinds(right), QStringLiteral("3223"));
}

TEST_F(DiffListingTest, AnEntryBeyondEveryLineIsCountedButChangesNothing)
{
    // The lookups find no row, yet all three entries were counted before being applied.
    apply("a\n", "a\n", heading + "7 Change: x\n9 Del: y\n8 Ins: z\n");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(numbers(left), QStringLiteral("1"));
    EXPECT_EQ(numbers(right), QStringLiteral("1"));
    EXPECT_EQ(kinds(left), QStringLiteral("3"));
}

TEST_F(DiffListingTest, LinesThatAreNotEntriesAreNotCounted)
{
    apply("a\nb\n", "a\nb\n",
          heading + "-1 Change: a\nx Change: a\n1 Remark: a\n1Change: a\n2:x Change\nNo differences.\n   \n");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(kinds(left), QStringLiteral("33"));
}

TEST_F(DiffListingTest, AMissingListingGoesToTheErrorSinkAndLeavesTheRows)
{
    LoadNumberedRows(write("left.txt", "a\n"), left);
    LoadNumberedRows(write("right.txt", "b\n"), right);
    // No Diff.txt exists, so the open fails; the error reaches the sink, nothing is counted and
    // the rows keep their kinds.
    ApplyDifferenceListing(m_dir.filePath("Diff.txt"), left, right, TDiffMarkers::Default(), count,
                           [this](std::exception_ptr e) { errors.push_back(e); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(kinds(left), QStringLiteral("3"));
    try {
        // The stored exception is rethrown to check its type and that its message names the
        // listing.
        std::rethrow_exception(errors[0]);
    } catch (const EQGTException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Diff.txt")));
    }
}

TEST(ParseListingLine, SplitsNumberAndKeywordAtTheFirstBlank)
{
    struct Case {
        const char *line;
        int number;
        const char *keyword;
    } cases[] = {
        {"12     Change: text: more", 12, "change:"},
        {"3 Del:", 3, "del:"},
        {"To:     text", -1, ""},
        {"12", -1, ""},
        {"1a Ins: x", -1, "ins:"},
        {"5 no colon", 5, ""},
        {"5:x Ins", -1, ""},
    };
    for (const Case &c : cases) {
        const TDiffListingEntry e = ParseListingLine(QString::fromUtf8(c.line));
        EXPECT_EQ(e.Number, c.number) << c.line;
        EXPECT_EQ(e.Keyword, QString::fromUtf8(c.keyword)) << c.line;
    }
}

} // namespace
