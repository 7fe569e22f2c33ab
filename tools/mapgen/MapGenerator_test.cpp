// The map generator against real modules: a fixture library with functions
// at known lines, the generator program itself, and the add-in libraries.
// addr2line (binutils) is the independent reference for every address.
#include "ElfReader.h"
#include "MapWriter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gelf.h>
#include <libelf.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "vcl/CodeStart.h"

namespace {

using qgt::mapgen::ModuleMap;

QString fixturePath() { return qgt::test::binDir() + QStringLiteral("/libqgt_mapfixture.so"); }
QString generatorPath() { return qgt::test::binDir() + QStringLiteral("/qgt-mapgen"); }

// The code start of a module file, read independently of the generator.
quint64 codeStartOfFile(const QString &path)
{
    elf_version(EV_CURRENT);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    Elf *elf = elf_begin(fd, ELF_C_READ, nullptr);
    size_t count = 0;
    elf_getphdrnum(elf, &count);
    std::vector<GElf_Phdr> headers(count);
    for (size_t i = 0; i < count; ++i)
        gelf_getphdr(elf, static_cast<int>(i), &headers[i]);
    elf_end(elf);
    ::close(fd);
    return qgt::vcl::codeStartVaddr(headers.data(), headers.size()).value_or(~0ULL);
}

// What a reader of the map text sees: the public lines and line entries.
struct ParsedMap {
    struct Public {
        quint64 offset;
        QString name;
    };
    struct Line {
        quint64 offset;
        int line;
        QString file;
    };
    QList<Public> publics;
    QList<Line> lines;
    QStringList publicRows; // raw rows of the publics region
    QStringList lineRows;   // raw entry rows of the line region
    QStringList headings;   // "Line numbers for ..." rows
    bool crlfOnly = true;
};

ParsedMap parseMap(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    ParsedMap map;
    map.crlfOnly = bytes.count('\n') == bytes.count("\r\n");
    const QStringList rows = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    static const QRegularExpression publicRow(QStringLiteral("^ 0001:([0-9A-F]{8})       (\\S.*)$"));
    static const QRegularExpression entry(QStringLiteral("([ 0-9]{6}) 0001:([0-9A-F]{8})"));
    static const QRegularExpression heading(QStringLiteral("^Line numbers for (.+)\\((.+)\\) segment \\.text$"));
    enum { Before, Publics, Lines } region = Before;
    QString currentFile;
    for (const QString &row : rows) {
        if (row.contains(QStringLiteral("Publics by Value"))) {
            region = Publics;
            continue;
        }
        if (const auto m = heading.match(row); m.hasMatch()) {
            region = Lines;
            currentFile = m.captured(2);
            map.headings << row;
            continue;
        }
        if (row.isEmpty())
            continue;
        if (region == Publics) {
            map.publicRows << row;
            if (const auto m = publicRow.match(row); m.hasMatch())
                map.publics.append({m.captured(1).toULongLong(nullptr, 16), m.captured(2)});
        } else if (region == Lines) {
            map.lineRows << row;
            for (auto it = entry.globalMatch(row); it.hasNext();) {
                const auto m = it.next();
                map.lines.append(
                    {m.captured(2).toULongLong(nullptr, 16), m.captured(1).trimmed().toInt(), currentFile});
            }
        }
    }
    return map;
}

// The line entry at or below an offset, as the handler's search finds it.
const ParsedMap::Line *lineAt(const ParsedMap &map, quint64 offset)
{
    const ParsedMap::Line *best = nullptr;
    for (const ParsedMap::Line &line : map.lines) {
        if (line.offset <= offset && (best == nullptr || line.offset > best->offset))
            best = &line;
    }
    return best;
}

struct Addr2Line {
    QString function;
    QString file;
    int line = 0;
};

Addr2Line addr2line(const QString &module, quint64 address)
{
    QProcess process;
    process.start(QStringLiteral("addr2line"), {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"),
                                                module, QStringLiteral("0x") + QString::number(address, 16)});
    EXPECT_TRUE(process.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    Addr2Line result;
    if (out.size() < 2)
        return result;
    result.function = out[0];
    QString location = out[1];
    location = location.section(QStringLiteral(" (discriminator"), 0, 0);
    result.file = location.section(QLatin1Char(':'), 0, -2);
    result.line = location.section(QLatin1Char(':'), -1).toInt();
    return result;
}

int markerLine(const QString &marker)
{
    QFile file(QStringLiteral(QGT_MAPGEN_SOURCE_DIR "/MapFixture.cpp"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].endsWith(QStringLiteral("// marker: ") + marker))
            return i + 1;
    }
    return -1;
}

QString generateMap(const QString &module, const QString &output, const QStringList &extra = {})
{
    QProcess process;
    process.start(generatorPath(), QStringList{module, QStringLiteral("--output"), output} + extra);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return output;
}

void expectWellFormed(const ParsedMap &map)
{
    EXPECT_TRUE(map.crlfOnly);
    ASSERT_FALSE(map.publics.isEmpty());
    EXPECT_EQ(map.publics.size(), map.publicRows.size()) << "every row of the publics region is a public line";
    for (qsizetype i = 1; i < map.publics.size(); ++i)
        ASSERT_LE(map.publics[i - 1].offset, map.publics[i].offset) << "publics sorted by address at row " << i;
    ASSERT_FALSE(map.headings.isEmpty());
    static const QRegularExpression entryRow(QStringLiteral("^([ 0-9]{6} 0001:[0-9A-F]{8}){1,4}$"));
    for (const QString &row : map.lineRows)
        ASSERT_TRUE(entryRow.match(row).hasMatch()) << row.toStdString();
    for (const QString &row : map.lineRows.mid(0, map.lineRows.size() - 1))
        EXPECT_FALSE(row.contains(QLatin1Char('(')) || row.contains(QLatin1Char(')')));
}

class MapOfFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        mapPath = generateMap(fixturePath(), m_dir.filePath(QStringLiteral("fixture.map")),
                              {QStringLiteral("--source-root"), QStringLiteral(QGT_SOURCE_ROOT)});
        map = parseMap(mapPath);
        codeStart = codeStartOfFile(fixturePath());
    }

    const ParsedMap::Public *publicNamed(const QString &name) const
    {
        for (const ParsedMap::Public &symbol : map.publics) {
            if (symbol.name == name)
                return &symbol;
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    QString mapPath;
    ParsedMap map;
    quint64 codeStart = 0;
};

TEST_F(MapOfFixture, HasSortedPublicsAndLineBlocksInTheLinkersShape)
{
    expectWellFormed(map);
    EXPECT_TRUE(
        map.headings.contains(QStringLiteral("Line numbers for MapFixture(tools/mapgen/MapFixture.cpp) segment .text")))
        << map.headings.join(QLatin1Char('\n')).toStdString();
}

// A compiler given relative paths (as ccache's base_dir rewrites them) writes
// relative names into the line table; the map names the files from the
// source root all the same.
TEST(MapOfRelativelyCompiledModule, NamesItsFilesFromTheSourceRoot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("src/unit")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("build/dev")));
    QFile source(root.filePath(QStringLiteral("src/unit/uSmall.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("int qgt_small(int x)\n{\n    return x * 3 + 1;\n}\n");
    source.close();
    QProcess compiler;
    compiler.setWorkingDirectory(root.filePath(QStringLiteral("build/dev")));
    compiler.start(QStringLiteral("c++"),
                   {QStringLiteral("-g"), QStringLiteral("-O0"), QStringLiteral("-shared"), QStringLiteral("-fPIC"),
                    QStringLiteral("../../src/unit/uSmall.cpp"), QStringLiteral("-o"), QStringLiteral("small.so")});
    ASSERT_TRUE(compiler.waitForFinished(60000));
    ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();

    const QString module = root.filePath(QStringLiteral("build/dev/small.so"));
    const ParsedMap map = parseMap(generateMap(module, root.filePath(QStringLiteral("small.map")),
                                               {QStringLiteral("--source-root"), root.path()}));
    EXPECT_TRUE(map.headings.contains(QStringLiteral("Line numbers for uSmall(src/unit/uSmall.cpp) segment .text")))
        << map.headings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MapOfFixture, ListsDemangledFunctionsIncludingFileLocalOnes)
{
    for (const char *name : {"qgt::mapfixture::alpha(int)", "qgt::mapfixture::gamma(bool)",
                             "qgt::mapfixture::delta(int, int)", "qgt_mapfixture_entry"})
        EXPECT_NE(publicNamed(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(MapOfFixture, FunctionAddressesAgreeWithAddr2Line)
{
    const struct {
        const char *function;
        const char *marker;
    } cases[] = {
        {"qgt::mapfixture::alpha(int)", "alpha"},
        {"qgt::mapfixture::beta(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)",
         "beta"},
        {"qgt::mapfixture::gamma(bool)", "gamma"},
        {"qgt::mapfixture::delta(int, int)", "delta"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function);
        const ParsedMap::Public *symbol = publicNamed(QString::fromLatin1(c.function));
        ASSERT_NE(symbol, nullptr);
        const Addr2Line reference = addr2line(fixturePath(), codeStart + symbol->offset);
        EXPECT_EQ(reference.function, symbol->name);
        const ParsedMap::Line *line = lineAt(map, symbol->offset);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->line, reference.line);
        EXPECT_TRUE(reference.file.endsWith(line->file)) << reference.file.toStdString();
        const int marker = markerLine(QString::fromLatin1(c.marker));
        EXPECT_TRUE(line->line == marker || line->line == marker + 1) << line->line << " vs marker " << marker;
    }
}

TEST_F(MapOfFixture, EveryLineEntryOfTheFixtureAgreesWithAddr2Line)
{
    int checked = 0;
    for (const ParsedMap::Line &line : map.lines) {
        if (line.file != QStringLiteral("tools/mapgen/MapFixture.cpp"))
            continue;
        const Addr2Line reference = addr2line(fixturePath(), codeStart + line.offset);
        EXPECT_EQ(reference.line, line.line) << "offset " << std::hex << line.offset;
        EXPECT_TRUE(reference.file.endsWith(line.file));
        ++checked;
    }
    EXPECT_GT(checked, 10);
    const int throwLine = markerLine(QStringLiteral("gamma-throw"));
    EXPECT_TRUE(
        std::any_of(map.lines.begin(), map.lines.end(), [&](const ParsedMap::Line &l) { return l.line == throwLine; }));
}

TEST(MapGeneratorProgram, WritesTheMapBesideTheModuleByDefault)
{
    QTemporaryDir dir;
    const QString module = dir.filePath(QStringLiteral("VssX3.so"));
    ASSERT_TRUE(QFile::copy(fixturePath(), module));
    QProcess process;
    process.start(generatorPath(), {module});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("VssX3.map"))));
    expectWellFormed(parseMap(dir.filePath(QStringLiteral("VssX3.map"))));
}

TEST(MapGeneratorProgram, FailsClearlyOnBadUsageAndOnFilesThatAreNotModules)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a module");
    file.close();
    const struct {
        QStringList arguments;
        int exitCode;
        const char *message;
    } cases[] = {
        {{}, 1, "usage"},
        {{text, QStringLiteral("--output")}, 1, "usage"},
        {{dir.filePath(QStringLiteral("missing.so"))}, 2, "Cannot open"},
        {{text}, 2, "is not an ELF file"},
    };
    for (const auto &c : cases) {
        QProcess process;
        process.start(generatorPath(), c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(process.readAllStandardError().contains(c.message));
    }
}

TEST(MapWriter, WritesSegmentsPublicsAndFourLineEntriesPerRow)
{
    ModuleMap map;
    map.segments = {{1, 0x1A2B4, ".text", "CODE"}, {2, 0x300, ".data", "DATA"}};
    map.publics = {{0x40, "first()"}, {0x1F0, "second(int)"}};
    map.lineBlocks = {{"uUnit", "addin/uUnit.cpp", {{12, 0x40}, {13, 0x4C}, {15, 0x61}, {16, 0x70}, {123456, 0x1F0}}}};
    const std::string expected = "\r\n"
                                 " Start         Length     Name                   Class\r\n"
                                 " 0001:00000000 0001A2B4H .text                   CODE\r\n"
                                 " 0002:00000000 00000300H .data                   DATA\r\n"
                                 "\r\n\r\n"
                                 "  Address         Publics by Value\r\n"
                                 "\r\n"
                                 " 0001:00000040       first()\r\n"
                                 " 0001:000001F0       second(int)\r\n"
                                 "\r\n"
                                 "Line numbers for uUnit(addin/uUnit.cpp) segment .text\r\n"
                                 "\r\n"
                                 "    12 0001:00000040    13 0001:0000004C    15 0001:00000061    16 0001:00000070\r\n"
                                 "123456 0001:000001F0\r\n";
    EXPECT_EQ(qgt::mapgen::formatMap(map), expected);
}

TEST(MapWriter, DefaultMapPathReplacesTheExtension)
{
    EXPECT_EQ(qgt::mapgen::defaultMapPath("/opt/q/VssD3.so"), "/opt/q/VssD3.map");
    EXPECT_EQ(qgt::mapgen::defaultMapPath("/opt/q/diagnostics_tests"), "/opt/q/diagnostics_tests.map");
}

TEST(ElfReader, CutsOverlongNamesSoTheyStillEndOnTheirLine)
{
    qgt::mapgen::ReadOptions options;
    options.maxNameLength = 20;
    const ModuleMap map = qgt::mapgen::readModule(fixturePath().toStdString(), options);
    ASSERT_FALSE(map.publics.empty());
    bool cut = false;
    for (const auto &symbol : map.publics) {
        EXPECT_LE(symbol.name.size(), 20u);
        cut = cut || symbol.name.ends_with("...");
    }
    EXPECT_TRUE(cut);
}

class MapOfAddinLibrary : public ::testing::TestWithParam<const char *> {};

TEST_P(MapOfAddinLibrary, IsInstalledBesideTheLibraryAndAgreesWithAddr2Line)
{
#ifdef NDEBUG
    // In optimised code addr2line names the innermost inlined function and
    // line at an address, which is not what a map lists; the map of the
    // optimised libraries is checked by the diagnostics tests instead.
    GTEST_SKIP() << "addr2line's view of optimised code differs from a map's; checked in the debug build";
#endif
    const QString module =
        qgt::test::binDir() + QLatin1Char('/') + QString::fromLatin1(GetParam()) + QStringLiteral(".so");
    const QString mapFile =
        qgt::test::binDir() + QLatin1Char('/') + QString::fromLatin1(GetParam()) + QStringLiteral(".map");
    ASSERT_TRUE(QFile::exists(mapFile)) << "the build writes the map next to the library";
    const ParsedMap map = parseMap(mapFile);
    expectWellFormed(map);
    const quint64 codeStart = codeStartOfFile(module);
    // A spread of functions of the add-in's own sources.
    QList<ParsedMap::Public> samples;
    for (const ParsedMap::Public &symbol : map.publics) {
        const ParsedMap::Line *line = lineAt(map, symbol.offset);
        if (line != nullptr && line->offset == symbol.offset && line->file.startsWith(QStringLiteral("addin/")))
            samples << symbol;
    }
    ASSERT_GE(samples.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const ParsedMap::Public &symbol = samples[i * (samples.size() - 1) / 4];
        SCOPED_TRACE(symbol.name.toStdString());
        const Addr2Line reference = addr2line(module, codeStart + symbol.offset);
        const ParsedMap::Line *line = lineAt(map, symbol.offset);
        EXPECT_EQ(reference.line, line->line);
        EXPECT_TRUE(reference.file.endsWith(line->file)) << reference.file.toStdString();
        EXPECT_EQ(reference.function, symbol.name);
    }
}

INSTANTIATE_TEST_SUITE_P(BothVariants, MapOfAddinLibrary, ::testing::Values("VssD3", "VssB3"));

} // namespace
