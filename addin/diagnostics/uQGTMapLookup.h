// Searching the add-in library's map file for the source line and the
// function that hold a code address. Pure text work on the map's bytes, so
// it can be tested on small map texts.
//
// The map is relied on for only these features: the first "Publics by
// Value" begins the public-symbol region, the first "Line numbers" begins
// the line-number region and ends the public one; addresses are eight
// upper-case hexadecimal digits counted from the library's code start; a
// public's name follows its address on the same line; a line entry's number
// stands in the seven characters that begin twelve before its address; each
// block of line entries follows a heading that names the source file in
// round brackets.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qgt::diag {

struct MapLookupResult {
    QString lineText;     // "Unit: <file> Line: <n>", or empty
    QString functionName; // or empty
};

// The whole lookup over a map's bytes (text up to the first zero byte).
MapLookupResult LookupAddress(const QByteArray &mapBytes, qint64 address);

// The line-number region begins at byte offset `start` and runs to the end.
QString FindLineInfo(const QByteArray &text, qsizetype start, qint64 address);

// The public-symbol region runs from byte offset `start` up to `end`; an end
// of 0 or one before the start means "to the end of the text".
QString FindPublicName(const QByteArray &text, qsizetype start, qsizetype end, qint64 address);

// The candidate search: the position in `region` of the first occurrence of
// the highest candidate (address, address - 1, ... down to 1; the address
// alone when it is 1 or less) written as eight upper-case hexadecimal
// digits. Nothing when no candidate occurs.
//
// One pass over the region finds the same entry as trying each candidate in
// turn over the whole region, without the cost growing with the distance to
// the nearest listed address.
std::optional<qsizetype> FindCandidate(const QByteArray &region, qint64 address);

// An address as the map and the log write it: eight upper-case hexadecimal
// digits, a value below zero in its 32-bit two's-complement form; a value
// that needs more digits keeps them all.
QString HexAddress(qint64 address);

} // namespace qgt::diag
