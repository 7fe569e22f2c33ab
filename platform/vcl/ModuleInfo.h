// Which loaded module holds an address, and where that module's code starts
// (vcl/CodeStart.h). This is what the exception handler asks to tell the
// add-in's own failures from everybody else's, and to make an address
// relative to the add-in's code.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qgt::vcl {

struct ModuleInfo {
    QString filePath; // full file name of the module (the program itself for its own code)
    std::uintptr_t loadBase = 0;
    std::uintptr_t codeStart = 0; // load base + virtual address of the first executable segment
};

// The module whose loaded segments contain the address; nothing when the
// address belongs to no module (heap, stack, unmapped memory).
std::optional<ModuleInfo> moduleAt(std::uintptr_t address);

// The module that holds this function, i.e. the caller's own module when it
// passes one of its functions.
std::optional<ModuleInfo> moduleOf(const void *codeAddress);

} // namespace qgt::vcl
