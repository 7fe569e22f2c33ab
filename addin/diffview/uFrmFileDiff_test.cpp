// The viewer window, offscreen, on real files with the listing SS's line
// difference writes for them (run in process).
#include "diffview/FileDiffTestSupport.h"

#include "diffview/DiffAlignmentCheck.h"
#include "core/uQGTException.h"
#include "dialogs/uFrmOptions.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegDiffView.h"
#include "vcl/StatusBar.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace qgt::difftest;
using namespace qgt::vcl;

// Counts the entries in a listing: the first two lines are skipped, and only a line starting with
// a number and then Change, Del or Ins counts; continuation lines such as "To:" do not. For
// "Diffing: l / Against: r / blank / 2 Change: b / To: B" it gives 1.
int listingEntries(const QString &listing)
{
    QFile f(listing);
    // A listing that cannot be opened reads as empty and yields 0.
    f.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression entry(QStringLiteral("^\\s*\\d+\\s+(Change|Del|Ins):"));
    int n = 0;
    for (int i = 2; i < lines.size(); ++i)
        n += entry.match(lines[i]).hasMatch();
    return n;
}

TEST_F(FileDiffTest, RandomPairsLineUpThroughTheWindow)
{
    // 120 different pairs, seeded 5000 to 5119, so a failure can be reproduced from its round
    // number.
    for (int round = 0; round < 120; ++round) {
        const diffcheck::TextPair pair = diffcheck::randomPair(5000u + unsigned(round), round);
        // Builds the listing for the pair; the factory below opens the fixture's left and right
        // paths with it.
        const QString listing = prepare(pair.left, pair.right);
        auto form = TQGTFormFactory::_Instance().CreateFileDiff(leftPath, rightPath, listing, QString(), QString());
        const TDiffSideList &l = form->LeftRows();
        const TDiffSideList &r = form->RightRows();
        // The rows are aligned one to one, so both sides and both panes must have the same row
        // count.
        ASSERT_EQ(l.Count(), r.Count()) << "round " << round;
        ASSERT_EQ(form->lbLeftPane->count(), l.Count());
        ASSERT_EQ(form->lbRightPane->count(), r.Count());
        // An unchanged row whose texts differ on the two sides would mean the listing was applied
        // at a wrong offset.
        QList<int> unequal; // unchanged rows whose texts differ
        for (int i = 0; i < l.Count(); ++i)
            if (l.At(i).Kind == dkUnchanged && l.At(i).Text != r.At(i).Text)
                unequal << i;
        ASSERT_TRUE(unequal.isEmpty()) << "round " << round << " row " << unequal.value(0);
        // An empty fault string means the aligned rows rebuild both original texts in order.
        ASSERT_EQ(diffcheck::alignmentFault(l, r, pair.left, pair.right, false), "") << "round " << round;
        // Each listing entry must become exactly one navigable difference.
        EXPECT_EQ(form->DifferenceCount(), listingEntries(listing)) << "round " << round;
        // Syntax is kept per aligned row, not per line of the file.
        ASSERT_EQ(form->LeftSyntax()->RowCount(), l.Count());
    }
}

TEST_F(FileDiffTest, ABlockAtRowZeroIsSelectedWithTheTopRowZero)
{
    auto [l, r] = numbered(80, {1, 2});
    auto form = open(l, r);
    EXPECT_EQ(form->SelectedRow(), 0);
    EXPECT_EQ(form->lbRightPane->currentRow(), 0);
    // Centring row 0 would give a negative top row, so the top stays at 0 and the scroll bar at
    // its start.
    EXPECT_EQ(form->lbLeftPane->TopIndex(), 0);
    EXPECT_EQ(form->lbLeftPane->verticalScrollBar()->value(), 0);
}

TEST_F(FileDiffTest, IdenticalFilesOpenOnRowZeroWithoutDifferences)
{
    // No differing lines: both files are the same.
    auto [l, r] = numbered(10, {});
    auto form = open(l, r);
    EXPECT_EQ(form->DifferenceCount(), 0);
    EXPECT_EQ(form->SelectedRow(), 0);
    for (int i = 0; i < form->LeftRows().Count(); ++i)
        EXPECT_EQ(form->KindColor(form->LeftRows().At(i).Kind), form->KindColor(dkUnchanged));
}

TEST_F(FileDiffTest, NavigationWalksTheBlocksAndStopsAtBothEnds)
{
    auto [l, r] = numbered(200, {20, 21, 22, 120, 121});
    auto form = open(l, r);
    EXPECT_EQ(form->SelectedRow(), 19) << "the first block";
    // Rows that fit in the pane; centring puts the block start half of that below the top, e.g.
    // with 20 visible rows the top is 19 - 10 = 9.
    const int visible = form->lbLeftPane->height() / form->lbLeftPane->ItemHeight();
    EXPECT_EQ(form->lbLeftPane->TopIndex(), std::max(0, 19 - visible / 2)) << "centred";
    form->NextDifference();
    EXPECT_EQ(form->SelectedRow(), 119);
    EXPECT_EQ(form->lbLeftPane->TopIndex(), 119 - visible / 2);
    // Both panes scroll together, so their top rows match.
    EXPECT_EQ(form->lbRightPane->TopIndex(), form->lbLeftPane->TopIndex());
    form->NextDifference();
    EXPECT_EQ(form->SelectedRow(), 119) << "next on the last block does nothing";

    // Row 120 is the second row of the block starting at 119.
    form->SelectRow(120); // inside the last block
    form->PreviousDifference();
    EXPECT_EQ(form->SelectedRow(), 119) << "previous from inside a block goes to its start";
    form->PreviousDifference();
    EXPECT_EQ(form->SelectedRow(), 19);
    form->PreviousDifference();
    EXPECT_EQ(form->SelectedRow(), 19) << "nothing before the first block";
    // Row 5 is above the first block, so there is no earlier block to go to.
    form->SelectRow(5);
    form->PreviousDifference();
    EXPECT_EQ(form->SelectedRow(), 5) << "previous above the first block does nothing";
}

TEST_F(FileDiffTest, KeysAndButtonsOfTheTable)
{
    // Blocks at rows 19, 119 and 159.
    auto [l, r] = numbered(200, {20, 120, 160});
    auto form = open(l, r);
    ASSERT_EQ(form->SelectedRow(), 19);
    form->lbRightPane->setFocus();
    QTest::keyClick(form->lbRightPane, Qt::Key_F7);
    EXPECT_EQ(form->SelectedRow(), 119);
    // With Ctrl held, F7 is not the next-difference key.
    QTest::keyClick(form->lbRightPane, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(form->SelectedRow(), 119) << "Ctrl+F7 does nothing";
    // Shift+F6 goes back, like Shift+F7.
    QTest::keyClick(form->lbRightPane, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(form->SelectedRow(), 19) << "Shift+F6 goes back";
    // Back from the first block stays put.
    QTest::keyClick(form->lbLeftPane, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(form->SelectedRow(), 19);
    form->btnNextDiff->click();
    EXPECT_EQ(form->SelectedRow(), 119);
    form->btnNextDiff->click();
    EXPECT_EQ(form->SelectedRow(), 159);
    form->btnPrevDiff->click();
    EXPECT_EQ(form->SelectedRow(), 119);
    // The key goes to the window itself, not to a pane.
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(form->SelectedRow(), 159) << "F7 works where no pane has the focus";
    // Escape closes the window as cancelled.
    QTest::keyClick(form->lbLeftPane, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(FileDiffTest, SearchFindsLineNumbersGoesForwardAndDoesNotWrap)
{
    auto [l, r] = numbered(200, {150});
    auto form = open(l, r);
    form->SelectRow(0);
    ui.typed = QStringLiteral("7");
    form->lbLeftPane->setFocus();
    // Ctrl+F in a pane asks for the text through the UI seam and then searches that pane.
    QTest::keyClick(form->lbLeftPane, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].kind, UiRequest::InputQuery);
    EXPECT_EQ(ui.requests[0].caption, QStringLiteral("Quillgate"));
    EXPECT_EQ(ui.requests[0].text, QStringLiteral("Text to find:"));
    EXPECT_EQ(form->SearchText(), QStringLiteral("7"));
    EXPECT_EQ(form->SelectedRow(), 6) << "line 7";
    QTest::keyClick(form->lbLeftPane, Qt::Key_F3);
    EXPECT_EQ(form->SelectedRow(), 16) << "line 17";

    // The previous text is offered again; a new one is kept in capitals.
    ui.typed = QStringLiteral("line 19");
    form->btnFind->click();
    // The input box offers the previous search text as its value.
    EXPECT_EQ(ui.requests.back().value, QStringLiteral("7"));
    EXPECT_EQ(form->SearchText(), QStringLiteral("LINE 19"));
    EXPECT_EQ(form->SelectedRow(), 18);
    for (int line = 190; line <= 199; ++line) {
        form->btnFindNext->click();
        EXPECT_EQ(form->SelectedRow(), line - 1);
    }
    form->btnFindNext->click();
    EXPECT_EQ(form->SelectedRow(), 198) << "no wrap-around";

    // The input box is cancelled this time.
    ui.answerOk = false;
    QTest::keyClick(form->lbLeftPane, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form->SearchText(), QStringLiteral("LINE 19")) << "cancel keeps the text";
    EXPECT_EQ(form->SelectedRow(), 198);

    // The buttons search in the active pane only.
    form->lbLeftPane->clearFocus();
    form->setFocus();
    const size_t asked = ui.requests.size();
    form->btnFind->click();
    EXPECT_EQ(ui.requests.size(), asked) << "no pane active: nothing";
}

TEST_F(FileDiffTest, DigitsAreFoundInTheLineNumbersOfRowsWithoutDigits)
{
    // Forty identical rows with no digits, on both sides.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "text without digits\n";
    auto form = open(text, text);
    ASSERT_EQ(form->SelectedRow(), 0);
    ui.typed = QStringLiteral("15");
    form->Find(form->lbRightPane);
    EXPECT_EQ(form->SelectedRow(), 14) << "only the display string's number holds 15";
    EXPECT_EQ(form->lbRightPane->currentRow(), 14);
}

TEST_F(FileDiffTest, ScrollingAndClickingKeepThePanesTogether)
{
    auto [l, r] = numbered(300, {3});
    auto form = open(l, r);
    int echoes = 0;
    // Counts scroll signals from the right pane while it follows the left one.
    QObject::connect(form->lbRightPane, &TQGTListBox::scrolled, [&echoes] { ++echoes; });
    form->lbLeftPane->verticalScrollBar()->setValue(57);
    EXPECT_EQ(form->lbRightPane->verticalScrollBar()->value(), 57);
    // Following a scroll must not set off a scroll back to the pane that started it.
    EXPECT_EQ(echoes, 0) << "the partner does not pass the scroll back";

    // One wheel notch downwards (angle delta -120) over the right pane.
    QWheelEvent wheel(QPointF(20, 20), form->lbRightPane->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->lbRightPane->viewport(), &wheel);
    EXPECT_GT(form->lbRightPane->verticalScrollBar()->value(), 57);
    EXPECT_EQ(form->lbLeftPane->verticalScrollBar()->value(), form->lbRightPane->verticalScrollBar()->value());

    form->lbLeftPane->setFocus();
    // Keyboard paging in one pane moves the other one too.
    QTest::keyClick(form->lbLeftPane, Qt::Key_PageDown);
    EXPECT_EQ(form->lbRightPane->verticalScrollBar()->value(), form->lbLeftPane->verticalScrollBar()->value());

    // A row two below the top of the right pane, clicked at its centre.
    const int row = form->lbRightPane->TopIndex() + 2;
    const QRect rect = form->lbRightPane->visualItemRect(form->lbRightPane->item(row));
    QTest::mouseClick(form->lbRightPane->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(form->lbRightPane->currentRow(), row);
    EXPECT_EQ(form->SelectedRow(), row) << "a click selects in both panes";
    EXPECT_EQ(form->lbLeftPane->TopIndex(), form->lbRightPane->TopIndex());
}

TEST_F(FileDiffTest, ALongLineGivesBothPanesTheSameHorizontalRange)
{
    // Only the left side has the long line; the right side has nothing wider than "short".
    auto form = open("short\n" + std::string(400, 'x') + "\n", "short\n");
    EXPECT_EQ(form->lbLeftPane->HorizontalExtent(), form->lbRightPane->HorizontalExtent());
    // The extent covers the number and arrow columns as well as the 400 characters, so it exceeds
    // the text alone.
    EXPECT_GT(form->lbRightPane->HorizontalExtent(),
              QFontMetrics(form->lbRightPane->font()).horizontalAdvance(QString(400, QLatin1Char('x'))));
    EXPECT_GT(form->lbRightPane->horizontalScrollBar()->maximum(), 0);
    // Same extent, so the same horizontal range in both panes.
    EXPECT_EQ(form->lbLeftPane->horizontalScrollBar()->maximum(), form->lbRightPane->horizontalScrollBar()->maximum());
    // Scrolling one pane sideways moves the other to the same value.
    form->lbRightPane->horizontalScrollBar()->setValue(100);
    EXPECT_EQ(form->lbLeftPane->horizontalScrollBar()->value(), 100);
}

// The range both panes share: the number and arrow columns plus the widest
// row, measured here plainly row by row.
int plainlyMeasuredExtent(const TFrmFileDiff &form)
{
    // Measures with the left pane's font; the extent both panes use has to equal this.
    const QFontMetrics metrics(form.lbLeftPane->font());
    int widest = 0;
    for (const TDiffSideList *rows : {&form.LeftRows(), &form.RightRows()})
        for (int i = 0; i < rows->Count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(rows->At(i).Text));
    // The number column is as wide as "12345", then the arrow pixmap, then the widest row of
    // either side.
    return metrics.horizontalAdvance(QStringLiteral("12345")) + form.imgArrow.width() + widest;
}

TEST_F(FileDiffTest, TabsAndWideCharactersWidenBothPanesToTheWidestRowAsMeasured)
{
    const struct {
        const char *name;
        std::string left, right;
    } cases[] = {
        {"tabs on the left", "\t\t\tbegin\t\tend;\n" + std::string(14, 'x') + "\n", "begin end;\nshort\n"},
        {"tabs on the right", "a\n", "a\n\t\t\t\t\t\t\tb\n"},
        // Fewer characters than the longest row, but each far wider.
        {"wide characters", "\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\n" + std::string(9, 'i') + "\n",
         "\uff37\uff37\uff37\uff37\uff37\uff37\uff37\nabc\n"},
        {"combining and symbol characters", "e\u0301e\u0301e\u0301\u2014\u2014\u2014\u2014\n", "\u00e9\u00e9\u00e9\n"},
    };
    // Tabs, wide characters and combining marks each measure differently from their character
    // count, so the extent must come from measuring the text.
    for (const auto &c : cases) {
        auto form = open(c.left, c.right);
        EXPECT_EQ(form->lbLeftPane->HorizontalExtent(), form->lbRightPane->HorizontalExtent()) << c.name;
        EXPECT_EQ(form->lbLeftPane->HorizontalExtent(), plainlyMeasuredExtent(*form)) << c.name;
    }
}

// Counts pixels whose summed red, green and blue distance from the colour is under 40, so smoothed
// glyph edges count too; (150,10,150) is 30 from (160,0,160) and counts.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            n += std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green())
                     + std::abs(p.blue() - colour.blue())
                 < 40;
        }
    return n;
}

TEST_F(FileDiffTest, TurningSyntaxOffRepaintsThePanesPlain)
{
    const QColor purple(160, 0, 160);
    // Sets the reserved word style in the IDE's highlight key, so "begin" is painted in that
    // purple while syntax is on.
    putString(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Highlight"), QStringLiteral("Reserved_word"),
              QStringLiteral("10485920,16777215,B,0,0,0,0")); // 0xA000A0
    auto form = open("begin\nbegin\nend.\n", "begin\nbegin\nend.\n");
    ASSERT_TRUE(form->SyntaxOn());
    // More than 10 near-purple pixels: the reserved words are coloured.
    EXPECT_GT(pixelsNear(form->lbLeftPane->viewport()->grab().toImage(), purple), 10);
    putInteger(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), QStringLiteral("Syntax"), 0);
    form->SettingsChanged();
    EXPECT_FALSE(form->SyntaxOn());
    // No purple left: the repaint happened at once with plain text.
    EXPECT_EQ(pixelsNear(form->lbLeftPane->viewport()->grab().toImage(), purple), 0);
}

TEST_F(FileDiffTest, TheWindowHasItsControlsHintsAndLegend)
{
    // 30 lines with one difference, enough to fill the window.
    auto [l, r] = numbered(30, {4});
    auto form = open(l, r);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Difference Viewer"));
    const std::pair<QToolButton *, const char *> hints[] = {{form->btnPrevDiff, "Previous Difference (F6)"},
                                                            {form->btnNextDiff, "Next Difference (F7)"},
                                                            {form->btnFind, "Find (CTRL-F)"},
                                                            {form->btnFindNext, "Find Next (F3)"},
                                                            {form->btnOptions, "Options"}};
    for (const auto &[button, hint] : hints)
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(hint));
    // Find and Find Next first on the bar, Options after the difference buttons.
    EXPECT_LT(form->btnFind->x(), form->btnFindNext->x());
    EXPECT_LT(form->btnFindNext->x(), form->btnPrevDiff->x());
    EXPECT_LT(form->btnNextDiff->x(), form->btnOptions->x());

    EXPECT_EQ(form->stbarFileNames->panelText(0), QStringLiteral("Left side"));
    EXPECT_EQ(form->stbarFileNames->panelText(1), QStringLiteral("Right side"));
    // The legend bar has four panels, each 80 wide, the last one empty.
    ASSERT_EQ(form->StatusBar->panelCount(), 4);
    const char *legend[] = {"Deleted Lines", "Changed Lines", "Inserted Lines", ""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form->StatusBar->panelText(i), QString::fromLatin1(legend[i]));
        EXPECT_EQ(form->StatusBar->panelWidth(i), 80);
    }
    // Deleted rows aqua, changed red, inserted green, and the empty last panel black.
    EXPECT_EQ(form->LegendColor(0), QColor(0, 255, 255)) << "aqua";
    EXPECT_EQ(form->LegendColor(1), QColor(255, 0, 0));
    EXPECT_EQ(form->LegendColor(2), QColor(0, 255, 0));
    EXPECT_EQ(form->LegendColor(3), QColor(Qt::black));

    // An odd width: both file name panels get half of the bar's width, rounded down.
    form->resize(801, 500);
    QApplication::processEvents();
    ASSERT_EQ(form->width(), 801);
    const int half = form->stbarFileNames->width() / 2;
    EXPECT_EQ(form->stbarFileNames->panelWidth(0), half);
    EXPECT_EQ(form->stbarFileNames->panelWidth(1), half);
    // The overview bar at the right edge takes its width from both panes alike.
    const int pane = (form->stbarFileNames->width() - TDiffOverviewBar::kWidth) / 2 - 1;
    EXPECT_EQ(form->lbLeftPane->width(), pane);
    EXPECT_EQ(form->lbRightPane->width(), pane);
}

TEST_F(FileDiffTest, TheOptionsButtonShowsTheViewerPageAloneAndOkRepaintsWithTheNewSettings)
{
    const QColor purple(160, 0, 160);
    putString(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Highlight"), QStringLiteral("Reserved_word"),
              QStringLiteral("10485920,16777215,B,0,0,0,0")); // 0xA000A0
    // Row 1 differs ("begin x"), so the right pane has a changed row to show the new colour.
    auto form = open("begin\nbegin\nend.\n", "begin\nbegin x\nend.\n");
    ASSERT_TRUE(form->SyntaxOn());
    EXPECT_GT(pixelsNear(form->lbLeftPane->viewport()->grab().toImage(), purple), 10);
    // Takes the fixture's place as responder for as long as it exists, so the options dialog's
    // requests come here.
    qgt::test::RecordingResponder answers; // in place of the fixture's, while it lives
    // Runs the options dialog through the responder: checks only the viewer page is visible, turns
    // syntax off, gives the changed line colour #204060, then presses OK or Cancel.
    auto work = [&](bool ok) {
        answers.answerWith([ok, &answers](const UiRequest &request) {
            auto *options = qobject_cast<TFrmOptions *>(request.dialog);
            EXPECT_NE(options, nullptr);
            if (!options)
                return UiAnswer{mrCancel, {}, {}};
            for (int page = 0; page < options->pgcOptions->count(); ++page)
                EXPECT_EQ(options->pgcOptions->isTabVisible(page), page == TFrmOptions::pgDiffViewer) << page;
            options->chkbUseSyntax->setChecked(false);
            options->cboxEvents->setCurrentIndex(0); // Changed Line
            // Queued before the browse click, so the colour request that click raises gets this
            // text.
            answers.answerText(QStringLiteral("#204060"));
            options->btnBrowseColor->click();
            (ok ? options->btnOK : options->btnCancel)->click();
            // The result of the OK or Cancel click stands as the dialog's result.
            return UiAnswer{UiAnswer::kUseDialogResult, {}, {}};
        });
        form->btnOptions->click();
    };
    work(false);
    // After Cancel the settings are not read again, so syntax stays on and the change colour stays
    // red.
    EXPECT_TRUE(form->SyntaxOn()) << "Cancel changes nothing";
    EXPECT_EQ(form->KindColor(dkChanged), QColor(255, 0, 0));
    work(true);
    EXPECT_EQ(answers.unexpectedCount(), 0);
    EXPECT_FALSE(form->SyntaxOn());
    EXPECT_EQ(form->KindColor(dkChanged), QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(form->LegendColor(1), QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(pixelsNear(form->lbLeftPane->viewport()->grab().toImage(), purple), 0) << "painted plain at once";
    // The changed row is painted in the new colour without reloading the rows.
    EXPECT_GT(pixelsNear(form->lbRightPane->viewport()->grab().toImage(), QColor(0x20, 0x40, 0x60)), 10);
}

TEST_F(FileDiffTest, AnotherLanguagesChangeWordIsReadFromTheLanguageSettings)
{
    // The listing says "Änderung:"; the SourceSafe language table says so too.
    putString(QGTGlobals().RegKey + QStringLiteral("\\Intl"), QStringLiteral("SSLang"), QStringLiteral("Deutsch"));
    putString(QGTGlobals().RegKey + QStringLiteral("\\Intl\\SourceSafe\\Deutsch"), QStringLiteral("Change"),
              QStringLiteral("Änderung"));
    leftPath = write(QStringLiteral("left.pas"), "a\nb\n");
    rightPath = write(QStringLiteral("right.pas"), "a\nB\n");
    const QString listing =
        write(QStringLiteral("Diff.txt"), "Diffing: left\nAgainst: right\n\n2  Änderung: b\n     To: B\n1 Change: a\n");
    auto form = TQGTFormFactory::_Instance().CreateFileDiff(leftPath, rightPath, listing, QString(), QString());
    EXPECT_EQ(form->DifferenceCount(), 1);
    EXPECT_EQ(form->LeftRows().At(1).Kind, dkChanged);
    EXPECT_EQ(form->LeftRows().At(0).Kind, dkUnchanged);
}

TEST_F(FileDiffTest, AMissingListingIsReportedAndTheWindowStillOpens)
{
    leftPath = write(QStringLiteral("left.pas"), "a\n");
    rightPath = write(QStringLiteral("right.pas"), "b\n");
    auto form = TQGTFormFactory::_Instance().CreateFileDiff(
        leftPath, rightPath, dir.filePath(QStringLiteral("gone.txt")), QString(), QString());
    EXPECT_EQ(form->DifferenceCount(), 0);
    // The rows still load from both files, one row each, with no differences applied.
    EXPECT_EQ(form->LeftRows().Count(), 1);
    EXPECT_EQ(form->SelectedRow(), 0);
    // The exception handler writes its log into the fixture's directory, naming the listing that
    // could not be read.
    QFile log(dir.filePath(QStringLiteral("QGTDebug.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the exception handler wrote its log";
    EXPECT_TRUE(log.readAll().contains("gone.txt"));
}

TEST_F(FileDiffTest, AFileThatCannotBeReadEndsTheConstructor)
{
    rightPath = write(QStringLiteral("right.pas"), "b\n");
    EXPECT_THROW(TQGTFormFactory::_Instance().CreateFileDiff(dir.filePath(QStringLiteral("absent.pas")), rightPath,
                                                             dir.filePath(QStringLiteral("Diff.txt")), QString(),
                                                             QString()),
                 EQGTException);
}

TEST_F(FileDiffTest, TheErrorNamesTheUnreadableFileAndTheLeftOneWhenBothAre)
{
    const QString present = write(QStringLiteral("present.pas"), "b\n");
    const QString goneLeft = dir.filePath(QStringLiteral("gone-left.pas"));
    const QString goneRight = dir.filePath(QStringLiteral("gone-right.pas"));
    const struct {
        QString left, right, named;
    } cases[] = {{goneLeft, present, goneLeft}, {present, goneRight, goneRight}, {goneLeft, goneRight, goneLeft}};
    for (const auto &c : cases) {
        QString message;
        try {
            TQGTFormFactory::_Instance().CreateFileDiff(c.left, c.right, dir.filePath(QStringLiteral("Diff.txt")),
                                                        QString(), QString());
        } catch (const EQGTException &e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(c.named)) << message.toStdString();
    }
}

// --- overview bar -------------------------------------------------------------------

TEST_F(FileDiffTest, TheOverviewBarMarksEachBlockAtItsHeightAndFramesTheVisibleRows)
{
    // 10000 lines, differing at 3, 5000–5001 and 9990, giving blocks at rows 2, 4999 and 9989.
    auto [l, r] = numbered(10000, {3, 5000, 5001, 9990});
    auto form = open(l, r);
    TDiffOverviewBar *bar = form->OverviewBar;
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), TDiffOverviewBar::kWidth);
    EXPECT_EQ(bar->geometry().right(), bar->parentWidget()->width() - 1) << "at the right edge";
    EXPECT_LE(form->lbRightPane->geometry().right(), bar->geometry().left()) << "beside the right pane";
    EXPECT_EQ(form->lbLeftPane->width(), form->lbRightPane->width());

    // Each block as start row, row count and kind; the two adjacent lines form one block of 2.
    ASSERT_EQ(bar->Blocks(), (std::vector<TDiffBlock>{{2, 1, dkChanged}, {4999, 2, dkChanged}, {9989, 1, dkChanged}}));
    const int rows = form->LeftRows().Count();
    for (int i = 0; i < 3; ++i) {
        const QRect mark = bar->MarkRect(i);
        // A mark sits at the block's share of the bar's height, e.g. row 4999 of 10000 on a 500
        // pixel bar is near 250.
        const double expected = double(bar->Blocks()[size_t(i)].Start) * bar->height() / rows;
        EXPECT_NEAR(mark.top(), expected, 2.0) << "mark " << i;
        // Even a one-row block among 10000 rows gets a mark at least 2 pixels high.
        EXPECT_GE(mark.height(), 2);
    }
    const QRect frame = bar->VisibleFrame();
    // The first block, at row 2, is centred with the top row 0, so the frame starts at the top.
    EXPECT_EQ(frame.top(), 0) << "the first block is at the top";
    form->lbLeftPane->verticalScrollBar()->setValue(6000);
    // Scrolling to row 6000 moves the frame to that row's share of the bar's height.
    EXPECT_NEAR(bar->VisibleFrame().top(), 6000.0 * bar->height() / rows, 1.0);

    const QImage picture = bar->grab().toImage();
    // Marks are drawn in the colour of their kind.
    EXPECT_EQ(picture.pixelColor(bar->width() / 2, bar->MarkRect(1).center().y()), form->KindColor(dkChanged));
}

TEST_F(FileDiffTest, AClickOnAMarkCentresThatBlockInBothPanes)
{
    auto [l, r] = numbered(10000, {3, 5000, 5001, 9990});
    auto form = open(l, r);
    TDiffOverviewBar *bar = form->OverviewBar;
    // A click on the second mark selects its block's first row.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->MarkRect(1).center());
    EXPECT_EQ(form->SelectedRow(), 4999);
    EXPECT_EQ(form->lbRightPane->currentRow(), 4999);
    const int top = form->lbLeftPane->TopIndex();
    EXPECT_EQ(form->lbRightPane->TopIndex(), top);
    const int visible = form->lbLeftPane->viewport()->height() / form->lbLeftPane->ItemHeight();
    // The block covers rows 4999 and 5000, so its middle, 5000, sits half a pane below the top
    // row.
    EXPECT_NEAR(4999 + 1 - top, visible / 2.0, 1.5) << "the block's middle is in the panes' middle";

    // A click away from every mark centres the row at that height.
    const int y = bar->height() / 4;
    ASSERT_LT(bar->BlockAt(y), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, y));
    // The row at that height is centred while the selection stays on the block.
    const int row = bar->RowAt(y);
    EXPECT_NEAR(row - form->lbLeftPane->TopIndex(), visible / 2.0, 1.5);
    EXPECT_EQ(form->lbRightPane->TopIndex(), form->lbLeftPane->TopIndex());
    EXPECT_EQ(form->SelectedRow(), 4999) << "the selection stays";
}

} // namespace
