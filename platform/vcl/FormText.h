// Binary form files (the IDE's ".dfm" form resources) turned into the
// textual form format, line for line as the class library's
// ObjectResourceToText / ObjectBinaryToText write it: two blanks of
// indentation per level, "object Name: TClass" (or "inherited", "inline",
// with " [n]" for a child position), "Name = value" property lines, strings
// quoted with control characters and apostrophes as "#nn" and split into
// " +"-joined pieces of 64 characters, identifiers, sets "[a, b]", lists
// "( ... )", collections "< item ... end >", binary data "{ hex }" in lines
// of 32 bytes, and numbers of every width (floats as FloatToStr writes them).
// Lines end with "\n", the last one included.
//
// The input is either a form resource (the 16-bit resource header, then
// "TPF0") or a bare "TPF0" stream. Anything that is not a well-formed form
// (wrong signature, truncated data, an unknown value type, a negative
// length, nesting deeper than the limit, text larger than the limit) raises
// FormTextError with a message naming the problem and the byte offset. The
// converter works on memory only; it allocates nothing beyond what the input
// can justify and the text limit allows.
#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QString>

namespace qgt::vcl {

class FormTextError : public Exception {
public:
    explicit FormTextError(const QString &message);
    ~FormTextError() override;
};

struct FormTextLimits {
    // Objects, lists and collections inside one another; real forms rarely
    // pass a dozen, so a thousand leaves room for any generated form while a
    // hostile file cannot exhaust the stack.
    int maxNesting = 1000;
    // Deep indentation can make the text far larger than the file; this caps
    // what one conversion may produce.
    qsizetype maxTextSize = qsizetype(256) * 1024 * 1024;
};

// Largest form file read by formFileToText. (Not "inline": a unique symbol
// would keep a library that uses it from ever being unloaded.)
constexpr qint64 MaxFormFileSize = qint64(64) * 1024 * 1024;

// Converts a binary form (with or without resource header) to its text form.
QByteArray formBinaryToText(const QByteArray &binary, const FormTextLimits &limits = {});

// Reads a binary form file and converts it. A missing or unreadable file, or
// one larger than MaxFormFileSize, raises FormTextError naming the file.
QByteArray formFileToText(const QString &fileName, const FormTextLimits &limits = {});

// Converts the binary form file inFile into the text file outFile, which is
// replaced only when the conversion succeeded.
void convertFormFile(const QString &inFile, const QString &outFile);

} // namespace qgt::vcl
