/*
 * Reads and writes the difference viewer's switches and colours as plain values of the DiffView
 * section, each with its fixed default. The marker words come from the word table whose key
 * TRegIntl::SourceSafeLanguageKey gives.
 */
#include "uRegDiffView.h"

#include "uQGTRegFactory.h"
#include "uRegIntl.h"

TRegDiffView::TRegDiffView() : TReg("TRegDiffView") {}

bool TRegDiffView::ReadSyntax() { return Registry->ReadBool(QStringLiteral("Syntax"), true); }
void TRegDiffView::WriteSyntax(bool value) { Registry->WriteBool(QStringLiteral("Syntax"), value); }
bool TRegDiffView::ReadIgnoreSpaces() { return Registry->ReadBool(QStringLiteral("IgnoreSpaces"), false); }
void TRegDiffView::WriteIgnoreSpaces(bool value) { Registry->WriteBool(QStringLiteral("IgnoreSpaces"), value); }
int TRegDiffView::ReadChangeColor() { return Registry->ReadInteger(QStringLiteral("Change"), 255); }
void TRegDiffView::WriteChangeColor(int color) { Registry->WriteInteger(QStringLiteral("Change"), color); }
int TRegDiffView::ReadInsertColor() { return Registry->ReadInteger(QStringLiteral("Insert"), 65280); }
void TRegDiffView::WriteInsertColor(int color) { Registry->WriteInteger(QStringLiteral("Insert"), color); }
int TRegDiffView::ReadDeleteColor() { return Registry->ReadInteger(QStringLiteral("Delete"), 16776960); }
void TRegDiffView::WriteDeleteColor(int color) { Registry->WriteInteger(QStringLiteral("Delete"), color); }
bool TRegDiffView::ReadHighlightWords() { return Registry->ReadBool(QStringLiteral("HighlightWords"), true); }
void TRegDiffView::WriteHighlightWords(bool value) { Registry->WriteBool(QStringLiteral("HighlightWords"), value); }

QString TRegDiffView::Label(const QString &name)
{
    // Each call builds a fresh TRegIntl through the factory to get the current table key, then
    // points this section's registry there only for the one read. A missing word falls back to its
    // own name, so with no table ChangeLabel gives "Change:".
    const QString languageKey = QGTRegFactory().CreateIntlSettings()->SourceSafeLanguageKey();
    TRegKeySwitch to(*Registry, languageKey);
    return Registry->ReadString(name, name) + QLatin1Char(':');
}

QString TRegDiffView::ChangeLabel() { return Label(QStringLiteral("Change")); }
QString TRegDiffView::DeleteLabel() { return Label(QStringLiteral("Del")); }
QString TRegDiffView::InsertLabel() { return Label(QStringLiteral("Ins")); }
