// Where a module's code starts. The debug log writes addresses inside the
// add-in as offsets from this point, and the map-file generator writes every
// address of the map the same way, so the two agree only because both use
// this one rule:
//
//   the code start is the first loadable segment that holds executable code
//   (the first PT_LOAD program header with PF_X), at its virtual address.
//
// At run time that is the module's load base plus the segment's p_vaddr (as
// dl_iterate_phdr reports them); in the file it is p_vaddr itself. With the
// usual "separate code" layout this lies 4096 bytes after the load base, just
// where a Windows library's code section begins.
//
// Header only and free of Qt, so the build tools use it without linking the
// VCL stand-in.
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qgt::vcl {

// Index of the code segment among the program headers, or nothing when the
// module has no executable loadable segment. Phdr is Elf32_Phdr or
// Elf64_Phdr (GElf_Phdr is the latter).
template <class Phdr>
std::optional<std::size_t> codeSegmentIndex(const Phdr *headers, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (headers[i].p_type == PT_LOAD && (headers[i].p_flags & PF_X) != 0)
            return i;
    }
    return std::nullopt;
}

// The code start as a virtual address of the file (before relocation).
template <class Phdr>
std::optional<std::uint64_t> codeStartVaddr(const Phdr *headers, std::size_t count)
{
    const auto index = codeSegmentIndex(headers, count);
    if (!index)
        return std::nullopt;
    return headers[*index].p_vaddr;
}

} // namespace qgt::vcl
