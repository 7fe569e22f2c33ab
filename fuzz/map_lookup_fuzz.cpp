// The exception handler's look-up of a code address in the add-in's map file.
#include "diagnostics/uQGTMapLookup.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first eight bytes are the address, the rest is the map.
    int64_t address = 0x108;
    if (size >= sizeof address) {
        std::memcpy(&address, data, sizeof address);
        data += sizeof address;
        size -= sizeof address;
    }
    const QByteArray map(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)qgt::diag::LookupAddress(map, address);
    // The looked-up address is usually near listed ones: try a small one too.
    (void)qgt::diag::LookupAddress(map, address & 0xFFFF);
    return 0;
}
