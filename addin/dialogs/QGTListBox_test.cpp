/*
 * Tests TQGTListBox as a real widget, either shown and driven with QTest mouse and key events
 * while QSignalSpy counts its signals, or painted with DrawRow into a QImage whose pixels are then
 * inspected. Most tests start from the CheckList fixture, an owner-drawn list with check boxes and
 * fixed 16-pixel rows. It is shown and its events are processed before any geometry is read. The
 * tests cover the check-state cycle, disabled rows, per-row data, the horizontal range, paired
 * scrolling, row heights and hit testing.
 */
#include "dialogs/QGTListBox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A shown list with `rows` rows "Row 0".., check boxes on.
struct CheckList {
    TQGTListBox list;
    // Fixed 16-pixel rows keep the row rectangles predictable. processEvents lets the shown list
    // lay out its rows before visualItemRect is used.
    explicit CheckList(int rows = 3, bool allowGrayed = false)
    {
        list.setCheckBoxes(true);
        list.setAllowGrayed(allowGrayed);
        list.setListStyle(lbOwnerDrawFixed);
        list.setItemHeight(16);
        for (int i = 0; i < rows; ++i)
            list.AddRow(QStringLiteral("Row %1").arg(i));
        list.resize(200, 120);
        list.show();
        QApplication::processEvents();
    }
    QPoint checkPoint(int row) const
    {
        // visualItemRect is in viewport coordinates, so clicks built from these points go to the
        // viewport. This point is the middle of the check column.
        const QRect r = list.visualItemRect(list.item(row));
        return QPoint(r.left() + TQGTListBox::CheckColumnWidth() / 2, r.center().y());
    }
    QPoint textPoint(int row) const
    {
        const QRect r = list.visualItemRect(list.item(row));
        // Twenty pixels past the check column, so the click lands on the text and not on the check
        // cell.
        return QPoint(r.left() + TQGTListBox::CheckColumnWidth() + 20, r.center().y());
    }
    void clickCheck(int row) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkPoint(row)); }
};

// name becomes the test's name suffix. statesAfterEachClick[i] is the state expected after click
// i+1, starting from cbUnchecked.
struct ToggleCase {
    const char *name;
    bool allowGrayed;
    std::vector<int> statesAfterEachClick;
};

class ClickingACheckBox : public ::testing::TestWithParam<ToggleCase> {};

// Each click must raise clickCheck exactly once, so the spy's count equals the number of clicks.
TEST_P(ClickingACheckBox, walksThroughTheStatesInOrder)
{
    CheckList c(1, GetParam().allowGrayed);
    QSignalSpy checks(&c.list, &TQGTListBox::clickCheck);
    ASSERT_EQ(c.list.State(0), cbUnchecked);
    for (size_t i = 0; i < GetParam().statesAfterEachClick.size(); ++i) {
        c.clickCheck(0);
        EXPECT_EQ(c.list.State(0), GetParam().statesAfterEachClick[i]) << "after click " << i + 1;
    }
    EXPECT_EQ(checks.count(), int(GetParam().statesAfterEachClick.size()));
}

// Without grey the states run unchecked, checked, unchecked, checked. With AllowGrayed they run
// unchecked, grey, checked, unchecked, grey, which is the cycle ToggleClickCheck documents.
INSTANTIATE_TEST_SUITE_P(GreyOnOrOff, ClickingACheckBox,
                         ::testing::Values(ToggleCase{"withoutGrey", false, {cbChecked, cbUnchecked, cbChecked}},
                                           ToggleCase{"withGrey", true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(QGTListBox, clickingTheTextOfARowSelectsItWithoutToggling)
{
    CheckList c;
    QSignalSpy checks(&c.list, &TQGTListBox::clickCheck);
    QTest::mouseClick(c.list.viewport(), Qt::LeftButton, {}, c.textPoint(1));
    EXPECT_EQ(c.list.State(1), cbUnchecked);
    EXPECT_EQ(c.list.ItemIndex(), 1);
    EXPECT_EQ(checks.count(), 0);
}

// A disabled row still raises clickCheck on a click (count 1), but its state stays checked. Both
// the space key and the program's setters leave it unchanged.
TEST(QGTListBox, aDisabledRowKeepsItsStateAgainstUserAndProgramButStillReportsTheClick)
{
    CheckList c;
    c.list.setChecked(1, true);
    c.list.setItemEnabled(1, false);
    QSignalSpy checks(&c.list, &TQGTListBox::clickCheck);

    c.clickCheck(1);
    EXPECT_EQ(checks.count(), 1);
    EXPECT_TRUE(c.list.Checked(1));

    // Space acts on the current row, so row 1 is made current before the key goes to the viewport.
    c.list.setCurrentRow(1);
    QTest::keyClick(c.list.viewport(), Qt::Key_Space);
    EXPECT_TRUE(c.list.Checked(1));

    c.list.setChecked(1, false);
    c.list.setState(1, cbGrayed);
    EXPECT_EQ(c.list.State(1), cbChecked);

    // Inverting every row (what "Invert" of the file lists does) leaves it alone.
    for (int row = 0; row < c.list.count(); ++row)
        c.list.setChecked(row, !c.list.Checked(row));
    // Rows 0 and 2 flip from unchecked to checked. Row 1 stays checked because its setter is
    // ignored while it is disabled.
    EXPECT_TRUE(c.list.Checked(0));
    EXPECT_TRUE(c.list.Checked(1));
    EXPECT_TRUE(c.list.Checked(2));

    // Once re-enabled, the row accepts setters again.
    c.list.setItemEnabled(1, true);
    c.list.setChecked(1, false);
    EXPECT_FALSE(c.list.Checked(1));
}

// The darkest pixel of a row as the list draws it.
int darkestLightness(TQGTListBox &list, int row, int state)
{
    // The image matches the rectangle handed to DrawRow: 200 wide and one 16-pixel row high.
    QImage image(200, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    list.DrawRow(painter, QRect(0, 0, 200, 16), row, state);
    painter.end();
    // 255 is white's lightness, so any drawn text lowers the minimum.
    int darkest = 255;
    // Only the text area: the check box has its own dark frame.
    for (int y = 0; y < image.height(); ++y)
        for (int x = TQGTListBox::CheckColumnWidth() + 1; x < image.width(); ++x)
            darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
    return darkest;
}

TEST(QGTListBox, aDisabledRowIsDrawnInGreyText)
{
    CheckList c(2);
    c.list.setItemEnabled(1, false);
    // DrawRow takes its draw state from the caller, so the disabled row is drawn with odDisabled.
    const int enabled = darkestLightness(c.list, 0, 0);
    const int disabled = darkestLightness(c.list, 1, odDisabled);
    const int grey = c.list.palette().color(QPalette::Disabled, QPalette::Text).lightness();
    // Enabled text must be dark (below 60). Disabled text may be at most 20 darker than the
    // palette's disabled text colour, yet still below 250, so some text was drawn.
    EXPECT_LT(enabled, 60);
    EXPECT_GE(disabled, grey - 20);
    EXPECT_LT(disabled, 250) << "the text is drawn at all";
}

// Only the selected rows 0, 2 and 3 toggle: 0 and 3 become checked, 2 becomes unchecked and 1 is
// untouched. Each toggled row raises its own clickCheck, three in all.
TEST(QGTListBox, spaceTogglesEverySelectedRowOnce)
{
    CheckList c(4);
    c.list.setMultiSelect(true);
    c.list.setChecked(2, true);
    for (int row : {0, 2, 3})
        c.list.item(row)->setSelected(true);
    QSignalSpy checks(&c.list, &TQGTListBox::clickCheck);
    QTest::keyClick(c.list.viewport(), Qt::Key_Space);
    EXPECT_TRUE(c.list.Checked(0));
    EXPECT_FALSE(c.list.Checked(1));
    EXPECT_FALSE(c.list.Checked(2));
    EXPECT_TRUE(c.list.Checked(3));
    EXPECT_EQ(checks.count(), 3);
}

// States are {checked, grey, unchecked, checked}; only cbChecked counts, giving 2.
TEST(QGTListBox, chkCountCountsCheckedRowsButNotGreyOnes)
{
    CheckList c(4);
    c.list.setState(0, cbChecked);
    c.list.setState(1, cbGrayed);
    c.list.setState(3, cbChecked);
    EXPECT_EQ(c.list.ChkCount(), 2);
}

// Not shown: reading row data needs no geometry.
TEST(QGTListBox, rowDataStaysWithItsRowAndDefaultsWithoutOne)
{
    TQGTListBox list;
    list.AddRow(QStringLiteral("a"));
    list.AddRow(QStringLiteral("b"), 7);
    list.AddRow(QStringLiteral("c"));
    list.setItemData(2, 9);
    EXPECT_EQ(list.ItemData(0), 0u);
    EXPECT_TRUE(list.ItemEnabled(0));
    EXPECT_EQ(list.State(0), cbUnchecked);
    // Deleting row 1 moves "c" up to index 1, and its data 9 moves with it.
    list.DeleteRow(1);
    EXPECT_EQ(list.RowText(1), QStringLiteral("c"));
    EXPECT_EQ(list.ItemData(1), 9u);
    EXPECT_EQ(list.ItemData(5), 0u) << "a row that does not exist reads as the defaults";
    list.setChecked(5, true); // ignored, no crash
    EXPECT_EQ(list.ChkCount(), 0);
}

// Turning check boxes off and on keeps each state, but row 2, disabled before, comes back enabled.
TEST(QGTListBox, switchingCheckBoxesKeepsStatesAndEnablesEveryRowAgain)
{
    CheckList c(3);
    c.list.setState(0, cbChecked);
    c.list.setState(2, cbGrayed);
    c.list.setItemEnabled(2, false);
    c.list.setCheckBoxes(false);
    c.list.setCheckBoxes(true);
    EXPECT_EQ(c.list.State(0), cbChecked);
    EXPECT_EQ(c.list.State(1), cbUnchecked);
    EXPECT_EQ(c.list.State(2), cbGrayed);
    EXPECT_TRUE(c.list.ItemEnabled(2));
}

// Check boxes are off, so the range is exactly the long text's advance. The scroll bar's maximum
// plus the viewport width must cover it.
TEST(QGTListBox, aLongRowWidensTheHorizontalRangeWhichNeverShrinks)
{
    TQGTListBox list;
    list.setHScrollBar(true);
    list.resize(120, 100);
    list.show();
    list.AddRow(QStringLiteral("short"));
    const QString longRow(200, QLatin1Char('W'));
    const int longWidth = list.fontMetrics().horizontalAdvance(longRow);
    list.AddRow(longRow);
    QApplication::processEvents();
    EXPECT_EQ(list.HorizontalExtent(), longWidth);
    EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), longWidth);

    // Deleting the long row leaves both the range and the scroll bar as they were.
    list.DeleteRow(1);
    QApplication::processEvents();
    EXPECT_EQ(list.HorizontalExtent(), longWidth);
    EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
}

// rowsInserted fires once for the 1000 blank rows and not at all for AddBlankRows(0). The blank
// rows read as defaults and leave the range as "first" set it.
TEST(QGTListBox, blankRowsAreAddedInOneStepWithoutTextAndLeaveTheRangeAlone)
{
    TQGTListBox list;
    list.setHScrollBar(true);
    list.setListStyle(lbOwnerDrawFixed);
    list.AddRow(QStringLiteral("first"));
    const int extent = list.HorizontalExtent();
    int insertions = 0;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, &list, [&] { ++insertions; });
    list.AddBlankRows(1000);
    list.AddBlankRows(0);
    EXPECT_EQ(insertions, 1);
    ASSERT_EQ(list.count(), 1001);
    EXPECT_EQ(list.RowText(0), QStringLiteral("first"));
    EXPECT_EQ(list.RowText(1), QString());
    EXPECT_EQ(list.RowText(1000), QString());
    EXPECT_EQ(list.ItemData(1000), 0u);
    EXPECT_TRUE(list.ItemEnabled(1000));
    EXPECT_EQ(list.HorizontalExtent(), extent);

    // Rows added afterwards are measured as before.
    const QString longRow(120, QLatin1Char('W'));
    // This row is wider than "first", so the range grows to its width. That shows blank-row adding
    // no longer applies once AddBlankRows has returned.
    list.AddRow(longRow);
    EXPECT_EQ(list.HorizontalExtent(), list.fontMetrics().horizontalAdvance(longRow));
}

// HScrollBar is off by default, so even a 200-character row leaves the range at 0.
TEST(QGTListBox, withoutHScrollBarRowsDoNotChangeTheRange)
{
    TQGTListBox list;
    list.AddRow(QString(200, QLatin1Char('W')));
    EXPECT_EQ(list.HorizontalExtent(), 0);
}

TEST(QGTListBox, twoListsScrollTogetherWithoutEchoingBack)
{
    TQGTListBox left;
    TQGTListBox right;
    for (TQGTListBox *list : {&left, &right}) {
        list->setListStyle(lbOwnerDrawFixed);
        list->setHScrollBar(true);
        for (int i = 0; i < 100; ++i)
            list->AddRow(QStringLiteral("line %1 ").arg(i) + QString(i % 7 ? 5 : 80, QLatin1Char('x')));
        list->resize(150, 100);
        list->show();
    }
    QApplication::processEvents();
    QSignalSpy leftScrolls(&left, &TQGTListBox::scrolled);
    QSignalSpy rightScrolls(&right, &TQGTListBox::scrolled);
    // Each list's scrolled feeds the other's ApplyScroll. ApplyScroll does not report back, so a
    // scroll travels once and does not loop.
    QObject::connect(&left, &TQGTListBox::scrolled, &right, &TQGTListBox::ApplyScroll);
    QObject::connect(&right, &TQGTListBox::scrolled, &left, &TQGTListBox::ApplyScroll);

    // Vertical positions count rows, so value 40 makes row 40 the top row in both lists. Only the
    // left list reports a scroll: leftScrolls 1, rightScrolls 0.
    left.verticalScrollBar()->setValue(40);
    EXPECT_EQ(right.verticalScrollBar()->value(), 40);
    EXPECT_EQ(right.TopIndex(), left.TopIndex());
    EXPECT_EQ(leftScrolls.count(), 1);
    EXPECT_EQ(rightScrolls.count(), 0);

    // Horizontal positions are pixels. The message carries Qt::Horizontal and 30, and the left
    // list's count stays at 1.
    right.horizontalScrollBar()->setValue(30);
    EXPECT_EQ(left.horizontalScrollBar()->value(), 30);
    EXPECT_EQ(rightScrolls.count(), 1);
    ASSERT_EQ(leftScrolls.count(), 1);
    const auto message = rightScrolls.at(0).at(0).value<TVssScrollMessage>();
    EXPECT_EQ(message.orientation, Qt::Horizontal);
    EXPECT_EQ(message.position, 30);

    // Keys scroll the partner too.
    left.setFocus();
    left.setCurrentRow(40);
    // PageDown moves the left list's scroll bar, which reaches the right list through the same
    // connection.
    QTest::keyClick(left.viewport(), Qt::Key_PageDown);
    EXPECT_EQ(right.TopIndex(), left.TopIndex());
}

// The standard style uses the font's height, the fixed style uses ItemHeight 16, and the variable
// style asks the handler: row 0 gives 10 + 0 = 10.
TEST(QGTListBox, standardRowsAreAsHighAsTheFontsText)
{
    TQGTListBox list;
    list.AddRow(QStringLiteral("Wg"));
    EXPECT_EQ(list.RowHeight(0), list.fontMetrics().height());
    list.setListStyle(lbOwnerDrawFixed);
    list.setItemHeight(16);
    EXPECT_EQ(list.RowHeight(0), 16);
    list.setListStyle(lbOwnerDrawVariable);
    list.setOnMeasureItem([](TQGTListBox *, int row, int &height) { height = 10 + row; });
    EXPECT_EQ(list.RowHeight(0), 10);
}

// The handler is called once for row 1 with a rectangle starting at CheckColumnWidth, because the
// rectangle starts at x = 0 and the check column is drawn first.
TEST(QGTListBox, ownerDrawingDrawsTheTextAreaAfterTheCheckColumn)
{
    CheckList c(2);
    std::vector<std::pair<int, QRect>> drawn;
    c.list.setOnDrawItem(
        [&](TQGTListBox *, int row, QPainter &, const QRect &rect, int) { drawn.emplace_back(row, rect); });
    QImage image(200, 16, QImage::Format_RGB32);
    QPainter painter(&image);
    c.list.DrawRow(painter, QRect(0, 0, 200, 16), 1, 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, 1);
    EXPECT_EQ(drawn[0].second.left(), TQGTListBox::CheckColumnWidth());

    // The standard style draws the text itself even with a handler set.
    drawn.clear();
    c.list.setListStyle(lbStandard);
    c.list.DrawRow(painter, QRect(0, 0, 200, 16), 1, 0);
    EXPECT_TRUE(drawn.empty());
}

// ItemRect's centre maps back to row 2. Three 16-pixel rows end near y = 48, so y = 110 hits no
// row and gives -1.
TEST(QGTListBox, itemAtPosAndItemRectUseControlCoordinates)
{
    CheckList c(3);
    const QRect rect = c.list.ItemRect(2);
    ASSERT_FALSE(rect.isEmpty());
    EXPECT_EQ(c.list.ItemAtPos(rect.center()), 2);
    EXPECT_EQ(c.list.ItemAtPos(QPoint(5, 110)), -1);
}

} // namespace
