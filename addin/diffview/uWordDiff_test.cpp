/*
 * Tests WordDifference only through its result: each case turns the marked runs of each side into
 * text with RunTexts and compares them with the expected pieces. A property test checks that
 * removing the marked runs leaves the same text on both sides. A third test uses lines so long
 * that the comparison table is not built.
 */
#include "diffview/uWordDiff.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Turns runs into a QStringList so that a failed EXPECT_EQ prints the differing pieces as text.
QStringList texts(const QString &line, const std::vector<TTextRun> &runs)
{
    QStringList out;
    for (QStringView piece : RunTexts(line, runs))
        out << piece.toString();
    return out;
}

struct WordCase {
    const char *what;
    QString left, right;
    QStringList leftRuns, rightRuns; // the differing pieces of each side, in order
};

TEST(WordDifference, MarksTheDifferingWordsAndCharacters)
{
    const QString longLine = QStringLiteral("  Result := Format('%s has %d items in %s', [Owner.Name, Items.Count, "
                                            "FolderName]) + SuffixText;");
    QString longChanged = longLine;
    longChanged.replace(QStringLiteral("Items.Count"), QStringLiteral("Files.Count"));
    // "Greeting" against "Greetings" is a one-word stretch sharing 8 characters, and 8 * 2 >= 8,
    // so only "s" is marked; "Items" against "Files" shares only "es", and 2 * 2 < 5, so the whole
    // words are marked.
    const std::vector<WordCase> cases = {
        {"equal lines", "begin", "begin", {}, {}},
        {"a word inserted", "  x := a + b;", "  x := a + c + b;", {}, {"c + "}},
        {"a word deleted", "  x := a + c + b;", "  x := a + b;", {"c + "}, {}},
        {"a changed word in a long line", longLine, longChanged, {"Items"}, {"Files"}},
        {"a letter added inside a word", "Greeting(Name)", "Greetings(Name)", {}, {"s"}},
        {"a word replaced by one that shares nothing", "Result := Left;", "Result := Right;", {"Left"}, {"Right"}},
        {"tabs turned to blanks", "a  b", "a    b", {}, {"  "}},
        {"lines that share nothing", "begin", "12345", {"begin"}, {"12345"}},
        {"an empty line against a line", "", "end;", {}, {"end;"}},
        {"several changes keep their order", "a(1, 2, 3)", "b(1, 5, 3, 4)", {"a", "2"}, {"b", "5", ", 4"}},
    };
    for (const WordCase &c : cases) {
        SCOPED_TRACE(c.what);
        const TWordDifference d = WordDifference(c.left, c.right);
        EXPECT_EQ(texts(c.left, d.Left), c.leftRuns);
        EXPECT_EQ(texts(c.right, d.Right), c.rightRuns);
    }
}

TEST(WordDifference, WhatIsNotMarkedIsCommonToBothLinesInOrder)
{
    // Leaving out the marked runs of each side leaves the same text.
    const std::vector<std::pair<QString, QString>> pairs = {
        {QStringLiteral("procedure TForm1.Button1Click(Sender: TObject);"),
         QStringLiteral("procedure TMainForm.OkButtonClick(Sender: TObject; Key: Word);")},
        {QStringLiteral("if (a > b) and not Done then"), QStringLiteral("if (a >= b) or Done then Exit;")},
        {QStringLiteral("x"), QStringLiteral("")},
    };
    for (const auto &[left, right] : pairs) {
        const TWordDifference d = WordDifference(left, right);
        auto rest = [](QString line, const std::vector<TTextRun> &runs) {
            // Runs are removed from the back so that the Start of each earlier run still points at
            // the same characters.
            for (auto it = runs.rbegin(); it != runs.rend(); ++it)
                line.remove(it->Start, it->Length);
            return line;
        };
        EXPECT_EQ(rest(left, d.Left), rest(right, d.Right)) << left.toStdString() << " / " << right.toStdString();
    }
}

TEST(WordDifference, LinesTooLongForTheTableStillGiveACorrectAnswer)
{
    // Thousands of words on each side: the common ends are matched, the
    // middle counts as changed as a whole.
    QString left, right;
    // Each side has 6000 runs (a word and a blank for each i), so the table would need 6001 * 6001
    // cells, over the 4,000,000 limit. Word 0 already differs, so the marked run starts at 0. The
    // common tail stops at w2996, which 7 divides.
    for (int i = 0; i < 3000; ++i) {
        left += QStringLiteral("w%1 ").arg(i);
        right += QStringLiteral("w%1 ").arg(i % 7 == 0 ? i + 1 : i);
    }
    const TWordDifference d = WordDifference(left, right);
    ASSERT_EQ(d.Left.size(), 1u);
    ASSERT_EQ(d.Right.size(), 1u);
    EXPECT_EQ(d.Left[0].Start, 0);
    EXPECT_EQ(left.mid(d.Left[0].Length), right.mid(d.Right[0].Length));
    EXPECT_EQ(left.mid(d.Left[0].Length), QStringLiteral(" w2997 w2998 w2999 "));
}

} // namespace
