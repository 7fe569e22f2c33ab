// qgt-szdd [-d] <input> <output>: compresses a file into the SZDD format
// the update checker expands (or, with -d, expands one). The publisher's
// script uses it for every file of an update.
#include "win/Szdd.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool expand = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if (argc != 3 && !expand) {
        std::fprintf(stderr, "usage: qgt-szdd [-d] <input> <output>\n");
        return 2;
    }
    const QString input = QFile::decodeName(argv[argc - 2]);
    const QString output = QFile::decodeName(argv[argc - 1]);
    try {
        if (expand) {
            qgt::win::expandFile(input, output);
            return 0;
        }
        QFile in(input);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "qgt-szdd: cannot read %s: %s\n", argv[argc - 2], qPrintable(in.errorString()));
            return 1;
        }
        const QByteArray compressed = qgt::win::compressSzdd(in.readAll());
        QSaveFile out(output);
        if (!out.open(QIODevice::WriteOnly) || out.write(compressed) != compressed.size() || !out.commit()) {
            std::fprintf(stderr, "qgt-szdd: cannot write %s: %s\n", argv[argc - 1], qPrintable(out.errorString()));
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qgt-szdd: %s\n", e.what());
        return 1;
    }
    return 0;
}
