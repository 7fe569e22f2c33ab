// The text form of hives and of exported keys, in the manner of REGEDIT4:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Tessaline]
//   @="the key's unnamed value"
//   "Name"="text with \"quotes\", back\\slashes\nand a second line"
//   "Count"=dword:0000002a
//   "Data"=hex:01,ff,00
//
// Text is UTF-8. In quoted names and strings "\\" is a back-slash, "\"" a
// quote, "\n", "\r" and "\t" are newline, carriage return and tab, and
// "\xHH" (two hex digits) any other control character, so every value stays on
// one line. Lines starting with ";" are comments. The header line may also be
// "Windows Registry Editor Version 5.00". Long "hex:" lists may continue on the
// next line after a trailing "\". Files given to `reg import` may also delete:
// "[-HKEY_...\Key]" removes a key with its sub-keys, "Name"=- removes a value;
// hive files never contain these.
//
// Errors: parseRegText throws RegistryError "<file>, line N: <what is wrong>".
#pragma once

#include "HiveKey.h"

#include <vector>

namespace qgt::reg::detail {

struct RegEntry {
    int line = 0;        // 1-based line of the entry in its file
    bool remove = false; // "Name"=-
    HiveValue value;     // name always set; data unless remove
};

struct RegSection {
    int line = 0;        // 1-based line of the "[...]" header
    bool remove = false; // "[-...]"
    QString path;        // full path, hive name first, as written
    std::vector<RegEntry> entries;
};

std::vector<RegSection> parseRegText(const QByteArray &data, const QString &fileName);

// "REGEDIT4" and a blank line.
QByteArray regTextHeader();
// Appends `key` as a section named `path`, then each sub-key, depth first in
// creation order, so parsing the text back rebuilds the same order.
void appendRegText(QString &out, const HiveKey &key, const QString &path);

QString quoteRegString(const QString &text);
QString parseError(const QString &fileName, int line, const QString &what);

} // namespace qgt::reg::detail
