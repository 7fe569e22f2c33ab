/*
 * Turns two files and SourceSafe's difference listing into two aligned row lists for the viewer.
 * LoadNumberedRows cuts one file into numbered, unchanged rows. ApplyDifferenceListing then skips
 * the listing's two heading lines, parses each remaining line into a number and a keyword, matches
 * the keyword against the language's markers, counts the entry and applies it. A change marks the
 * same index on both sides. A deletion inserts a filler on the right and an insertion one on the
 * left, so the two sides grow together. Entries are applied in listing order against lists that
 * already hold earlier fillers.
 */
#include "uDiffListing.h"

#include "core/uQGTException.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Blanks and control characters, the characters a listing line is trimmed of.
bool isTrimmed(QChar c) { return c.unicode() <= 0x20; }

// Strips every character at or below 0x20 from both ends, which covers TAB, CR and LF as well as
// blanks.
QString trimmed(const QString &s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isTrimmed(s[begin]))
        ++begin;
    while (end > begin && isTrimmed(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// Example: "Change" becomes "change:", the form ParseListingLine produces.
QString marker(const QString &word) { return (word + QLatin1Char(':')).toLower(); }

QString rowText(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Most lines hold no TAB; looking first spares the replacing machinery.
    if (std::memchr(bytes.data(), '\t', size_t(bytes.size())))
        text.replace(QLatin1Char('\t'), QLatin1String("  "));
    return text;
}

enum class EntryKind { None, Changed, Inserted, Deleted };

// The comparisons ignore case; any other word gives None, so the line is passed over and not
// counted.
EntryKind entryKind(const QString &keyword, const TDiffMarkers &markers)
{
    if (keyword.isEmpty())
        return EntryKind::None;
    if (keyword.compare(markers.Change, Qt::CaseInsensitive) == 0)
        return EntryKind::Changed;
    if (keyword.compare(markers.Insert, Qt::CaseInsensitive) == 0)
        return EntryKind::Inserted;
    if (keyword.compare(markers.Delete, Qt::CaseInsensitive) == 0)
        return EntryKind::Deleted;
    return EntryKind::None;
}

// An index outside the list is ignored, so an entry that reaches past one side's rows marks only
// the other side.
void markAt(TDiffSideList &list, int index, TDiffLineKind kind)
{
    if (index >= 0 && index < list.Count())
        list.At(index).Kind = kind;
}

// Inserts a filler at `index`, or appends one when the index lies beyond the
// last row; returns the filler's index.
int insertFiller(TDiffSideList &list, int index)
{
    // Example: with a right list of 0 rows and index 2, the filler is appended at 0.
    if (index > list.Count())
        index = list.Count();
    list.InsertFiller(index);
    return index;
}

void applyEntry(EntryKind kind, int number, TDiffSideList &left, TDiffSideList &right)
{
    switch (kind) {
    case EntryKind::Changed: {
        // The left row's index is used on both sides, because rows at one index belong together; a
        // negative lookup skips the entry.
        const int i = left.LookUp(number);
        if (i < 0)
            return;
        markAt(left, i, dkChanged);
        markAt(right, i, dkChanged);
        return;
    }
    case EntryKind::Deleted: {
        const int i = left.LookUp(number);
        if (i < 0)
            return;
        // The filler goes at the left row's index, pushing later right rows down, so the deleted
        // row and its filler share that index.
        const int at = insertFiller(right, i);
        markAt(left, at, dkDeleted);
        markAt(right, at, dkDeleted);
        return;
    }
    case EntryKind::Inserted: {
        const int i = right.LookUp(number);
        if (i < 0)
            return;
        // The mirror of a deletion: the filler is placed in the left list at the inserted right
        // row's index.
        const int at = insertFiller(left, i);
        markAt(left, at, dkInserted);
        markAt(right, at, dkInserted);
        return;
    }
    case EntryKind::None:
        return;
    }
}

} // namespace

TDiffMarkers TDiffMarkers::FromWords(const QString &change, const QString &del, const QString &ins)
{
    return {marker(change), marker(del), marker(ins)};
}

TDiffListingEntry ParseListingLine(const QString &line)
{
    TDiffListingEntry entry;
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return entry;
    bool ok = false;
    // Only the text before the first blank is read, in base 10; "1a" fails, and Number stays -1.
    const int number = trimmed(line.left(blank)).toInt(&ok, 10);
    if (ok)
        entry.Number = number;
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // The colon counts only after the blank, so "5:x Ins" has no keyword. The span runs from the
    // blank through the colon, so "12     Change: text: more" gives "change:".
    if (colon > blank)
        entry.Keyword = trimmed(line.mid(blank, colon - blank + 1)).toLower();
    return entry;
}

void LoadNumberedRows(const QString &fileName, TDiffSideList &side)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQGTException(QStringLiteral("Can not read '%1': %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Checked again after reading, so an open that succeeds but a read that fails still throws.
    if (file.error() != QFileDevice::NoError)
        throw EQGTException(QStringLiteral("Can not read '%1': %2").arg(fileName, file.errorString()));

    side.Clear();
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    // Room for every line and for the fillers a listing usually adds, so the
    // rows are not moved while they arrive nor at the first filler.
    const qsizetype lines = bytes.count('\n') + 1;
    // Example: 800 LFs give 801 + 100 + 16 = 917 slots. The cap at INT_MAX / 2 keeps the int cast
    // from overflowing.
    side.Reserve(int(std::min<qsizetype>(lines + lines / 8 + 16, INT_MAX / 2)));
    int number = 0;
    while (p < end) {
        const char *q = p;
        // A line ends at LF or CR; a CR directly followed by LF is consumed as one terminator. A
        // terminator at the very end leaves p at end, so no empty line follows.
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        side.Append(TDiffRow{++number, rowText(QByteArrayView(p, q - p)), dkUnchanged});
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            ++q;
        p = q + 1;
    }
}

void ApplyDifferenceListing(const QString &listingFile, TDiffSideList &left, TDiffSideList &right,
                            const TDiffMarkers &markers, int &differenceCount, const TDiffErrorSink &onError)
{
    try {
        QFile file(listingFile);
        if (!file.open(QIODevice::ReadOnly))
            throw EQGTException(
                QStringLiteral("Can not read the difference listing '%1': %2").arg(listingFile, file.errorString()));
        // Counts raw lines, blank ones included, so the heading is recognised by position alone.
        int lineIndex = 0;
        while (!file.atEnd()) {
            const QByteArray raw = file.readLine();
            if (file.error() != QFileDevice::NoError)
                throw EQGTException(QStringLiteral("Can not read the difference listing '%1': %2")
                                        .arg(listingFile, file.errorString()));
            // The first two lines are SourceSafe's heading.
            if (++lineIndex <= 2)
                continue;
            const QString line = trimmed(QString::fromUtf8(raw));
            if (line.isEmpty())
                continue;
            const TDiffListingEntry entry = ParseListingLine(line);
            const EntryKind kind = entryKind(entry.Keyword, markers);
            // Continuation lines such as "To:     B" are dropped here: the text before the blank
            // is not a number, and the colon comes before the blank.
            if (kind == EntryKind::None || entry.Number < 0)
                continue;
            // The entry is counted before it is applied, so an entry whose number finds no row
            // still counts.
            ++differenceCount;
            applyEntry(kind, entry.Number, left, right);
        }
    } catch (...) {
        if (onError)
            onError(std::current_exception());
    }
}
