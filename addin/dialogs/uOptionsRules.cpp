/*
 * Maps each list choice on the options dialog's "Files" page to the flag value stored for it and
 * back, and turns typed file types and masks into the form the dialog stores. Each table is a
 * function-local static that is built on the first call and returned by reference, so every caller
 * shares one set of captions and values. Index and value lookups fall back to 0, the "Default"
 * entry, for anything outside a table.
 */
#include "uOptionsRules.h"

int TFlagChoices::IndexOf(int storedValue) const
{
    const qsizetype index = Values.indexOf(storedValue);
    // indexOf answers -1 for a value that is not in the table (1537 in the compare table, say),
    // and that becomes choice 0 rather than an invalid index.
    return index < 0 ? 0 : int(index);
}

int TFlagChoices::ValueAt(int index) const { return index >= 0 && index < Values.size() ? Values.at(index) : 0; }

const TFlagChoices &UnchangedFilesChoices()
{
    static const TFlagChoices choices{
        {QStringLiteral("Default"), QStringLiteral("Check In"), QStringLiteral("Undo Check Out")},
        {0, 0x2000000, 0x3000000}};
    return choices;
}

const TFlagChoices &CompareFilesChoices()
{
    // The values are not in ascending order ("Checksum" 1536 comes before "Time" 1024), so IndexOf
    // has to search the list; it cannot compute a position.
    static const TFlagChoices choices{
        {QStringLiteral("Default"), QStringLiteral("Contents"), QStringLiteral("Checksum"), QStringLiteral("Time")},
        {0, 512, 1536, 1024}};
    return choices;
}

const TFlagChoices &ReplaceFilesChoices()
{
    static const TFlagChoices choices{
        {QStringLiteral("Default"), QStringLiteral("Replace"), QStringLiteral("Skip"), QStringLiteral("Ask")},
        {0, 128, 192, 64}};
    return choices;
}

const TFlagChoices &SetTimeFilesChoices()
{
    static const TFlagChoices choices{{QStringLiteral("Default"), QStringLiteral("Current"),
                                       QStringLiteral("Modification"), QStringLiteral("Check in")},
                                      {0, 4, 8, 12}};
    return choices;
}

QString NormalizeMainType(const QString &typed)
{
    QString type = typed.trimmed();
    // An empty result returns before the dot is added, so "   " stays "" and never becomes ".".
    if (type.isEmpty())
        return type;
    if (!type.startsWith(u'.'))
        type.prepend(u'.');
    return type.toLower();
}

QString NormalizeCompanionMask(const QString &typed)
{
    QString mask = typed.trimmed();
    // A star anywhere counts, so "*_TLB.pas" gets no extra star and is only lower-cased.
    if (!mask.contains(u'*'))
        mask.prepend(u'*');
    return mask.toLower();
}

// Only a leading dot adds the star, and unlike the other two normalizers this one neither trims
// nor lower-cases.
QString NormalizeDontCheckInMask(const QString &typed) { return typed.startsWith(u'.') ? u'*' + typed : typed; }

QString MainTypeExample(const QString &mainType)
{
    return mainType.isEmpty() ? QString() : QStringLiteral("Form1") + mainType;
}

QString DontCheckInExample(const QString &mask)
{
    QString example = mask;
    const qsizetype star = example.indexOf(u'*');
    // Only the first star is replaced; a later one, as in "*.*", stays.
    if (star >= 0)
        example.replace(star, 1, QStringLiteral("Form1"));
    example.replace(u'?', u'p');
    return example;
}
