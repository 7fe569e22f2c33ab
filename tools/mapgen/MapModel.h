// What a map file says about one module, independent of how it is written:
// its segments, its public symbols and the source line of code addresses.
// Every address is an offset from the module's code start (vcl/CodeStart.h),
// which is what the exception handler computes at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qgt::mapgen {

struct Segment {
    unsigned number = 0; // 1 = code, 2 = data
    std::uint64_t length = 0;
    std::string name;      // ".text", ".data"
    std::string className; // "CODE", "DATA"
};

struct PublicSymbol {
    std::uint64_t offset = 0;
    std::string name; // demangled
};

struct LineEntry {
    int line = 0;
    std::uint64_t offset = 0;
};

// The lines of one source file, in address order.
struct LineBlock {
    std::string unit; // file name without folder and extension
    std::string file; // as written in the heading: relative to the source root when below it
    std::vector<LineEntry> entries;
};

struct ModuleMap {
    std::vector<Segment> segments;
    std::vector<PublicSymbol> publics; // sorted by offset, then name
    std::vector<LineBlock> lineBlocks; // ordered by their first address
};

} // namespace qgt::mapgen
