// SZDD archives (the updater's compressed files), expanded as LZCopy does;
// and the compressor, whose output must expand to its input.
#include "win/Szdd.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qgt::win;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (isSzdd(bytes)) {
        try {
            (void)expandSzdd(bytes);
        } catch (const SzddError &) {
            // Cut short or the wrong length: refused with a message.
        }
    }
    if (expandSzdd(compressSzdd(bytes, 'l')) != bytes) {
        std::fprintf(stderr, "compressed data does not expand to itself\n");
        std::abort();
    }
    return 0;
}
