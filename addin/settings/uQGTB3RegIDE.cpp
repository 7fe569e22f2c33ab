/*
 * Reads the IDE settings of the TQGTB3RegIDE layout. Each highlight element has its own key: its
 * colours are stored as indexes into a sixteen-entry table, and its style flags as text.
 * ReadHighlight turns one element into a comma-separated highlight string. The editor font name
 * and size are read from the Editor\Options key, with defaults used when a value is absent.
 */
#include "uQGTB3RegIDE.h"

namespace {

// Black, maroon, green, olive, navy, purple, teal, silver, gray, red, lime,
// yellow, blue, fuchsia, aqua, white.
constexpr quint32 StandardColours[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

bool textIs(const QString &text, const char *word) { return text.toLower() == QLatin1String(word); }

} // namespace

TQGTB3RegIDE::TQGTB3RegIDE() : TRegIDE("TQGTB3RegIDE") {}

// An index outside 0..15, such as a stored -1 or 16, falls back to the first table entry rather
// than reading past the table.
quint32 TQGTB3RegIDE::StandardColour(int index)
{
    if (index < 0 || index > 15)
        return StandardColours[0];
    return StandardColours[index];
}

QString TQGTB3RegIDE::ReservedWordElement() const { return QStringLiteral("Reserved word"); }

QString TQGTB3RegIDE::ReadHighlight(const QString &element)
{
    TRegKeySwitch to(*Registry, IdeKey() + QStringLiteral("\\Editor\\Highlight\\") + element);
    // A missing colour value reads as index 0.
    const quint32 foreground = StandardColour(Registry->ReadInteger(QStringLiteral("Foreground Color"), 0));
    const quint32 background = StandardColour(Registry->ReadInteger(QStringLiteral("Background Color"), 0));
    const QString defaultForeground = Registry->ReadString(QStringLiteral("Default Foreground"), QStringLiteral("-1"));
    const QString defaultBackground = Registry->ReadString(QStringLiteral("Default Background"), QStringLiteral("-1"));
    QString style;
    // textIs lowers the stored text first, so "True" and "TRUE" both set the flag. Any text other
    // than "true" leaves it unset.
    if (textIs(Registry->ReadString(QStringLiteral("Bold"), QStringLiteral("false")), "true"))
        style += QLatin1Char('B');
    if (textIs(Registry->ReadString(QStringLiteral("Italic"), QStringLiteral("false")), "true"))
        style += QLatin1Char('I');
    if (textIs(Registry->ReadString(QStringLiteral("Underline"), QStringLiteral("false")), "true"))
        style += QLatin1Char('U');
    // The result is foreground, background, style letters, default-foreground flag,
    // default-background flag, then two fixed zeros. For example, both colours 0, Bold "True",
    // Italic and Underline missing, and both defaults missing give "0,0,B,1,1,0,0".
    return QString::number(foreground) + QLatin1Char(',') + QString::number(background) + QLatin1Char(',') + style
           + QLatin1Char(',') + (textIs(defaultForeground, "-1") ? QLatin1Char('1') : QLatin1Char('0'))
           + QLatin1Char(',') + (textIs(defaultBackground, "-1") ? QLatin1Char('1') : QLatin1Char('0'))
           + QStringLiteral(",0,0");
}

QString TQGTB3RegIDE::EditorFontName()
{
    TRegKeySwitch to(*Registry, IdeKey() + QStringLiteral("\\Editor\\Options"));
    // Without a stored font name, Courier New is used.
    return Registry->ReadString(QStringLiteral("Editor Font"), QStringLiteral("Courier New"));
}

int TQGTB3RegIDE::EditorFontSize()
{
    TRegKeySwitch to(*Registry, IdeKey() + QStringLiteral("\\Editor\\Options"));
    // Without a stored size, 10 is used.
    return Registry->ReadInteger(QStringLiteral("Font Size"), 10);
}
