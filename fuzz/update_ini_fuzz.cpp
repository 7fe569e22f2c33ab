// The update description "Update.ini" a server publishes, as the update
// checker reads and checks it.
#include "uUpdateDescription.h"

#include "FuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = qgt::fuzz::writeScratchFile(QStringLiteral("Update.ini"), bytes);
    const TUpdateDescription description = TUpdateDescription::Read(file, QStringLiteral("D3"));
    (void)description.CheckNames();
    return 0;
}
