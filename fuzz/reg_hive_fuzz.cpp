// Registry hive files ("user.reg", "machine.reg"): the text a hive is loaded
// from, through the same parse every open uses, then written back and read
// again, as every write does.
#include "registry/HiveStore.h"
#include "registry/RegText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qgt::reg;
using namespace qgt::reg::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = QStringLiteral("user.reg");
    std::unique_ptr<HiveKey> root;
    try {
        root = HiveStore::parseHive(bytes, file, Hive::CurrentUser);
    } catch (const RegistryError &) {
        // A damaged hive is refused with a message: that is the sound outcome.
    }
    // Import files may also delete keys and values; `reg import` parses them.
    try {
        (void)parseRegText(bytes, QStringLiteral("import.reg"));
    } catch (const RegistryError &) {
    }
    if (!root)
        return 0;
    // What was accepted must survive a write and a re-read unchanged.
    const QByteArray written = HiveStore::serialiseHive(*root, Hive::CurrentUser);
    std::unique_ptr<HiveKey> again;
    try {
        again = HiveStore::parseHive(written, file, Hive::CurrentUser);
    } catch (const RegistryError &error) {
        std::fprintf(stderr, "a written hive does not read back: %s\n", qPrintable(error.message()));
        std::abort();
    }
    if (HiveStore::serialiseHive(*again, Hive::CurrentUser) != written) {
        std::fprintf(stderr, "a written hive reads back different\n");
        std::abort();
    }
    return 0;
}
