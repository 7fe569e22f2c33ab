// The viewer's changed words: which runs differ, the shade they are painted
// on and, where no shade keeps the text readable, the frame drawn instead.
#include "diffview/FileDiffTestSupport.h"

#include "diffview/ColourSetTestSupport.h"
#include "diffview/uShadeContrast.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegDiffView.h"

#include <QFontMetrics>
#include <QImage>

namespace {

using namespace qgt::difftest;

// --- changed words ------------------------------------------------------------------

TEST_F(FileDiffTest, ChangedWordsArePaintedOnTheirOwnShadeAndTheSettingTurnsThemOff)
{
    // Only the identifier on the middle line differs, so row 1 is changed on both sides and the
    // word difference should isolate exactly "Left" against "Right".
    auto form = open("unit a;\n  Result := Left + 1;\nend.\n", "unit a;\n  Result := Right + 1;\nend.\n");
    ASSERT_EQ(form->LeftRows().At(1).Kind, dkChanged);
    ASSERT_TRUE(form->HighlightWordsOn()) << "on by default";
    EXPECT_EQ(RunTexts(form->LeftRows().At(1).Text, form->ChangedRuns(form->lbLeftPane, 1)),
              std::vector<QStringView>{u"Left"});
    EXPECT_EQ(RunTexts(form->RightRows().At(1).Text, form->ChangedRuns(form->lbRightPane, 1)),
              std::vector<QStringView>{u"Right"});
    // Row 0, "unit a;", is the same on both sides and so is not a changed row.
    EXPECT_TRUE(form->ChangedRuns(form->lbLeftPane, 0).empty()) << "unchanged rows have no runs";

    // The shade has to differ from the change colour; otherwise the pixel count below would also
    // count the whole changed row's background.
    const QColor shade = form->ChangedWordsColor();
    EXPECT_NE(shade, form->KindColor(dkChanged));
    const QImage on = form->lbRightPane->viewport()->grab().toImage();
    // Counts exact matches of the shade; 20 pixels is more than stray edge pixels but well under
    // one word's background.
    int shaded = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            shaded += on.pixelColor(x, y) == shade;
    EXPECT_GT(shaded, 20) << "the changed word's background";

    // Writing the registry value alone changes nothing on screen; SettingsChanged reads it again
    // and repaints both panes.
    putInteger(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), QStringLiteral("HighlightWords"), 0);
    form->SettingsChanged();
    EXPECT_FALSE(form->HighlightWordsOn());
    // Row 1 was already painted with the setting on, so its runs had been kept; once the setting
    // is off they are no longer handed out.
    EXPECT_TRUE(form->ChangedRuns(form->lbLeftPane, 1).empty());
    const QImage off = form->lbRightPane->viewport()->grab().toImage();
    // The repaint must have dropped the shade, so the picture cannot equal the earlier one.
    EXPECT_NE(off, on);
    // Off is the picture of a window that never highlighted words.
    auto plain = open("unit a;\n  Result := Left + 1;\nend.\n", "unit a;\n  Result := Right + 1;\nend.\n");
    // Focus and the selected row change how a pane paints, so the fresh window is brought into the
    // same state before the pictures are compared.
    plain->lbRightPane->setFocus();
    form->lbRightPane->setFocus();
    plain->SelectRow(form->SelectedRow());
    // Pixel equality shows that switching the setting off leaves no trace of the earlier
    // highlighting.
    EXPECT_EQ(plain->lbRightPane->viewport()->grab().toImage(), form->lbRightPane->viewport()->grab().toImage());
}

// Left "a b c" against right "a c d": "b" is deleted and "d" inserted, so no row is changed on
// both sides.
TEST_F(FileDiffTest, WithWordsOffTheRowsArePaintedExactlyAsWithoutTheSetting)
{
    // Rows that are not "changed" on both sides never get runs, so a window
    // with only deletions and insertions looks the same either way.
    auto form = open("a\nb\nc\n", "a\nc\nd\n");
    const QImage on = form->lbLeftPane->viewport()->grab().toImage();
    putInteger(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), QStringLiteral("HighlightWords"), 0);
    form->SettingsChanged();
    // With no changed pair of rows, the setting has nothing to paint, so the picture must not move
    // by a single pixel.
    EXPECT_EQ(form->lbLeftPane->viewport()->grab().toImage(), on);
}

TEST_F(FileDiffTest, TheHighlightWordsSettingIsStoredBesideTheOtherViewerSettings)
{
    // With no value written here, reading gives on.
    auto view = QGTRegFactory().CreateDiffViewSettings();
    EXPECT_TRUE(view->ReadHighlightWords());
    view->WriteHighlightWords(false);
    // Reads the raw registry to show the value lands as the integer 0 under the same DiffView key
    // that also holds the Syntax setting.
    qgt::reg::Registry r;
    ASSERT_TRUE(r.openKey(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), false));
    EXPECT_EQ(r.readInteger(QStringLiteral("HighlightWords")), 0);
    // A new settings object reads it back, so the value was really stored and not only held in the
    // first object.
    EXPECT_FALSE(QGTRegFactory().CreateDiffViewSettings()->ReadHighlightWords());
}

// --- the shade against the text ---------------------------------------------------

// Row 1 changes a word of code and a word of its comment.
const std::string kCommentLeft = "unit a;\n  Result := Left + 1; { old note }\nend.\n";
// Two runs on row 1: "Right" in code text and "new" inside the comment, so they are written in
// different syntax colours.
const std::string kCommentRight = "unit a;\n  Result := Right + 1; { new note }\nend.\n";

// Counts exact colour matches only, unlike a tolerant count; the shade is a flat fill, so exact
// matching is enough.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

TEST_F(FileDiffTest, EveryTextColourOfTheEditorReadsOnTheChangedWordsShade)
{
    // Each colour set is stored before its window is made, because the window reads its colours
    // when it is constructed.
    for (const TColourSet &set : {RegistryDefaults(), DelphiEditorColours(), NightColours()}) {
        StoreColourSet(set);
        auto form = open(kCommentLeft, kCommentRight);
        ASSERT_EQ(form->RightRows().At(1).Kind, dkChanged) << set.Name;
        ASSERT_EQ(RunTexts(form->RightRows().At(1).Text, form->ChangedRuns(form->lbRightPane, 1)),
                  (std::vector<QStringView>{u"Right", u"new"}))
            << set.Name;
        const QColor change = form->KindColor(dkChanged);
        // The change colour comes from the stored set, so the contrast below is measured against
        // that set's own background.
        ASSERT_EQ(change, ChangeColour(set)) << set.Name;

        // For these sets a readable shade exists, so the runs must be shaded and not framed.
        ASSERT_FALSE(form->ChangedWordsLook().Framed) << set.Name;
        const QColor shade = form->ChangedWordsColor();
        const std::vector<QColor> expected = TextColours(set);
        // Identifiers, reserved words and comments: the token kinds whose colours are checked
        // against the shade.
        const TTokenKind kinds[] = {tkWord, tkReserved, tkComment};
        for (int i = 0; i < 3; ++i) {
            // Confirms the syntax styles were taken from the stored set, so the contrast is
            // checked for the colours actually painted.
            const QColor fg = form->RightSyntax()->StyleOf(kinds[i]).Color;
            ASSERT_EQ(fg, expected[size_t(i)]) << set.Name << ": the text is written in the set's colours";
            // For each text colour the shade must reach the contrast RequiredContrast asks for
            // that colour, given how it reads on the plain change colour.
            EXPECT_GE(ContrastRatio(fg, shade), RequiredContrast(fg, change))
                << set.Name << ": " << fg.name().toStdString() << " on " << shade.name().toStdString() << " has "
                << ContrastRatio(fg, shade) << ", on the change colour " << ContrastRatio(fg, change);
        }
        // Besides keeping text readable, the shade must stand apart from the change colour by
        // kVisibleShadeContrast, or the runs would not be seen.
        EXPECT_GE(ContrastRatio(shade, change), kVisibleShadeContrast) << set.Name;
        EXPECT_GT(pixelsOf(form->lbRightPane->viewport()->grab().toImage(), shade), 20)
            << set.Name << ": the changed words are painted on it";
    }
}

TEST_F(FileDiffTest, WhereNoShadeKeepsTheTextReadableTheChangedWordsAreFramedAndNotShaded)
{
    // A set for which no shade keeps every text colour readable, so the look falls back to a
    // frame.
    const TColourSet grey = GreyBetweenBlackAndWhite();
    StoreColourSet(grey);
    auto form = open(kCommentLeft, kCommentRight);
    ASSERT_TRUE(form->ChangedWordsLook().Framed);
    EXPECT_EQ(form->ChangedWordsLook().FrameColor, QColor(Qt::black));
    // Framed runs keep the change colour as their fill, which is why the inside of each frame is
    // checked against it below.
    EXPECT_EQ(form->ChangedWordsColor(), ChangeColour(grey));
    form->SelectRow(0); // the selection's own frame stays off the changed row
    TDiffPane *pane = form->lbRightPane;
    const QImage picture = pane->viewport()->grab().toImage();

    // The layout of a row: the number column as wide as "12345", the arrow
    // column, then the text.
    const QFontMetrics metrics(pane->font());
    // The row layout is rebuilt here by hand; if the number column or arrow width the window uses
    // changed, these boxes would miss the frames.
    const QString text = form->RightRows().At(1).Text;
    const QRect row = pane->visualItemRect(pane->item(1));
    const int textLeft = row.left() + metrics.horizontalAdvance(QStringLiteral("12345")) + form->imgArrow.width();
    const QColor frame(Qt::black), change = ChangeColour(grey);
    const std::vector<TTextRun> &runs = form->ChangedRuns(pane, 1);
    ASSERT_EQ(runs.size(), 2u);
    for (const TTextRun &run : runs) {
        // The box starts at the width of the text before the run and is as wide as the run's text,
        // over the row's full height.
        const QRect box(textLeft + metrics.horizontalAdvance(text.left(run.Start)), row.top(),
                        metrics.horizontalAdvance(text.mid(run.Start, run.Length)), row.height());
        const std::string word = text.mid(run.Start, run.Length).toStdString();
        int wrongBorder = 0;
        // Walks the top and bottom edges; every pixel on them must be the frame colour.
        for (int x = box.left(); x <= box.right(); ++x)
            wrongBorder += (picture.pixelColor(x, box.top()) != frame) + (picture.pixelColor(x, box.bottom()) != frame);
        // Same for the left and right edges.
        for (int y = box.top(); y <= box.bottom(); ++y)
            wrongBorder += (picture.pixelColor(box.left(), y) != frame) + (picture.pixelColor(box.right(), y) != frame);
        EXPECT_EQ(wrongBorder, 0) << word << ": outlined in the text colour that stands out most";
        // Below the glyphs (the row is the font's height and 3 pixels), the
        // inside of the frame is the plain change colour.
        int shaded = 0;
        // Starts below the glyphs and stays inside the frame: with the row the font's height plus
        // 3, the band is the two pixel rows at top+height and top+height+1, excluding the border
        // columns.
        for (int y = box.top() + metrics.height(); y < box.bottom(); ++y)
            for (int x = box.left() + 1; x < box.right(); ++x)
                shaded += picture.pixelColor(x, y) != change;
        EXPECT_EQ(shaded, 0) << word << ": not shaded";
    }
}

// The look is chosen from the text colours actually in use, so changing which colours are written
// must choose it again.
TEST_F(FileDiffTest, TheLookIsChosenAgainForTheTextColoursOfNewSettings)
{
    // Without syntax colouring only the black identifier text is written on
    // the grey, and a lighter grey keeps it readable.
    StoreColourSet(GreyBetweenBlackAndWhite());
    auto form = open(kCommentLeft, kCommentRight);
    ASSERT_TRUE(form->ChangedWordsLook().Framed);
    // With syntax off only the identifier colour is left to satisfy, which a shade can do.
    putInteger(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), QStringLiteral("Syntax"), 0);
    form->SettingsChanged();
    // The look was chosen again in SettingsChanged, not fixed when the window was made.
    ASSERT_FALSE(form->ChangedWordsLook().Framed);
    const QColor shade = form->ChangedWordsColor(), change = ChangeColour(GreyBetweenBlackAndWhite());
    // A lighter grey than the change colour is the shade that keeps black text readable.
    EXPECT_GT(RelativeLuminance(shade), RelativeLuminance(change));
    EXPECT_GE(ContrastRatio(Qt::black, shade), kReadableContrast);
    EXPECT_GT(pixelsOf(form->lbRightPane->viewport()->grab().toImage(), shade), 20);
}

} // namespace
