// Colour sets the changed-words tests run on: the IDE editor's three
// elements in its own highlight text and the viewer's change colour, as the
// registry holds them.
#pragma once

#include "core/uQGTGlobals.h"
#include "registry/Registry.h"
#include "settings/uRegIDE.h"
#include "vcl/Font.h"
#include "vcl/IniFile.h"

#include <QColor>
#include <QString>
#include <string>
#include <vector>

namespace qgt::difftest {

struct TColourSet {
    std::string Name;
    QString Identifier, Reserved, Comment; // highlight texts
    quint32 Change = 255;                  // 0x00BBGGRR
};

// Nothing stored: the editor in the system's text colours, red changed rows.
inline TColourSet RegistryDefaults()
{
    const QString plain = TRegIDE::DefaultHighlight();
    return {"registry defaults", plain, plain, plain, 255};
}

// Delphi 3's own editor colours: black on white, bold reserved words, navy
// italic comments; red changed rows.
inline TColourSet DelphiEditorColours()
{
    return {"Delphi editor colours", QStringLiteral("0,16777215,,0,0,0,0"), QStringLiteral("0,16777215,B,0,0,0,0"),
            QStringLiteral("8388608,16777215,I,0,0,0,0"), 255};
}

// "Night", the dark set kept beside the tests.
inline TColourSet NightColours()
{
    qgt::vcl::IniFile ini(QStringLiteral(QGT_NIGHT_COLOURS));
    const QString highlight = QStringLiteral("Highlight");
    return {"Night", ini.readString(highlight, QStringLiteral("Identifier"), QString()),
            ini.readString(highlight, QStringLiteral("Reserved_word"), QString()),
            ini.readString(highlight, QStringLiteral("Comment"), QString()),
            quint32(ini.readInteger(QStringLiteral("DiffView"), QStringLiteral("Change"), -1))};
}

// Black and white text on a mid-grey change colour: whatever makes one of
// them stand out more makes the other fade.
inline TColourSet GreyBetweenBlackAndWhite()
{
    return {"grey between black and white", QStringLiteral("0,12632256,,0,0,0,0"),
            QStringLiteral("0,12632256,B,0,0,0,0"), QStringLiteral("16777215,12632256,I,0,0,0,0"), 0x777777};
}

inline QColor ChangeColour(const TColourSet &set) { return qgt::vcl::colorFromRgbValue(set.Change); }

inline QColor EditorBackground(const TColourSet &set) { return TRegIDE::ParseHighlight(set.Identifier).background; }

// Identifier, reserved word and comment foregrounds, in that order.
inline std::vector<QColor> TextColours(const TColourSet &set)
{
    return {TRegIDE::ParseHighlight(set.Identifier).foreground, TRegIDE::ParseHighlight(set.Reserved).foreground,
            TRegIDE::ParseHighlight(set.Comment).foreground};
}

// Puts the set where the viewer reads it (the Delphi editor's highlight
// elements and the viewer's change colour).
inline void StoreColourSet(const TColourSet &set)
{
    qgt::reg::Registry r;
    r.openKey(QGTGlobals().IdeRegistryKey() + QStringLiteral("\\Highlight"), true);
    r.writeString(QStringLiteral("Identifier"), set.Identifier);
    r.writeString(QStringLiteral("Reserved_word"), set.Reserved);
    r.writeString(QStringLiteral("Comment"), set.Comment);
    r.openKey(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), true);
    r.writeInteger(QStringLiteral("Change"), int(set.Change));
}

} // namespace qgt::difftest
