/*
 * Finds the module that holds an address by walking every loaded ELF object with dl_iterate_phdr
 * and testing the address against each PT_LOAD segment's range in memory. The first object that
 * matches gives its file path, its load base, and its code start, which is codeStartVaddr added to
 * the base.
 */
#include "ModuleInfo.h"

#include "CodeStart.h"

#include <QFileInfo>

#include <link.h>

namespace qgt::vcl {
namespace {

struct Search {
    std::uintptr_t address = 0;
    std::optional<ModuleInfo> found;
};

int visitModule(dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<Search *>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        // Half-open range: with start 0x1000 and memsz 0x200, 0x11ff matches and 0x1200 does not.
        // Subtracting after the lower check avoids computing start + memsz.
        if (search->address < start || search->address - start >= header.p_memsz)
            continue;
        ModuleInfo module;
        // The program itself is reported without a name.
        module.filePath = (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                              ? QString::fromLocal8Bit(info->dlpi_name)
                              : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        module.loadBase = info->dlpi_addr;
        const auto code = codeStartVaddr(info->dlpi_phdr, info->dlpi_phnum);
        // When codeStartVaddr finds nothing, codeStart falls back to the load base.
        module.codeStart = info->dlpi_addr + static_cast<std::uintptr_t>(code.value_or(0));
        search->found = module;
        // A nonzero return stops dl_iterate_phdr, so the first module that matches is kept.
        return 1;
    }
    return 0;
}

} // namespace

std::optional<ModuleInfo> moduleAt(std::uintptr_t address)
{
    Search search;
    search.address = address;
    dl_iterate_phdr(&visitModule, &search);
    return search.found;
}

std::optional<ModuleInfo> moduleOf(const void *codeAddress)
{
    return moduleAt(reinterpret_cast<std::uintptr_t>(codeAddress));
}

} // namespace qgt::vcl
