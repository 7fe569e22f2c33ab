// Reading SourceSafe's difference listing into the viewer's two side lists.
//
// The viewer loads the left and the right file with LoadNumberedRows and then
// applies the listing SS Diff wrote; afterwards both lists have the same
// length, rows at one index belong together and each row carries its
// difference kind.
//
// Lines of a file are cut exactly as SS cuts them when it numbers lines in a
// listing: at LF, CR LF or a lone CR; a terminator at the very end adds no
// line. Bytes are decoded as UTF-8.
#pragma once

#include "uDiffRows.h"

#include <QString>
#include <exception>
#include <functional>

// The three listing words of SourceSafe's language, each with a colon
// appended and lowercased ("change:", "del:", "ins:").
struct TDiffMarkers {
    QString Change;
    QString Delete;
    QString Insert;

    // From the words as the language settings hold them ("Change", "Del", "Ins").
    static TDiffMarkers FromWords(const QString &change, const QString &del, const QString &ins);
    static TDiffMarkers Default()
    {
        return FromWords(QStringLiteral("Change"), QStringLiteral("Del"), QStringLiteral("Ins"));
    }
};

// One line of a listing, parsed. Number is -1 when the text before the first
// blank is not a decimal integer (or there is no blank); Keyword is the text
// from the first blank up to and including the first colon, trimmed and
// lowercased, and empty when the colon comes before the blank or is missing.
struct TDiffListingEntry {
    int Number = -1;
    QString Keyword;
};
TDiffListingEntry ParseListingLine(const QString &line);

// Fills `side` (cleared first) with one row per line of `fileName`: number
// i, the text with each TAB replaced by two blanks, kind dkUnchanged.
// Throws EQGTException naming the file when it cannot be read.
void LoadNumberedRows(const QString &fileName, TDiffSideList &side);

// Receives an error that ended the reading of a listing. The viewer window
// hands it to the exception handler with itself as the sender.
using TDiffErrorSink = std::function<void(std::exception_ptr)>;

// Applies the listing in `listingFile` to the two lists, adding one to
// `differenceCount` for every accepted entry before the entry is applied.
// Raises nothing: a listing that is missing or cannot be read stops the
// reading, the error (an EQGTException naming the file) goes to `onError`,
// and entries applied before it stay applied and counted.
void ApplyDifferenceListing(const QString &listingFile, TDiffSideList &left, TDiffSideList &right,
                            const TDiffMarkers &markers, int &differenceCount, const TDiffErrorSink &onError);
