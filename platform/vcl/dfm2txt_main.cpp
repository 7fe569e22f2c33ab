// `dfm2txt IN [OUT]`: writes the text form of the binary form file IN to
// OUT, or to standard output without OUT. Exit codes: 0 done, 1 the file
// could not be read, converted or written, 2 wrong arguments.
#include "vcl/FormText.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: dfm2txt IN [OUT]\n"
                   "Writes the text form of the binary form file IN to OUT, or to standard output.\n",
                   stderr);
        return 2;
    }
    const QString in = QFile::decodeName(argv[1]);
    try {
        if (argc == 3) {
            qgt::vcl::convertFormFile(in, QFile::decodeName(argv[2]));
            return 0;
        }
        const QByteArray text = qgt::vcl::formFileToText(in);
        if (std::fwrite(text.constData(), 1, size_t(text.size()), stdout) != size_t(text.size())
            || std::fflush(stdout) != 0) {
            std::fputs("dfm2txt: cannot write to standard output\n", stderr);
            return 1;
        }
        return 0;
    } catch (const qgt::vcl::FormTextError &error) {
        std::fprintf(stderr, "dfm2txt: %s\n", error.what());
        return 1;
    }
}
