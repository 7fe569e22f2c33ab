/*
 * Reads the IDE's highlight texts and editor font from below the IDE's own key, and turns a
 * highlight text into colours and style. Each read moves the section's registry through a
 * TRegKeySwitch, so the section's own path is back when the read returns. ElementFont chains
 * ReadHighlight and ParseHighlight and copies the result into the caller's Font. The identifier
 * accessors parse the same text and keep one colour. Colours that are unusable or flagged as
 * default come from the application's active palette.
 */
#include "uRegIDE.h"

#include "core/uQGTGlobals.h"
#include "uQGTRegFactory.h"
#include "uRegIntl.h"
#include "vcl/Font.h"

#include <QApplication>
#include <QPalette>

namespace {

QColor systemWindowText() { return QApplication::palette().color(QPalette::Active, QPalette::WindowText); }

QColor systemWindow() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

// Accepts only a whole number from 0 to 0xFFFFFFFF after trimming; "x", "-1" or a larger value
// give the fallback. The low byte becomes red, so 255 gives pure red and 65280 pure green, as the
// tests expect.
QColor colourField(const QString &text, const QColor &fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 0xFFFFFFFFLL)
        return fallback;
    return qgt::vcl::colorFromRgbValue(quint32(value));
}

} // namespace

TRegIDE::TRegIDE() : TReg("TRegIDE") {}

TRegIDE::TRegIDE(const char *className) : TReg(className) {}

QString TRegIDE::IdeKey() const { return QGTGlobals().IdeRegistryKey(); }

QString TRegIDE::DefaultHighlight() { return QStringLiteral("0,0,,1,1,0,0"); }

// Skips n-1 commas, then takes the text up to the next comma. For "1,2,BI,0,1,0,0", field 3 is
// "BI" and field 7 is "", because no comma follows it; too few commas also give "".
QString TRegIDE::HighlightField(const QString &text, int n)
{
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            return QString();
        start = comma + 1;
    }
    const qsizetype end = text.indexOf(QLatin1Char(','), start);
    if (end < 0)
        return QString();
    return text.mid(start, end - start);
}

TRegIDE::THighlight TRegIDE::ParseHighlight(const QString &text)
{
    THighlight h;
    const QString style = HighlightField(text, 3);
    // Style letters are matched with case, so "b" sets nothing.
    h.bold = style.contains(QLatin1Char('B'));
    h.italic = style.contains(QLatin1Char('I'));
    h.underline = style.contains(QLatin1Char('U'));
    // A stored colour is used only when its flag field is exactly "0"; "00" or a missing field
    // means the palette colour.
    h.foreground = HighlightField(text, 4) == QLatin1String("0")
                       ? colourField(HighlightField(text, 1), systemWindowText())
                       : systemWindowText();
    h.background = HighlightField(text, 5) == QLatin1String("0") ? colourField(HighlightField(text, 2), systemWindow())
                                                                 : systemWindow();
    return h;
}

QString TRegIDE::ReadHighlight(const QString &element)
{
    TRegKeySwitch to(*Registry, IdeKey() + QStringLiteral("\\Highlight"));
    return Registry->ReadString(element, DefaultHighlight());
}

QString TRegIDE::ReadOnlyText()
{
    const QString languageKey = QGTRegFactory().CreateIntlSettings()->IdeLanguageKey();
    TRegKeySwitch to(*Registry, languageKey);
    return Registry->ReadString(QStringLiteral("Read Only"), QStringLiteral("Read Only"));
}

QColor TRegIDE::ElementFont(const QString &element, qgt::vcl::Font &font)
{
    const THighlight h = ParseHighlight(ReadHighlight(element));
    font.bold = h.bold;
    font.italic = h.italic;
    font.underline = h.underline;
    font.color = h.foreground;
    return h.background;
}

QString TRegIDE::ReservedWordElement() const { return QStringLiteral("Reserved_word"); }

QColor TRegIDE::IdentifierFont(qgt::vcl::Font &font) { return ElementFont(QStringLiteral("Identifier"), font); }

QColor TRegIDE::ReservedWordFont(qgt::vcl::Font &font) { return ElementFont(ReservedWordElement(), font); }

QColor TRegIDE::CommentFont(qgt::vcl::Font &font) { return ElementFont(QStringLiteral("Comment"), font); }

QString TRegIDE::EditorFontName()
{
    TRegKeySwitch to(*Registry, IdeKey() + QStringLiteral("\\Editor"));
    return Registry->ReadString(QStringLiteral("FontName"), QStringLiteral("Courier New"));
}

int TRegIDE::EditorFontSize()
{
    TRegKeySwitch to(*Registry, IdeKey() + QStringLiteral("\\Editor"));
    bool ok = false;
    // A size that is not a number, such as "large", gives 10.
    const int size = Registry->ReadString(QStringLiteral("FontSize"), QStringLiteral("10")).trimmed().toInt(&ok);
    return ok ? size : 10;
}

QColor TRegIDE::IdentifierBackground()
{
    return ParseHighlight(ReadHighlight(QStringLiteral("Identifier"))).background;
}

QColor TRegIDE::IdentifierForeground()
{
    return ParseHighlight(ReadHighlight(QStringLiteral("Identifier"))).foreground;
}
