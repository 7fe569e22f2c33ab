// What a distribution is for, worked out from the add-in library's file name
// ("VssD3.so"): the kind code (10 x letter value + version digit; D = 1,
// B = 2, any other letter 10), its display name and IDE key from the kind
// table, and the names derived from the library's name. Fixed once when
// Setup starts.
#pragma once

#include <QString>

namespace qgt::setup {

inline constexpr const char *ProductTitle = "Quillgate 1.4 for ";

struct TProductKind {
    QString LibraryName;   // the add-in library as found ("VssD3.so"); empty when none
    QString InstalledName; // the name it is installed under (the platform's library name)
    QString MapName;       // its map file ("VssD3.map")
    QString EntryName;     // the entry library the IDE loads ("QGTD3.so")
    int KindCode = 10;
    QString DisplayName; // "Delphi 3", "C++ Builder 3", ...; empty for an unknown kind
    QString IdeKey;      // "Delphi\3.0", ...; empty for an unknown kind

    int Family() const { return KindCode / 10; }
};

// Kind code of a library name: its fourth character (upper-cased) gives the
// letter value, its fifth the digit (0 when it is not a digit).
int KindCodeOf(const QString &libraryName);

// Display name and IDE key of a kind code; both empty outside the table.
QString DisplayNameOf(int kindCode);
QString IdeKeyOf(int kindCode);

// The kind of the library named `libraryName` (may be empty: kind 10).
TProductKind ProductKindOf(const QString &libraryName);

// The first "Vss*.so" in `folder` (by name, letter case ignored as Windows
// does), or empty.
QString FindAddinLibrary(const QString &folder);

// "Quillgate 1.4 for " + the display name.
QString ProductTitleOf(const TProductKind &kind);

} // namespace qgt::setup
