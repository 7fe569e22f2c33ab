/*
 * Tests highlight-text parsing on its own, and TRegIDE as the factory builds it for two IDE
 * setups. In the default setup, highlights and fonts are strings below delphiKey. In the setup
 * entered through enterCppBuilder3, they are separate values below builderKey that get assembled
 * into the same seven-field text. Raw values are planted with the fixture's putString and
 * putInteger. Where a default is expected, colours are compared with the application palette.
 */
#include "settings/SettingsTestSupport.h"
#include "core/uStartupSubstitutions.h"
#include "settings/uQGTB3RegIDE.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegIDE.h"

#include <QApplication>
#include <QPalette>

namespace {

using RegIDETest = SettingsTest;

QColor windowText() { return QApplication::palette().color(QPalette::Active, QPalette::WindowText); }
QColor window() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

const QString delphiKey = QStringLiteral("Software\\Borland\\Delphi\\3.0");
const QString builderKey = QStringLiteral("Software\\Borland\\C++Builder\\3.0");

// Called at the start of each test of the second setup, before the factory creates any settings
// object.
void enterCppBuilder3()
{
    FinalizeSingletons();
    EnterStartupSubstitutions(true);
}

} // namespace

TEST(HighlightText, FieldsAreTheTextsBetweenCommasAndTheLastOneNeedsACommaAfterIt)
{
    const QString text = QStringLiteral("1,2,BI,0,1,0,0");
    const char *expected[] = {"1", "2", "BI", "0", "1", "0", ""};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(TRegIDE::HighlightField(text, n), expected[n - 1]) << n;
    // A lone field with no comma after it is empty, even when it is field 1.
    EXPECT_EQ(TRegIDE::HighlightField(QStringLiteral("12"), 1), "");
}

TEST(HighlightText, IsInterpretedIntoColoursAndStyle)
{
    struct Case {
        const char *text;
        QColor foreground;
        QColor background;
        bool bold, italic, underline;
    };
    // In row 2, 255 and 65280 decode as red and green since both flags are "0". In row 3, 16711680
    // is blue while the background flag 1 picks the palette. In row 4, the colours that are not
    // numbers fall back. In row 5, "b" is no style letter and "00" is no "0" flag. In row 6, field
    // 5 has no comma after it, reads empty, and so gives the palette background.
    const Case cases[] = {
        {"0,0,,1,1,0,0", windowText(), window(), false, false, false},
        {"255,65280,B,0,0,0,0", QColor(255, 0, 0), QColor(0, 255, 0), true, false, false},
        {"16711680,0,IU,0,1,0,0", QColor(0, 0, 255), window(), false, true, true},
        {"x,y,BIU,0,0,0,0", windowText(), window(), true, true, true},
        {"255,255,b,00,1,0,0", windowText(), window(), false, false, false},
        {"255,255,,0,0", QColor(255, 0, 0), window(), false, false, false}, // field 5 lacks its comma
    };
    for (const Case &c : cases) {
        const TRegIDE::THighlight h = TRegIDE::ParseHighlight(QString::fromLatin1(c.text));
        EXPECT_EQ(h.foreground, c.foreground) << c.text;
        EXPECT_EQ(h.background, c.background) << c.text;
        EXPECT_EQ(h.bold, c.bold) << c.text;
        EXPECT_EQ(h.italic, c.italic) << c.text;
        EXPECT_EQ(h.underline, c.underline) << c.text;
    }
}

TEST_F(RegIDETest, Delphi3ReadsHighlightsAndFontsFromItsOwnKeys)
{
    auto ide = QGTRegFactory().CreateIdeSettings();
    // With nothing stored, the highlight is DefaultHighlight and the font is the built-in name at
    // size 10.
    EXPECT_EQ(ide->ReadHighlight(QStringLiteral("Comment")), "0,0,,1,1,0,0");
    EXPECT_EQ(ide->EditorFontName(), "Courier New");
    EXPECT_EQ(ide->EditorFontSize(), 10);

    putString(delphiKey + "\\Highlight", "Reserved_word", "8388608,16777215,B,0,0,0,0");
    putString(delphiKey + "\\Highlight", "Identifier", "0,12632256,,1,0,0,0");
    putString(delphiKey + "\\Editor", "FontName", "Monospace");
    putString(delphiKey + "\\Editor", "FontSize", "12");
    qgt::vcl::Font font;
    // 8388608 is 0x800000, which in the 0x00BBGGRR layout is QColor(0,0,128); 16777215 is white.
    // For Identifier, foreground flag 1 selects the palette text colour, while background flag 0
    // decodes 12632256 as QColor(192,192,192).
    EXPECT_EQ(ide->ReservedWordFont(font), QColor(255, 255, 255));
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.color, QColor(0, 0, 128));
    EXPECT_EQ(ide->IdentifierBackground(), QColor(192, 192, 192));
    EXPECT_EQ(ide->IdentifierForeground(), windowText());
    EXPECT_EQ(ide->EditorFontName(), "Monospace");
    EXPECT_EQ(ide->EditorFontSize(), 12);

    putString(delphiKey + "\\Editor", "FontSize", "large");
    // A size that is not a number falls back to 10.
    EXPECT_EQ(ide->EditorFontSize(), 10);
    // Every operation gives the section its own key back.
    EXPECT_EQ(ide->GetRegistry().GetKey(), QGTGlobals().RegKey + "\\IDE");
}

TEST_F(RegIDETest, ReadOnlyWordComesFromTheIdeLanguageTable)
{
    auto ide = QGTRegFactory().CreateIdeSettings();
    // The word is read from RegKey\Intl\IDE\<DelphiLang>. Until DelphiLang is set the language is
    // English, and nothing is planted under that table, so the default shows.
    EXPECT_EQ(ide->ReadOnlyText(), "Read Only");
    putString(QGTGlobals().RegKey + "\\Intl\\IDE\\German", "Read Only", "Nur Lesen");
    putString(QGTGlobals().RegKey + "\\Intl", "DelphiLang", "German");
    EXPECT_EQ(ide->ReadOnlyText(), "Nur Lesen");
}

TEST_F(RegIDETest, CppBuilder3HighlightWithOnlyUnderlineTrueGivesStyleU)
{
    enterCppBuilder3();
    // Only Underline is stored, so the assembled text keeps the default colours with both flags
    // set and gains the letter U.
    putString(builderKey + "\\Editor\\Highlight\\Comment", "Underline", "True");
    auto ide = QGTRegFactory().CreateIdeSettings();
    EXPECT_EQ(ide->ReadHighlight(QStringLiteral("Comment")), "0,0,U,1,1,0,0");
}

TEST_F(RegIDETest, CppBuilder3MissingElementGivesTheDelphi3Default)
{
    enterCppBuilder3();
    auto ide = QGTRegFactory().CreateIdeSettings();
    // With no key for the element, the text is DefaultHighlight.
    EXPECT_EQ(ide->ReadHighlight(QStringLiteral("Identifier")), TRegIDE::DefaultHighlight());
}

TEST_F(RegIDETest, CppBuilder3ConvertsColourNumbersFlagsAndStyleWords)
{
    enterCppBuilder3();
    struct Case {
        int foreground, background;
        const char *defaultForeground, *defaultBackground, *bold, *italic, *underline;
        const char *expected;
    };
    // Colour numbers are indexes into StandardColour: 9 gives 255, 15 gives 16777215, and 16 or -1
    // give 0. In these rows a default flag of "-1" becomes 1, while "0" and "1" become 0. Style
    // words count in any letter case of "true", so "yes" and "" do not.
    const Case cases[] = {
        {9, 15, "0", "-1", "TRUE", "false", "false", "255,16777215,B,0,1,0,0"},
        {4, 1, "0", "0", "false", "True", "tRuE", "8388608,128,IU,0,0,0,0"},
        {16, -1, "-1", "1", "yes", "", "false", "0,0,,1,0,0,0"}, // out of range: black
        {14, 10, "-1", "-1", "true", "true", "true", "16776960,65280,BIU,1,1,0,0"},
    };
    // The test expects ReservedWordFont to read this blank-named key, unlike the "Reserved_word"
    // element of the default setup.
    const QString key = builderKey + "\\Editor\\Highlight\\Reserved word";
    for (const Case &c : cases) {
        putInteger(key, "Foreground Color", c.foreground);
        putInteger(key, "Background Color", c.background);
        putString(key, "Default Foreground", c.defaultForeground);
        putString(key, "Default Background", c.defaultBackground);
        putString(key, "Bold", c.bold);
        putString(key, "Italic", c.italic);
        putString(key, "Underline", c.underline);
        auto ide = QGTRegFactory().CreateIdeSettings();
        EXPECT_EQ(ide->ReadHighlight(QStringLiteral("Reserved word")), c.expected);
        qgt::vcl::Font font;
        const TRegIDE::THighlight h = TRegIDE::ParseHighlight(QString::fromLatin1(c.expected));
        EXPECT_EQ(ide->ReservedWordFont(font), h.background) << "the reserved-word element has a blank in C++Builder 3";
        EXPECT_EQ(font.color, h.foreground);
    }
}

TEST_F(RegIDETest, CppBuilder3EditorFontComesFromEditorOptions)
{
    enterCppBuilder3();
    auto ide = QGTRegFactory().CreateIdeSettings();
    EXPECT_EQ(ide->EditorFontName(), "Courier New");
    EXPECT_EQ(ide->EditorFontSize(), 10);
    putString(builderKey + "\\Editor\\Options", "Editor Font", "Fixedsys");
    putInteger(builderKey + "\\Editor\\Options", "Font Size", 14);
    // In this setup the font comes from Editor\Options: "Editor Font" as a string and "Font Size"
    // as an integer.
    EXPECT_EQ(ide->EditorFontName(), "Fixedsys");
    EXPECT_EQ(ide->EditorFontSize(), 14);
}

TEST_F(RegIDETest, StandardColoursAreTheSixteenInTheirOrder)
{
    // Indexes 0 to 15 map to these 0x00BBGGRR values in this order; any index outside that range
    // gives 0.
    const quint32 expected[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                                  0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(TQGTB3RegIDE::StandardColour(i), expected[i]) << i;
    EXPECT_EQ(TQGTB3RegIDE::StandardColour(16), 0u);
    EXPECT_EQ(TQGTB3RegIDE::StandardColour(-1), 0u);
}
