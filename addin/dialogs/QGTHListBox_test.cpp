/*
 * Tests the header list box as the synchronize dialog sets it up: three sections, then check
 * boxes, and the box shown so that the list viewport has its real width. The tests cover the check
 * section, splitting rows into cells, path shortening, filling the last section, clamping the
 * check column and raising mouse events again.
 */
#include "dialogs/QGTHListBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

THeaderSection section(const QString &text, int width)
{
    THeaderSection s;
    s.text = text;
    s.width = width;
    return s;
}

// The synchronize list: Name, Status, Operation with check boxes.
struct SyncBox {
    THQGTListbox box;
    SyncBox()
    {
        // Sections are set before check boxes are turned on, so the check section is put in front
        // of them, giving four.
        box.setSections({section(QStringLiteral("Name"), 200), section(QStringLiteral("Status"), 120),
                         section(QStringLiteral("Operation"), 111)});
        box.setCheckBoxes(true);
        box.setItemHeight(16);
        box.resize(460, 150);
        box.show();
        // Lets show and layout settle, so viewport widths are final before any test reads them.
        QApplication::processEvents();
    }
};

TEST(HQGTListbox, checkBoxesPutAFixedFirstSectionInFrontOfTheOthers)
{
    SyncBox s;
    const QList<THeaderSection> sections = s.box.Sections();
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[0].text, QString());
    EXPECT_EQ(sections[0].width, 18);
    EXPECT_EQ(sections[0].minWidth, 18);
    EXPECT_EQ(sections[0].maxWidth, 18);
    EXPECT_FALSE(sections[0].allowClick);
    EXPECT_EQ(sections[1].text, QStringLiteral("Name"));
    EXPECT_EQ(sections[3].text, QStringLiteral("Operation"));
    EXPECT_TRUE(s.box.QGTListBox()->CheckBoxes());
    EXPECT_EQ(s.box.Header()->sectionResizeMode(0), QHeaderView::Fixed);

    // Turning check boxes off removes the check section again, and the first named section moves
    // back to index 0.
    s.box.setCheckBoxes(false);
    ASSERT_EQ(s.box.SectionCount(), 3);
    EXPECT_EQ(s.box.Sections()[0].text, QStringLiteral("Name"));
    EXPECT_FALSE(s.box.QGTListBox()->CheckBoxes());
}

TEST(HQGTListbox, tabSeparatedFieldsFallUnderTheSectionsAfterTheCheckColumn)
{
    SyncBox s;
    // The row has three fields; with the check column, field 0 is empty and each field sits one
    // section to the right.
    s.box.QGTListBox()->AddRow(QStringLiteral("Main.pas\tDifferent\tCheck In and keep"));
    EXPECT_EQ(s.box.CellText(0, 0), QString());
    EXPECT_EQ(s.box.CellText(0, 1), QStringLiteral("Main.pas"));
    EXPECT_EQ(s.box.CellText(0, 2), QStringLiteral("Different"));
    EXPECT_EQ(s.box.CellText(0, 3), QStringLiteral("Check In and keep"));

    s.box.QGTListBox()->AddRow(QStringLiteral("Only a name"));
    EXPECT_EQ(s.box.CellText(1, 1), QStringLiteral("Only a name"));
    EXPECT_EQ(s.box.CellText(1, 2), QString()) << "missing fields are empty";

    // The delimiter is applied when cells are read, so ";" splits this row; field 0 is still the
    // empty check field.
    s.box.setDelimChar(QLatin1Char(';'));
    s.box.QGTListBox()->AddRow(QStringLiteral("a;b;c"));
    EXPECT_EQ(s.box.CellText(2, 2), QStringLiteral("b"));
}

TEST(HQGTListbox, aPathTooWideForItsColumnIsShortenedWithDots)
{
    SyncBox s;
    // 180 pixels leave 175 for text, too narrow for the path, whose "/" separators give folders to
    // cut; "Different" fits its section and stays whole.
    s.box.setSectionWidth(1, 180);
    s.box.QGTListBox()->AddRow(QStringLiteral("Source/Forms/Dialogs/Common/uFrmFileList.pas\tDifferent\tGet Latest"));
    const QString shown = s.box.DisplayedCellText(0, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("uFrmFileList.pas"))) << shown.toStdString();
    EXPECT_EQ(s.box.DisplayedCellText(0, 2), QStringLiteral("Different"));
}

TEST(HQGTListbox, theLastSectionFillsTheRestOfTheList)
{
    SyncBox s;
    const int listWidth = s.box.QGTListBox()->viewport()->width();
    const QList<THeaderSection> sections = s.box.Sections();
    // 18 for the check section plus Name and Status; the last section takes the rest of the
    // viewport width.
    EXPECT_EQ(sections[3].width, listWidth - 18 - 200 - 120);

    s.box.setSectionWidth(1, 100);
    EXPECT_EQ(s.box.Sections()[3].width, listWidth - 18 - 100 - 120);

    // Wider than the list: the last section keeps its own width.
    s.box.setSectionWidth(1, 600);
    // 18 + 600 + 120 is wider than the 460-pixel box, so fillLastSection leaves the last section
    // at the width from the previous step.
    EXPECT_EQ(s.box.SectionWidth(1), 600);
    EXPECT_EQ(s.box.Sections()[3].width, listWidth - 18 - 100 - 120);
}

TEST(HQGTListbox, theCheckColumnCannotBeResized)
{
    SyncBox s;
    s.box.setSectionWidth(0, 60);
    // The 18..18 limits pull the width back.
    EXPECT_EQ(s.box.SectionWidth(0), 18);
}

TEST(HQGTListbox, eventsComeFromTheBoxWithBoxCoordinates)
{
    SyncBox s;
    s.box.QGTListBox()->AddRow(QStringLiteral("a\tb\tc"));
    QApplication::processEvents();
    QSignalSpy downs(&s.box, &THQGTListbox::mouseDown);
    QSignalSpy checks(&s.box, &THQGTListbox::clickCheck);
    QWidget *viewport = s.box.QGTListBox()->viewport();
    const QRect row = s.box.QGTListBox()->visualItemRect(s.box.QGTListBox()->item(0));
    // Five pixels in from the row's left edge falls inside the check column, so the press toggles
    // the row's check and also raises mouseDown.
    const QPoint inViewport(row.left() + 5, row.center().y());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, inViewport);
    ASSERT_EQ(downs.count(), 1);
    // Only the press raises mouseDown, and its position is mapped from the viewport into box
    // coordinates.
    EXPECT_EQ(downs.at(0).at(2).toPoint(), viewport->mapTo(&s.box, inViewport));
    EXPECT_EQ(checks.count(), 1);
    EXPECT_TRUE(s.box.Checked(0));
    EXPECT_EQ(s.box.ChkCount(), 1);
}

} // namespace
