/*
 * Tests TMergeModel with gtest. A parameter table replays decision strings on a model whose base
 * is version 3 and theirs version 5, then checks the result bytes, the blocks left, CanSave and
 * the current index. Other tests check pane alignment, per-side change marks, hand edits through
 * SetResultText, line-end conversion for the editor and a marker-like line inside yours.
 */
#include "uMergeModel.h"

#include <gtest/gtest.h>

namespace {

// Copies by explicit length, so bytes such as \xe9 pass through untouched.
QByteArray bytes(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Two conflicts: both sides changed b and d, differently; c between them
// keeps them apart.
const std::string Base = "a\nb\nc\nd\ne\n";
const std::string Theirs = "a\nB1\nc\nD1\ne\n";
const std::string Yours = "a\nB2\nc\nD2\ne\n";
const std::string FirstBlock = "<<<<<<< yours\nB2\n||||||| version 3\nb\n=======\nB1\n>>>>>>> version 5\n";
const std::string SecondBlock = "<<<<<<< yours\nD2\n||||||| version 3\nd\n=======\nD1\n>>>>>>> version 5\n";

struct DecisionCase {
    const char *name;
    std::string base, theirs, yours;
    // T take theirs, Y take yours, B take both, N next, P previous.
    std::string actions;
    std::string result;
    int left;
    int current; // index among the blocks left
};

class MergeDecisions : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(MergeDecisions, LeadToTheResultAndTheConflictsLeft)
{
    const DecisionCase &c = GetParam();
    // Versions 3 and 5 must match the labels in FirstBlock and SecondBlock.
    TMergeModel model(bytes(c.base), bytes(c.theirs), bytes(c.yours), 3, 5);
    // Characters other than the five codes do nothing, since the switch has no default.
    for (const char action : c.actions) {
        switch (action) {
        case 'T':
            model.TakeTheirs();
            break;
        case 'Y':
            model.TakeYours();
            break;
        case 'B':
            model.TakeBoth();
            break;
        case 'N':
            model.Next();
            break;
        case 'P':
            model.Previous();
            break;
        }
    }
    EXPECT_EQ(model.Result(), c.result);
    EXPECT_EQ(model.ConflictsLeft(), c.left);
    EXPECT_EQ(model.CanSave(), c.left == 0);
    EXPECT_EQ(model.Current(), c.current);
}

// In the table, NextThenTake moves to the second block, decides it, and current clamps to 0.
// PreviousAtTheFirst and NextAtTheLast show that a failed move keeps the index.
// TakingWithNothingLeft runs Y and B after both blocks are gone and changes nothing. The Latin1
// case uses lone high bytes that are not valid UTF-8, so decoding falls back to Latin-1. The
// last-line cases check that a missing final line end is kept only while the line stays last.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeDecisions,
    ::testing::Values(
        DecisionCase{"CleanMergeHasNothingToDecide", "a\nb\nc\n", "A\nb\nc\n", "a\nb\nC\n", "", "A\nb\nC\n", 0, -1},
        DecisionCase{"UndecidedKeepsBothBlocks", Base, Theirs, Yours, "",
                     "a\n" + FirstBlock + "c\n" + SecondBlock + "e\n", 2, 0},
        DecisionCase{"TheirsThenTheirs", Base, Theirs, Yours, "TT", "a\nB1\nc\nD1\ne\n", 0, -1},
        DecisionCase{"TheirsThenYours", Base, Theirs, Yours, "TY", "a\nB1\nc\nD2\ne\n", 0, -1},
        DecisionCase{"BothPutsTheirsBeforeYours", Base, Theirs, Yours, "BY", "a\nB1\nB2\nc\nD2\ne\n", 0, -1},
        DecisionCase{"NextThenTakeDecidesTheSecond", Base, Theirs, Yours, "NT", "a\n" + FirstBlock + "c\nD1\ne\n", 1,
                     0},
        DecisionCase{"PreviousAtTheFirstStays", Base, Theirs, Yours, "PY", "a\nB2\nc\n" + SecondBlock + "e\n", 1, 0},
        DecisionCase{"NextAtTheLastStays", Base, Theirs, Yours, "NNY", "a\n" + FirstBlock + "c\nD2\ne\n", 1, 0},
        DecisionCase{"TakingWithNothingLeftChangesNothing", Base, Theirs, Yours, "TTYB", "a\nB1\nc\nD1\ne\n", 0, -1},
        DecisionCase{"WindowsLineEndsStay", "a\r\nb\r\n", "a\r\nB1\r\n", "a\r\nB2\r\n", "T", "a\r\nB1\r\n", 0, -1},
        DecisionCase{"ALastLineWithoutEndStaysWithout", "a\nb", "a\nB1", "a\nB2", "T", "a\nB1", 0, -1},
        DecisionCase{"ALastLineWithoutEndGetsOneWhenNoLongerLast", "a\nb", "a\nB1", "a\nB2", "B", "a\nB1\nB2", 0, -1},
        DecisionCase{"Latin1BytesComeBackUnchanged", "x\n\xe9\n", "x\n\xe8\n", "x\n\xea\n", "Y", "x\n\xea\n", 0, -1}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(MergeModel, TheThreePanesAreAlignedAndKnowTheirConflicts)
{
    // Theirs turns b into two lines and changes d; yours changes b and deletes d. Rows: 0 is a,
    // 1–2 the first conflict, 3 c, 4 d.
    TMergeModel model(bytes("a\nb\nc\nd\ne\n"), bytes("a\nB1\nB1b\nc\nD1\ne\n"), bytes("a\nB2\nc\ne\n"), 3, 5);
    ASSERT_EQ(model.BaseRows().Count(), model.TheirsRows().Count());
    ASSERT_EQ(model.BaseRows().Count(), model.YoursRows().Count());
    ASSERT_EQ(model.Conflicts().size(), 2u);
    const TMergeModel::ConflictRows first = model.Conflicts()[0];
    EXPECT_EQ(first.FirstRow, 1);
    EXPECT_EQ(first.RowCount, 2) << "theirs has two lines for b";
    EXPECT_EQ(model.TheirsRows().At(1).Text, "B1");
    EXPECT_EQ(model.TheirsRows().At(2).Text, "B1b");
    EXPECT_TRUE(model.BaseRows().At(2).IsFiller());
    EXPECT_TRUE(model.YoursRows().At(2).IsFiller());
    EXPECT_EQ(model.ConflictOfRow(2), 0);
    EXPECT_EQ(model.ConflictOfRow(3), -1);
    EXPECT_EQ(model.BaseRows().At(3).Text, "c");
    EXPECT_EQ(model.YoursRows().At(3).Text, "c");
    // Row numbers are 1-based line numbers of that side's own text.
    EXPECT_EQ(model.YoursRows().At(3).Number, 3);
    // d: theirs changed it, yours deleted it.
    const TMergeModel::ConflictRows second = model.Conflicts()[1];
    EXPECT_EQ(model.BaseRows().At(second.FirstRow).Text, "d");
    EXPECT_EQ(model.TheirsRows().At(second.FirstRow).Text, "D1");
    EXPECT_TRUE(model.YoursRows().At(second.FirstRow).IsFiller());
    // A filler row inside a conflict is still marked changed, since append marks every row of the
    // region.
    EXPECT_EQ(model.YoursRows().At(second.FirstRow).Kind, dkChanged);
    EXPECT_EQ(model.BaseRows().At(0).Kind, dkUnchanged);
}

TEST(MergeModel, AChangeOfOneSideOnlyIsMarkedOnThatSide)
{
    // Only theirs changed b, so the merge decides it and no block is left.
    TMergeModel model(bytes("a\nb\n"), bytes("a\nB\n"), bytes("a\nb\n"), 1, 2);
    EXPECT_EQ(model.TheirsRows().At(1).Kind, dkChanged);
    EXPECT_EQ(model.YoursRows().At(1).Kind, dkUnchanged);
    EXPECT_EQ(model.Result(), "a\nB\n");
    EXPECT_TRUE(model.CanSave());
}

TEST(MergeModel, BlocksEditedAwayByHandAreDecidedAndEditedBlocksStillCount)
{
    TMergeModel model(bytes(Base), bytes(Theirs), bytes(Yours), 3, 5);
    EXPECT_TRUE(model.ConflictOpen(0));
    EXPECT_TRUE(model.ConflictOpen(1));
    model.Next();
    // The first block resolved by hand; the second one's line of yours edited.
    QString edited = QString::fromStdString("a\nb merged\nc\n" + SecondBlock + "e\n");
    edited.replace(QStringLiteral("\nD2\n"), QStringLiteral("\nD2 edited\n"));
    // The second block no longer equals the merge's copy, so findBlocks splits it at its markers
    // and its Original is -1.
    model.SetResultText(edited);
    ASSERT_EQ(model.ConflictsLeft(), 1);
    EXPECT_EQ(model.Current(), 0);
    EXPECT_EQ(model.CurrentOriginal(), -1) << "no longer the block the merge wrote";
    EXPECT_FALSE(model.ConflictOpen(0)) << "decided by hand";
    EXPECT_FALSE(model.ConflictOpen(1)) << "edited: no longer the merge's block";
    // A hand-edited block takes the lines between its opening marker and |||||||.
    model.TakeYours();
    EXPECT_EQ(model.Result(), "a\nb merged\nc\nD2 edited\ne\n");
    EXPECT_TRUE(model.CanSave());

    // An opening marker that is never closed is no conflict.
    model.SetResultText(QStringLiteral("<<<<<<< yours\nx\n"));
    EXPECT_TRUE(model.CanSave());
}

TEST(MergeModel, TheEditorSeesPlainLineEndsAndEditsGetTheFilesOwn)
{
    TMergeModel model(bytes("a\r\nb\r\n"), bytes("a\r\nB1\r\n"), bytes("a\r\nB2\r\n"), 1, 2);
    EXPECT_FALSE(model.EditorText().contains(QLatin1Char('\r')));
    // The round trip restores "\r\n", so the block's lines match the merge's again.
    model.SetResultText(model.EditorText());
    EXPECT_EQ(model.ConflictsLeft(), 1) << "an unchanged text keeps its block";
    model.SetResultText(QStringLiteral("a\nmine\n"));
    EXPECT_EQ(model.Result(), "a\r\nmine\r\n");
}

TEST(MergeModel, AConflictMarkerLineInsideYourTextDoesNotConfuseTheBlocks)
{
    // Your own text holds a line like a marker; the block the merge wrote
    // is still recognised whole.
    TMergeModel model(bytes("a\nb\n"), bytes("a\nB1\n"), bytes("a\n=======\n"), 1, 2);
    ASSERT_EQ(model.ConflictsLeft(), 1);
    EXPECT_EQ(model.CurrentOriginal(), 0);
    // Yours is taken from the yours text itself, not from between markers.
    model.TakeYours();
    EXPECT_EQ(model.Result(), "a\n=======\n");
}

} // namespace
