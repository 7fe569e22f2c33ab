/*
 * Stores each association as one string value of the Assoc section, its lines joined by CR LF, and
 * splits it back at any line break. The disable switch lives at RegKey itself, reached through a
 * TRegKeySwitch.
 */
#include "uRegAssoc.h"

#include "core/uQGTGlobals.h"

#include <QRegularExpression>

TRegAssoc::TRegAssoc() : TReg("TRegAssoc") {}

QString TRegAssoc::LinesToText(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")); }

QStringList TRegAssoc::TextToLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // "\r\n" comes first in the pattern so a CR LF pair counts as one break. For example
    // "a\r\nb\n" splits into "a", "b", "", and dropping the empty last piece gives two lines; an
    // empty text gives no lines.
    QStringList lines = text.split(lineBreak);
    // A break after the last line ends it; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool TRegAssoc::ReadDisableAssoc()
{
    TRegKeySwitch to(*Registry, QGTGlobals().RegKey);
    return Registry->ReadBool(QGTGlobals().DisableAssocValue, false);
}

void TRegAssoc::WriteDisableAssoc(bool disable)
{
    TRegKeySwitch to(*Registry, QGTGlobals().RegKey);
    Registry->WriteBool(QGTGlobals().DisableAssocValue, disable);
}

void TRegAssoc::ClearAll() { Registry->DeleteKey(); }

void TRegAssoc::AssocNames(QStringList &list) { Registry->GetValueNames(list); }

void TRegAssoc::ReadAssoc(const QString &name, QStringList &list)
{
    list = TextToLines(Registry->ReadString(name, QString()));
}

void TRegAssoc::WriteAssoc(const QString &name, const QStringList &list)
{
    Registry->WriteString(name, LinesToText(list));
}
