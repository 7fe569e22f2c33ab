#include "MapWriter.h"

#include "ElfReader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qgt::mapgen {
namespace {

constexpr const char *kLineEnd = "\r\n";
constexpr int kLineEntriesPerRow = 4;

std::string hex8(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
    return text;
}

std::string padRight(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

void writeSegments(std::string &out, const ModuleMap &map)
{
    out += kLineEnd;
    out += " Start         Length     Name                   Class";
    out += kLineEnd;
    for (const Segment &segment : map.segments) {
        char number[8];
        std::snprintf(number, sizeof number, "%04u", segment.number);
        out += " " + std::string(number) + ":00000000 " + hex8(segment.length) + "H " + padRight(segment.name, 24)
               + segment.className + kLineEnd;
    }
}

void writePublics(std::string &out, const ModuleMap &map)
{
    out += kLineEnd;
    out += kLineEnd;
    out += "  Address         Publics by Value";
    out += kLineEnd;
    out += kLineEnd;
    for (const PublicSymbol &symbol : map.publics)
        out += " 0001:" + hex8(symbol.offset) + "       " + symbol.name + kLineEnd;
}

void writeLineBlock(std::string &out, const LineBlock &block)
{
    out += kLineEnd;
    out += "Line numbers for " + block.unit + "(" + block.file + ") segment .text";
    out += kLineEnd;
    out += kLineEnd;
    int inRow = 0;
    for (const LineEntry &entry : block.entries) {
        char number[16];
        std::snprintf(number, sizeof number, "%6d", entry.line);
        out += std::string(number) + " 0001:" + hex8(entry.offset);
        if (++inRow == kLineEntriesPerRow) {
            out += kLineEnd;
            inRow = 0;
        }
    }
    if (inRow != 0)
        out += kLineEnd;
}

} // namespace

std::string formatMap(const ModuleMap &map)
{
    std::string out;
    writeSegments(out, map);
    writePublics(out, map);
    for (const LineBlock &block : map.lineBlocks)
        writeLineBlock(out, block);
    return out;
}

void writeMapFile(const ModuleMap &map, const std::string &path)
{
    const std::string text = formatMap(map);
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            throw MapError("Cannot write " + temporary);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw MapError("Cannot write " + path + ": " + error.message());
    }
}

std::string defaultMapPath(const std::string &modulePath)
{
    std::filesystem::path path(modulePath);
    path.replace_extension(".map");
    return path.string();
}

} // namespace qgt::mapgen
