#include "diffview/uDiffRows.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TDiffRow row(int number, const char *text = "") { return TDiffRow{number, QString::fromUtf8(text), dkUnchanged}; }

struct DisplayCase {
    int number;
    const char *text;
    const char *display;
};

TEST(TDiffRow, DisplayStringPadsTheNumberToFiveThenSixCharacters)
{
    const DisplayCase cases[] = {
        {1, "begin", "1    begin"}, {9999, "x", "9999 x"},  {99999, "x", "99999x"},
        {100000, "x", "100000x"},   {123456, "", "123456"}, {0, "ignored", " "}, // a filler row
    };
    for (const DisplayCase &c : cases)
        EXPECT_EQ(row(c.number, c.text).DisplayString(), QString::fromUtf8(c.display)) << c.number;
}

TEST(TDiffSideList, InsertionsAnywhereKeepTheOrderOfAPlainList)
{
    // The gap buffer must behave exactly like inserting into a vector.
    std::mt19937 rng(11);
    TDiffSideList list;
    std::vector<int> model;
    for (int step = 0; step < 3000; ++step) {
        if (rng() % 3 == 0) {
            const int at = int(rng() % (model.size() + 1));
            list.InsertFiller(at);
            model.insert(model.begin() + at, 0);
        } else {
            list.Append(row(step + 1));
            model.push_back(step + 1);
        }
    }
    ASSERT_EQ(list.Count(), int(model.size()));
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.At(i).Number, model[size_t(i)]) << "index " << i;
}

TEST(TDiffSideList, ReservingRoomKeepsTheRowsWhereverTheGapIs)
{
    std::mt19937 rng(5);
    TDiffSideList list;
    std::vector<int> model;
    for (int step = 0; step < 2000; ++step) {
        switch (rng() % 4) {
        case 0: {
            const int at = int(rng() % (model.size() + 1));
            list.InsertFiller(at);
            model.insert(model.begin() + at, 0);
            break;
        }
        case 1:
            // Sometimes less than the list holds already: nothing to do.
            list.Reserve(int(model.size()) + int(rng() % 200) - 100);
            break;
        default:
            list.Append(row(step + 1));
            model.push_back(step + 1);
        }
    }
    ASSERT_EQ(list.Count(), int(model.size()));
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.At(i).Number, model[size_t(i)]) << "index " << i;
}

TEST(TDiffSideList, LookUpPassesFillersAndStopsAtAHigherNumber)
{
    TDiffSideList list;
    for (int n = 1; n <= 4; ++n)
        list.Append(row(n));
    list.InsertFiller(1);
    list.InsertFiller(1); // 1, -, -, 2, 3, 4
    EXPECT_EQ(list.LookUp(1), 0);
    EXPECT_EQ(list.LookUp(2), 3);
    EXPECT_EQ(list.LookUp(4), 5);
    EXPECT_EQ(list.LookUp(5), -1) << "beyond the last line";
    EXPECT_EQ(list.LookUp(0), -1) << "no line is numbered 0, fillers never match";
}

TEST(TDiffSideList, LookUpStartsAtTheLinesOwnIndex)
{
    // Rows before index N-1 are never looked at: a list whose numbers run out
    // of order there (not something a loaded file produces) shows it.
    TDiffSideList list;
    list.Append(row(3));
    list.Append(row(1));
    list.Append(row(2));
    list.Append(row(3));
    EXPECT_EQ(list.LookUp(3), 3);
}

} // namespace
