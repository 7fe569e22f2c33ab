/*
 * Turns an add-in library's file name into a TProductKind. KindCodeOf scores the name's fourth and
 * fifth characters. rowOf looks that code up in KindTable for the display name and IDE key.
 * ProductKindOf derives the installed, map and entry names from the same name. FindAddinLibrary
 * picks the library out of a folder, and ProductTitleOf puts ProductTitle in front of the display
 * name.
 */
#include "uProductKind.h"

#include "win/FileNames.h"

#include <QDir>

namespace qgt::setup {

namespace {

// One known kind: its code as KindCodeOf computes it, and the texts DisplayNameOf and IdeKeyOf
// return for it.
struct KindRow {
    int code;
    const char *displayName;
    const char *ideKey;
};

// The display names carry a blank in "C++ Builder"; the IDE keys have none.
constexpr KindRow KindTable[] = {
    {13, "Delphi 3", "Delphi\\3.0"},
    {14, "Delphi 4", "Delphi\\4.0"},
    {23, "C++ Builder 3", "C++Builder\\3.0"},
    {24, "C++ Builder 4", "C++Builder\\4.0"},
};

// Linear search over the table. Codes outside it, such as 15 or 103, give null, which both lookups
// turn into an empty string.
const KindRow *rowOf(int kindCode)
{
    for (const KindRow &row : KindTable)
        if (row.code == kindCode)
            return &row;
    return nullptr;
}

int letterValue(QChar letter)
{
    if (letter == u'D')
        return 1;
    if (letter == u'B')
        return 2;
    return 10;
}

} // namespace

int KindCodeOf(const QString &libraryName)
{
    // Characters past the end become the null QChar, so a name shorter than four characters scores
    // letter value 10 and digit 0: "Vss" gives 100.
    const QChar letter = libraryName.size() > 3 ? libraryName.at(3).toUpper() : QChar();
    const QChar digit = libraryName.size() > 4 ? libraryName.at(4) : QChar();
    // Example: "VssD3.so" gives 10 x 1 + 3 = 13, "VssX3.so" gives 10 x 10 + 3 = 103, and
    // "VssDx.so" gives 10 x 1 + 0 = 10.
    const int digitValue = (digit >= u'0' && digit <= u'9') ? digit.unicode() - u'0' : 0;
    return 10 * letterValue(letter) + digitValue;
}

QString DisplayNameOf(int kindCode)
{
    const KindRow *row = rowOf(kindCode);
    return row ? QLatin1String(row->displayName) : QString();
}

QString IdeKeyOf(int kindCode)
{
    const KindRow *row = rowOf(kindCode);
    return row ? QLatin1String(row->ideKey) : QString();
}

TProductKind ProductKindOf(const QString &libraryName)
{
    TProductKind kind;
    kind.KindCode = 10;
    // An empty name keeps code 10 and leaves every derived name empty. Code 10 has no table row,
    // so the display name and IDE key stay empty too.
    if (!libraryName.isEmpty()) {
        const QString base =
            libraryName.left(libraryName.lastIndexOf(u'.') < 0 ? libraryName.size() : libraryName.lastIndexOf(u'.'));
        kind.LibraryName = libraryName;
        kind.InstalledName = win::libraryFileName(base);
        kind.MapName = base + u".map"_qs;
        kind.KindCode = KindCodeOf(libraryName);
        const QString letter = libraryName.mid(3, 1).toUpper();
        // The entry digit comes from the code, not from the name, so "VssDx.so" yields entry
        // "QGTD0".
        kind.EntryName = win::libraryFileName(u"QGT"_qs + letter + QString::number(kind.KindCode % 10));
    }
    kind.DisplayName = DisplayNameOf(kind.KindCode);
    kind.IdeKey = IdeKeyOf(kind.KindCode);
    return kind;
}

QString FindAddinLibrary(const QString &folder)
{
    // QDir name filters ignore letter case unless QDir::CaseSensitive is set, so "vssd3.so"
    // matches. The name sort itself is case-sensitive.
    const QStringList found = QDir(folder).entryList({win::libraryPattern(u"Vss*"_qs)},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return found.isEmpty() ? QString() : found.first();
}

QString ProductTitleOf(const TProductKind &kind) { return QLatin1String(ProductTitle) + kind.DisplayName; }

} // namespace qgt::setup
