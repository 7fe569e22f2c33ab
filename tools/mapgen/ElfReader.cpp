#include "ElfReader.h"

#include "vcl/CodeStart.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <gelf.h>
#include <libelf.h>

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

namespace qgt::mapgen {
namespace {

// Owns the descriptor, the ELF handle and the DWARF handle of one module.
class ElfFile {
public:
    explicit ElfFile(const std::string &path)
    {
        elf_version(EV_CURRENT);
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw MapError("Cannot open " + path);
        m_elf = elf_begin(m_fd, ELF_C_READ_MMAP, nullptr);
        if (m_elf == nullptr || elf_kind(m_elf) != ELF_K_ELF) {
            release(); // the destructor does not run for a constructor that throws
            throw MapError(path + " is not an ELF file");
        }
        // No debug information is fine: the map then has no line blocks.
        m_dwarf = dwarf_begin_elf(m_elf, DWARF_C_READ, nullptr);
    }
    ~ElfFile() { release(); }
    ElfFile(const ElfFile &) = delete;
    ElfFile &operator=(const ElfFile &) = delete;

    Elf *elf() const { return m_elf; }
    Dwarf *dwarf() const { return m_dwarf; }

private:
    void release()
    {
        if (m_dwarf != nullptr)
            dwarf_end(m_dwarf);
        if (m_elf != nullptr)
            elf_end(m_elf);
        if (m_fd >= 0)
            ::close(m_fd);
        m_dwarf = nullptr;
        m_elf = nullptr;
        m_fd = -1;
    }

    int m_fd = -1;
    Elf *m_elf = nullptr;
    Dwarf *m_dwarf = nullptr;
};

struct CodeRange {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    bool contains(std::uint64_t address) const { return address >= start && address - start < length; }
};

std::vector<GElf_Phdr> programHeaders(Elf *elf)
{
    size_t count = 0;
    if (elf_getphdrnum(elf, &count) != 0)
        return {};
    std::vector<GElf_Phdr> headers(count);
    for (size_t i = 0; i < count; ++i) {
        if (gelf_getphdr(elf, static_cast<int>(i), &headers[i]) == nullptr)
            return {};
    }
    return headers;
}

std::string demangled(const char *name, std::size_t maxLength)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    std::string text = (status == 0 && plain) ? std::string(plain.get()) : std::string(name);
    // A name must stay on its line: the handler reads up to the line end.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (maxLength >= 3 && text.size() > maxLength)
        text = text.substr(0, maxLength - 3) + "...";
    return text;
}

// Functions from the full symbol table, or from the dynamic one when the
// module was stripped.
std::vector<PublicSymbol> readPublics(Elf *elf, const CodeRange &code, const ReadOptions &options)
{
    Elf_Scn *chosen = nullptr;
    for (Elf_Scn *section = elf_nextscn(elf, nullptr); section != nullptr; section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr)
            continue;
        if (header.sh_type == SHT_SYMTAB) {
            chosen = section;
            break;
        }
        if (header.sh_type == SHT_DYNSYM && chosen == nullptr)
            chosen = section;
    }
    std::vector<PublicSymbol> publics;
    if (chosen == nullptr)
        return publics;
    GElf_Shdr header;
    gelf_getshdr(chosen, &header);
    Elf_Data *data = elf_getdata(chosen, nullptr);
    const size_t count = header.sh_entsize != 0 ? header.sh_size / header.sh_entsize : 0;
    for (size_t i = 0; data != nullptr && i < count; ++i) {
        GElf_Sym symbol;
        if (gelf_getsym(data, static_cast<int>(i), &symbol) == nullptr)
            continue;
        const int type = GELF_ST_TYPE(symbol.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF)
            continue;
        if (!code.contains(symbol.st_value))
            continue;
        const char *name = elf_strptr(elf, header.sh_link, symbol.st_name);
        if (name == nullptr || *name == '\0')
            continue;
        publics.push_back({symbol.st_value - code.start, demangled(name, options.maxNameLength)});
    }
    std::sort(publics.begin(), publics.end(), [](const PublicSymbol &a, const PublicSymbol &b) {
        return std::tie(a.offset, a.name) < std::tie(b.offset, b.name);
    });
    publics.erase(std::unique(publics.begin(), publics.end(),
                              [](const PublicSymbol &a, const PublicSymbol &b) {
                                  return a.offset == b.offset && a.name == b.name;
                              }),
                  publics.end());
    return publics;
}

// `file` as the line table names it; a relative name (a compiler given
// relative paths, as ccache's base_dir makes them) is relative to the
// compilation folder of its unit.
std::string displayName(const char *file, const char *compilationFolder, const ReadOptions &options)
{
    namespace fs = std::filesystem;
    fs::path path(file);
    if (path.is_relative() && compilationFolder != nullptr)
        path = fs::path(compilationFolder) / path;
    path = path.lexically_normal();
    if (!options.sourceRoot.empty()) {
        const fs::path root = fs::path(options.sourceRoot).lexically_normal();
        const fs::path relative = path.lexically_relative(root);
        if (!relative.empty() && *relative.begin() != "..")
            return relative.generic_string();
    }
    return path.generic_string();
}

struct LineRow {
    std::string file;
    int line = 0;
};

// The statement rows of every line table, one per address: where several
// rows share an address the last one describes the code that follows.
std::map<std::uint64_t, LineRow> readLineRows(Dwarf *dwarf, const CodeRange &code, const ReadOptions &options)
{
    std::map<std::uint64_t, LineRow> rows;
    if (dwarf == nullptr)
        return rows;
    std::map<std::string, std::string> names; // raw file name -> display name
    Dwarf_CU *unit = nullptr;
    Dwarf_Die unitDie;
    uint8_t unitType = 0;
    while (dwarf_get_units(dwarf, unit, &unit, nullptr, &unitType, &unitDie, nullptr) == 0) {
        Dwarf_Lines *lines = nullptr;
        size_t count = 0;
        if (dwarf_getsrclines(&unitDie, &lines, &count) != 0)
            continue;
        Dwarf_Attribute folderAttribute;
        const char *compilationFolder = dwarf_formstring(dwarf_attr(&unitDie, DW_AT_comp_dir, &folderAttribute));
        names.clear(); // relative names mean something else in another unit
        for (size_t i = 0; i < count; ++i) {
            Dwarf_Line *line = dwarf_onesrcline(lines, i);
            Dwarf_Addr address = 0;
            int number = 0;
            bool statement = false;
            bool endSequence = false;
            if (line == nullptr || dwarf_lineaddr(line, &address) != 0 || dwarf_lineno(line, &number) != 0)
                continue;
            dwarf_linebeginstatement(line, &statement);
            dwarf_lineendsequence(line, &endSequence);
            const char *file = dwarf_linesrc(line, nullptr, nullptr);
            if (endSequence || !statement || number <= 0 || file == nullptr || !code.contains(address))
                continue;
            auto known = names.find(file);
            if (known == names.end())
                known = names.emplace(file, displayName(file, compilationFolder, options)).first;
            rows[address - code.start] = {known->second, number};
        }
    }
    return rows;
}

// Inside a function of a source file, an optimised build interleaves rows of
// code inlined from headers (a QString constructor, an exception class's
// inline constructor). The handler takes the nearest row at or below an
// address, so such a row would name a header as the place of a throw in the
// function's own code. Once a function has a row of a source file, later rows
// of other files in it are dropped and their addresses fall back to the
// function's own line. Functions made of header code alone keep their rows.
bool isSourceFile(const std::string &file)
{
    const std::string extension = std::filesystem::path(file).extension().string();
    return extension == ".cpp" || extension == ".cc" || extension == ".cxx" || extension == ".c";
}

void preferFunctionLines(std::map<std::uint64_t, LineRow> &rows, const std::vector<PublicSymbol> &publics)
{
    auto nextPublic = publics.begin();
    const std::string *home = nullptr; // the function's source file, once seen
    for (auto row = rows.begin(); row != rows.end();) {
        // A function starts at each public at or below this row.
        while (nextPublic != publics.end() && nextPublic->offset <= row->first) {
            home = nullptr;
            ++nextPublic;
        }
        if (home == nullptr && isSourceFile(row->second.file))
            home = &row->second.file;
        if (home != nullptr && row->second.file != *home)
            row = rows.erase(row);
        else
            ++row;
    }
}

std::vector<LineBlock> groupByFile(const std::map<std::uint64_t, LineRow> &rows)
{
    namespace fs = std::filesystem;
    std::map<std::string, LineBlock> byFile;
    for (const auto &[offset, row] : rows) { // address order, so blocks stay sorted
        LineBlock &block = byFile[row.file];
        if (block.file.empty()) {
            block.file = row.file;
            block.unit = fs::path(row.file).stem().string();
        }
        block.entries.push_back({row.line, offset});
    }
    std::vector<LineBlock> blocks;
    blocks.reserve(byFile.size());
    for (auto &entry : byFile)
        blocks.push_back(std::move(entry.second));
    std::sort(blocks.begin(), blocks.end(), [](const LineBlock &a, const LineBlock &b) {
        return a.entries.front().offset < b.entries.front().offset;
    });
    return blocks;
}

std::uint64_t firstWritableSegmentLength(const std::vector<GElf_Phdr> &headers)
{
    for (const GElf_Phdr &header : headers) {
        if (header.p_type == PT_LOAD && (header.p_flags & PF_W) != 0)
            return header.p_memsz;
    }
    return 0;
}

} // namespace

ModuleMap readModule(const std::string &path, const ReadOptions &options)
{
    ElfFile file(path);
    const std::vector<GElf_Phdr> headers = programHeaders(file.elf());
    const auto codeIndex = qgt::vcl::codeSegmentIndex(headers.data(), headers.size());
    if (!codeIndex)
        throw MapError(path + " has no executable segment");
    const CodeRange code{headers[*codeIndex].p_vaddr, headers[*codeIndex].p_memsz};

    ModuleMap map;
    map.segments.push_back({1, code.length, ".text", "CODE"});
    if (const std::uint64_t dataLength = firstWritableSegmentLength(headers))
        map.segments.push_back({2, dataLength, ".data", "DATA"});
    map.publics = readPublics(file.elf(), code, options);
    std::map<std::uint64_t, LineRow> rows = readLineRows(file.dwarf(), code, options);
    preferFunctionLines(rows, map.publics);
    map.lineBlocks = groupByFile(rows);
    return map;
}

} // namespace qgt::mapgen
