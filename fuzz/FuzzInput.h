// Helpers shared by the fuzz targets: cutting one input into the several
// files a parser reads, and handing a part to parsers that read from disk.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace qgt::fuzz {

// The line that separates the parts of one input ("left file", "right file",
// "listing" ...). Seeds are written with it, and the dictionaries hold it,
// so mutations keep the shape.
inline constexpr char PartSeparator[] = "\n=====\n";

// The input cut at each separator into exactly `count` parts: missing parts
// are empty, the last part keeps any further separators.
QList<QByteArray> splitParts(const uint8_t *data, size_t size, int count);

// Writes `bytes` to the file `name` in this process's private temporary
// folder (created on first use, removed at exit) and returns its path. The
// same name is reused by every run, so the disk does not fill up.
QString writeScratchFile(const QString &name, const QByteArray &bytes);

} // namespace qgt::fuzz
