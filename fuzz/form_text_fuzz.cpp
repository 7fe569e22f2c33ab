// Binary form files (".dfm") converted to their text form.
#include "vcl/FormText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray binary(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)qgt::vcl::formBinaryToText(binary);
    } catch (const qgt::vcl::FormTextError &) {
        // Not a well-formed form: refused with a message, the sound outcome.
    }
    return 0;
}
