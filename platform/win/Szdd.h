// SZDD files, the format of Microsoft's COMPRESS.EXE that the Windows LZ
// functions expand: an 8-byte signature, the mode 'A', the missing last
// character of the original name, the expanded length (32-bit little
// endian), then LZSS data over a 4096-byte window that starts filled with
// blanks at position 4080. A control byte announces eight items, lowest bit
// first: 1 is a literal byte, 0 a two-byte reference (12-bit window
// position, 4-bit length - 3).
//
// Expansion works as LZCopy does: a file without the SZDD signature is
// copied as it is. Errors throw SzddError naming the file.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace qgt::win {

class SzddError : public std::runtime_error {
public:
    explicit SzddError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// True when the data begins with the SZDD signature and header.
bool isSzdd(const QByteArray &data);

// The expanded data. Throws SzddError when the data is cut short or its
// length does not match the header.
QByteArray expandSzdd(const QByteArray &data);

// LZSS-compresses data into an SZDD image. `missingChar` is the last
// character of the original name that the compressed name replaced by "_"
// (0 when none).
QByteArray compressSzdd(const QByteArray &data, char missingChar = 0);

// Reads `source`, writes its expansion (or, without the signature, its
// copy) to `target`, replacing it. Throws SzddError naming the file.
void expandFile(const QString &source, const QString &target);

} // namespace qgt::win
