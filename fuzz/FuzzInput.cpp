/*
 * Cuts one fuzz input into a fixed number of parts at each PartSeparator, and writes a part to a
 * file in a single per-process temporary folder so that parsers that only read from disk can be
 * driven. If the folder cannot be made or a file cannot be fully written, the run aborts, so a
 * setup failure never passes as a normal run.
 */
#include "FuzzInput.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qgt::fuzz {

QList<QByteArray> splitParts(const uint8_t *data, size_t size, int count)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArrayView separator(PartSeparator);
    QList<QByteArray> parts;
    qsizetype from = 0;
    // The loop stops one cut short of count, so everything after it, separators included, becomes
    // the last part; count 3 on "a<sep>b<sep>c<sep>d" gives "a", "b", "c<sep>d".
    while (parts.size() < count - 1) {
        const qsizetype at = input.indexOf(separator, from);
        if (at < 0)
            break;
        parts << input.mid(from, at - from);
        from = at + separator.size();
    }
    parts << input.mid(from);
    // Pads with empty parts, so an input with no separator and count 3 gives the whole input, "",
    // "".
    while (parts.size() < count)
        parts << QByteArray();
    return parts;
}

QString writeScratchFile(const QString &name, const QByteArray &bytes)
{
    // Static, so the folder goes away when the fuzzer exits normally.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            std::fprintf(stderr, "fuzz: cannot create a temporary folder\n");
            std::abort();
        }
        return dir;
    }();
    const QString path = folder->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

} // namespace qgt::fuzz
