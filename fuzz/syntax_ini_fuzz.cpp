// The difference viewer's "Syntax.ini" and the colouring of a file's rows
// with what it describes.
#include "diffview/uSyntaxLines.h"

#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Syntax.ini, then the text of the file shown.
    const QList<QByteArray> parts = qgt::fuzz::splitParts(data, size, 2);
    const QString ini = qgt::fuzz::writeScratchFile(QStringLiteral("Syntax.ini"), parts[0]);
    TDiffSideList side;
    int number = 0;
    for (const QByteArray &line : parts[1].split('\n'))
        side.Append(TDiffRow{++number, QString::fromUtf8(line), dkUnchanged});
    const TTextStyle style;
    const TSyntaxLines lines(QStringLiteral("Unit1.pas"), side, ini, style, style, style);
    for (int row = 0; row < lines.RowCount(); ++row) {
        const QString &text = side.At(row).Text;
        int end = 0;
        for (const TSyntaxToken &token : lines.Tokens(row)) {
            // Tokens cover the row in order, without gaps or overlaps (an empty
            // row has one empty token).
            if (token.Start != end || token.Length < 0 || (token.Length == 0 && !text.isEmpty())
                || token.Start + token.Length > text.size()) {
                std::fprintf(stderr, "token %d+%d out of place in row %d\n", token.Start, token.Length, row);
                std::abort();
            }
            end = token.Start + token.Length;
        }
        if (end != text.size()) {
            std::fprintf(stderr, "tokens of row %d end at %d of %d\n", row, end, int(text.size()));
            std::abort();
        }
    }
    return 0;
}
