#include "diffview/uDiffNavigation.h"

#include <gtest/gtest.h>

namespace {

// Rows with the kinds of `kinds` ("3311" = two unchanged, two changed).
TDiffSideList rowsOf(const char *kinds)
{
    TDiffSideList rows;
    for (int i = 0; kinds[i]; ++i)
        rows.Append(TDiffRow{i + 1, QStringLiteral("line %1").arg(i + 1), TDiffLineKind(kinds[i] - '0')});
    return rows;
}

struct NavCase {
    const char *kinds;
    int selected;
    int expected;
};

TEST(NextDifferenceRow, GoesToTheStartOfTheNextBlockAndNoFurther)
{
    const NavCase cases[] = {
        {"1133", -1, 0},    // the first block starts at row 0
        {"3313", -1, 2},    // nothing selected: the first block
        {"3113033", 1, 4},  // from inside a block: passes its rest
        {"3113033", 4, -1}, // on the last block: nothing
        {"3112033", 0, 1},  // kinds 1, 2, 0 form one block
        {"3333", 0, -1},    // no differences
        {"", -1, -1},       {"31313", 2, 3},
    };
    for (const NavCase &c : cases)
        EXPECT_EQ(NextDifferenceRow(rowsOf(c.kinds), c.selected), c.expected) << c.kinds << " from " << c.selected;
}

struct PrevCase {
    const char *kinds;
    int selected;
    int row;
    bool centre;
};

TEST(PreviousDifferenceRow, GoesToTheStartOfThisOrTheEarlierBlock)
{
    const PrevCase cases[] = {
        {"3311133", 4, 2, true},                         // inside a block: its first row
        {"3311133", 2, -1, true},                        // first row of the first block: nothing
        {"3311131", 6, 2, true},                         // start of a block: the block before
        {"3311333", 1, -1, true},                        // above the first block: nothing
        {"1133311", 5, 0, false},                        // a block at row 0 is selected without centring
        {"1333", 1, 0, false},    {"1111", 0, -1, true}, // row 0: nothing
        {"1111", -1, -1, true},                          // no selection: nothing
        {"3131", 3, 1, true},
    };
    for (const PrevCase &c : cases) {
        const TPreviousDifference p = PreviousDifferenceRow(rowsOf(c.kinds), c.selected);
        EXPECT_EQ(p.Row, c.row) << c.kinds << " from " << c.selected;
        EXPECT_EQ(p.Centre, c.centre) << c.kinds << " from " << c.selected;
    }
}

TEST(CentredTopRow, PutsTheRowInTheMiddleButNeverAboveTheTop)
{
    EXPECT_EQ(CentredTopRow(50, 200, 20), 45); // 10 rows visible
    EXPECT_EQ(CentredTopRow(50, 219, 20), 45); // whole rows only
    EXPECT_EQ(CentredTopRow(3, 200, 20), 0);
    EXPECT_EQ(CentredTopRow(7, 0, 20), 7);
    EXPECT_EQ(CentredTopRow(7, 100, 0), 7);
}

TEST(FindRowContaining, SearchesDisplayStringsForwardWithoutWrapping)
{
    TDiffSideList rows;
    rows.Append(TDiffRow{1, QStringLiteral("Begin"), dkUnchanged});
    rows.InsertFiller(1);
    rows.Append(TDiffRow{2, QStringLiteral("x := 1;"), dkUnchanged});
    rows.Append(TDiffRow{12, QStringLiteral("end"), dkUnchanged});
    rows.Append(TDiffRow{13, QStringLiteral("begin again"), dkUnchanged});
    EXPECT_EQ(FindRowContaining(rows, -1, QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(FindRowContaining(rows, 0, QStringLiteral("BEGIN")), 4);
    EXPECT_EQ(FindRowContaining(rows, 4, QStringLiteral("BEGIN")), -1) << "no wrap-around";
    EXPECT_EQ(FindRowContaining(rows, -1, QStringLiteral("12")), 3) << "the line number is searched too";
    EXPECT_EQ(FindRowContaining(rows, -1, QString()), -1);
}

TEST(SearchMatches, FindsEveryOccurrenceWithoutRegardToCaseAndWithoutOverlap)
{
    using Matches = std::vector<std::pair<int, int>>;
    EXPECT_EQ(SearchMatches(QStringLiteral("Begin begin BEGIN"), QStringLiteral("BEGIN")),
              (Matches{{0, 5}, {6, 5}, {12, 5}}));
    EXPECT_EQ(SearchMatches(QStringLiteral("aaaa"), QStringLiteral("AA")), (Matches{{0, 2}, {2, 2}}));
    EXPECT_EQ(SearchMatches(QStringLiteral("abc"), QString()), Matches{});
    EXPECT_EQ(SearchMatches(QStringLiteral("abc"), QStringLiteral("x")), Matches{});
}

TEST(DiffKeyAction, FollowsTheKeyTable)
{
    using M = Qt::KeyboardModifiers;
    struct Case {
        int key;
        M modifiers;
        bool inPane;
        TDiffKeyAction action;
    } cases[] = {
        {Qt::Key_F7, Qt::NoModifier, false, TDiffKeyAction::NextDifference},
        {Qt::Key_F7, Qt::KeypadModifier, true, TDiffKeyAction::NextDifference},
        {Qt::Key_F7, Qt::ShiftModifier, true, TDiffKeyAction::PreviousDifference},
        {Qt::Key_F7, Qt::ControlModifier, true, TDiffKeyAction::None},
        {Qt::Key_F7, Qt::AltModifier, true, TDiffKeyAction::None},
        {Qt::Key_F6, Qt::NoModifier, false, TDiffKeyAction::PreviousDifference},
        {Qt::Key_F6, Qt::ShiftModifier, true, TDiffKeyAction::PreviousDifference},
        {Qt::Key_F6, M(Qt::ControlModifier | Qt::AltModifier), true, TDiffKeyAction::PreviousDifference},
        {Qt::Key_Escape, Qt::NoModifier, false, TDiffKeyAction::Close},
        {Qt::Key_F, Qt::ControlModifier, true, TDiffKeyAction::Find},
        {Qt::Key_F, Qt::ControlModifier, false, TDiffKeyAction::None},
        {Qt::Key_F, Qt::NoModifier, true, TDiffKeyAction::None},
        {Qt::Key_F3, Qt::NoModifier, true, TDiffKeyAction::FindNext},
        {Qt::Key_F3, Qt::NoModifier, false, TDiffKeyAction::None},
        {Qt::Key_F5, Qt::NoModifier, true, TDiffKeyAction::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiffKeyAction(c.key, c.modifiers, c.inPane), c.action)
            << "key " << std::hex << c.key << " modifiers " << int(c.modifiers) << " in pane " << c.inPane;
}

} // namespace
