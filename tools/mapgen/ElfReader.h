// Reads a module's ELF symbols and DWARF line tables (elfutils libelf and
// libdw) into a ModuleMap.
//
// Errors: throws MapError when the file cannot be opened, is not an ELF
// file, or has no executable segment. A module without debug information is
// not an error: its map simply has no line blocks.
#pragma once

#include "MapModel.h"

#include <stdexcept>
#include <string>

namespace qgt::mapgen {

class MapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReadOptions {
    // Source files below this folder are named relative to it in the map,
    // so a bug report names "addin/core/uQGTClient.cpp", not a build
    // machine's absolute path. Empty: names stay as the debug info has them.
    std::string sourceRoot;
    // Longest symbol name written; longer names are cut and end in "...".
    // The handler reads at most 255 characters after an address, so a
    // longer name would resolve to nothing at all.
    std::size_t maxNameLength = 240;
};

ModuleMap readModule(const std::string &path, const ReadOptions &options = {});

} // namespace qgt::mapgen
