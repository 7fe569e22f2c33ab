// The changed-words shade against the text written on it.
#include "diffview/uShadeContrast.h"

#include "diffview/ColourSetTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qgt::difftest;

// One contrast case: the two colours and the ratio expected, to two decimals.
struct RatioCase {
    const char *name;
    QColor a, b;
    double ratio;
};

// The cases include the grey boundary on white: 0x76 reaches 4.54 and passes 4.5, one step lighter
// (0x77) falls to 4.48.
TEST(ShadeContrast, ContrastRatiosFollowTheWcagFormulaInEitherOrder)
{
    const RatioCase cases[] = {
        {"black on white", Qt::black, Qt::white, 21.0},
        {"white on white", Qt::white, Qt::white, 1.0},
        {"the darkest grey that passes", QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {"the lightest grey that fails", QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {"red on white", Qt::red, Qt::white, 4.00},
        {"navy on white", QColor(0, 0, 0x80), Qt::white, 16.01},
        {"navy on red", QColor(0, 0, 0x80), Qt::red, 4.00},
    };
    for (const RatioCase &c : cases) {
        // The 0.005 tolerance fits the ratios written rounded to two places.
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005) << c.name;
        // ContrastRatio puts the lighter luminance on top, so swapping the arguments must give the
        // identical value.
        EXPECT_DOUBLE_EQ(ContrastRatio(c.b, c.a), ContrastRatio(c.a, c.b)) << c.name;
    }
    // The ends of the luminance scale must come out exactly, not just near.
    EXPECT_DOUBLE_EQ(RelativeLuminance(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(Qt::white), 1.0);
}

TEST(ShadeContrast, TextMustReachFourAndAHalfOrItsRatioOnThePlainChangeColourWhereThatIsLower)
{
    // Black reaches 5.25 on red, above 4.5, so the requirement is capped at 4.5.
    EXPECT_DOUBLE_EQ(RequiredContrast(Qt::black, Qt::red), 4.5) << "black has 5.25 on red";
    EXPECT_DOUBLE_EQ(RequiredContrast(QColor(0, 0, 0x80), Qt::red), ContrastRatio(QColor(0, 0, 0x80), Qt::red))
        << "navy has only 4.0 on red: the shade must not take that away";
    // Black has 5.25 >= 4.5 and navy 4.0 >= 4.0 on red itself, so the plain change colour passes
    // for any foreground set.
    EXPECT_TRUE(ShadeKeepsTextReadable(Qt::red, Qt::red, {QColor(0, 0, 0x80), Qt::black}))
        << "the change colour itself always keeps what it has";
    // Navy on this darker red drops below the 4.0 it had on plain red, so the shade is refused.
    EXPECT_FALSE(ShadeKeepsTextReadable(QColor(191, 0, 0), Qt::red, {QColor(0, 0, 0x80)}))
        << "a darker red loses navy comments";
}

// A colour set from the test support with whether its changed words are expected to be framed.
struct SetCase {
    TColourSet set;
    bool framed;
};

// Of the four sets only the grey one finds no qualifying blend and is framed.
TEST(ShadeContrast, EveryTextColourOfAColourSetReadsOnTheChosenShadeOrTheWordsAreFramed)
{
    const SetCase cases[] = {
        {RegistryDefaults(), false},
        {DelphiEditorColours(), false},
        {NightColours(), false},
        {GreyBetweenBlackAndWhite(), true},
    };
    for (const SetCase &c : cases) {
        const QColor change = ChangeColour(c.set);
        const std::vector<QColor> text = TextColours(c.set);
        const TChangedWordsLook look = ChooseChangedWordsLook(change, EditorBackground(c.set), text);
        // ASSERT ends the whole test on a mismatch, since the checks below only make sense for the
        // expected look.
        ASSERT_EQ(look.Framed, c.framed) << c.set.Name;
        if (look.Framed) {
            EXPECT_EQ(look.Shade, change) << c.set.Name << ": framed words are not shaded";
            // The grey set's frame is expected to be black.
            EXPECT_EQ(look.FrameColor, QColor(Qt::black)) << c.set.Name << ": the text colour that stands out most";
            continue;
        }
        EXPECT_FALSE(look.FrameColor.isValid()) << c.set.Name;
        // A shaded look must differ visibly from the change colour and keep every text colour at
        // its required contrast.
        EXPECT_GE(ContrastRatio(look.Shade, change), kVisibleShadeContrast) << c.set.Name << ": visibly a shade";
        for (const QColor &fg : text)
            EXPECT_GE(ContrastRatio(fg, look.Shade), RequiredContrast(fg, change))
                << c.set.Name << ": " << fg.name().toStdString() << " on " << look.Shade.name().toStdString();
    }
}

// The night set is the only one with a dark background and light text, so it exercises the
// lighter-than-background branch.
TEST(ShadeContrast, TheNightSetIsDarkTextLightAndItsChangeColourDark)
{
    // What the fixture is for: guard it against an edit that makes it
    // another light scheme.
    const TColourSet night = NightColours();
    // Both luminances stay under 0.05 while every text colour is above 0.2.
    EXPECT_LT(RelativeLuminance(EditorBackground(night)), 0.05);
    EXPECT_LT(RelativeLuminance(ChangeColour(night)), 0.05);
    for (const QColor &fg : TextColours(night))
        EXPECT_GT(RelativeLuminance(fg), 0.2) << fg.name().toStdString();
}

// One direction case: change colour, editor background, text colours and the exact shade expected.
struct DirectionCase {
    const char *name;
    QColor change, background;
    std::vector<QColor> text;
    QColor shade;
};

// Step 16 of 32 is halfway: for pale yellow, (255*16 + 16) / 32 = 128 and (128*16 + 16) / 32 = 64,
// giving (128, 128, 64); the dark red towards white stops at step 7, where (90*25 + 255*7 + 16) /
// 32 = 126.
TEST(ShadeContrast, TheShadeIsTheStrongestBlendAwayFromTheBackgroundThatTheTextAllows)
{
    const DirectionCase cases[] = {
        {"black on pale yellow in a white editor: halfway to black",
         QColor(255, 255, 128),
         Qt::white,
         {Qt::black},
         QColor(128, 128, 64)},
        {"no text at all: halfway to black", Qt::red, Qt::white, {}, QColor(128, 0, 0)},
        {"navy on red in a white editor: towards white, as darker red loses the navy",
         Qt::red,
         Qt::white,
         {QColor(0, 0, 0x80), Qt::black},
         QColor(255, 128, 128)},
        {"light grey on dark red in a black editor: towards white as far as the grey keeps 4.5",
         QColor(90, 30, 30),
         Qt::black,
         {QColor(0xD4, 0xD4, 0xD4)},
         QColor(126, 79, 79)},
        {"a dim comment on dark red in a black editor: towards black",
         QColor(90, 30, 30),
         Qt::black,
         {QColor(0xD4, 0xD4, 0xD4), QColor(106, 153, 85)},
         QColor(45, 15, 15)},
    };
    // Every case here must find a blend; none may fall back to a frame.
    for (const DirectionCase &c : cases) {
        const TChangedWordsLook look = ChooseChangedWordsLook(c.change, c.background, c.text);
        EXPECT_FALSE(look.Framed) << c.name;
        EXPECT_EQ(look.Shade, c.shade) << c.name << ": " << look.Shade.name().toStdString();
    }
}

TEST(ShadeContrast, AShadeTooFaintToSeeIsNoShade)
{
    // Black text on a grey just dark enough for it: only a blend too faint
    // to see keeps black at 4.5, and white text rules out lighter ones.
    const QColor grey(0x77, 0x77, 0x77);
    // Grey is darker than the white editor, so blends towards black are tried first and fail, then
    // lighter ones fail for white text.
    const TChangedWordsLook look = ChooseChangedWordsLook(grey, Qt::white, {Qt::black, Qt::white});
    EXPECT_TRUE(look.Framed);
    // Black has 4.68 on the grey, white 4.48, so the frame takes black.
    EXPECT_EQ(look.FrameColor, QColor(Qt::black)) << "4.68 on the grey against white's 4.48";
    // With white text alone, darker blends are free.
    EXPECT_FALSE(ChooseChangedWordsLook(grey, Qt::white, {Qt::white}).Framed);
}

} // namespace
