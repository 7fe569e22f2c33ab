// The `reg` tool: its commands run in-process through runReg, and the built
// program as scripts and users call it.
#include "RegCommand.h"

#include "registry/Registry.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qgt::reg;

namespace {

// Exit code and the full text each stream received, for exact comparison.
struct Result {
    int exitCode;
    QString out;
    QString err;
};

// Runs the tool in-process, capturing both streams into strings.
Result reg(const QStringList &arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int exitCode = tool::runReg(arguments, outStream, errStream);
    // QTextStream buffers; without flushing, the strings may miss the last output.
    outStream.flush();
    errStream.flush();
    return {exitCode, out, err};
}

// Compared in full, including the "ERROR: " prefix and the trailing newline.
const QString notFound = "ERROR: The system was unable to find the specified registry key or value.\n";
const QString success = "The operation completed successfully.\n";

// Each test gets its own tempRegistry; path() builds names inside its folder, where the tests look
// for user.reg.
class RegCommandTest : public ::testing::Test {
protected:
    qgt::test::TempRegistry tempRegistry;
    QString path(const char *name) const { return QDir(tempRegistry.path()).filePath(QLatin1StringView(name)); }
};

// A value written through Registry shows up in query: the integer 1 as REG_DWORD 0x1, four-space
// separators, and blank lines around the key block.
TEST_F(RegCommandTest, QueryShowsAValueWrittenThroughTheRegistryInTheWindowsShape)
{
    Registry settings;
    ASSERT_TRUE(settings.openKey("Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options", true));
    settings.writeInteger("UseReadOnly", 1);

    const Result result =
        reg({"query", "HKCU\\Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options", "/v", "UseReadOnly"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "\nHKEY_CURRENT_USER\\Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options\n"
                          "    UseReadOnly    REG_DWORD    0x1\n\n");
    EXPECT_EQ(result.err, "");
}

// The built program runs in another process and must read what this process wrote, which it can
// only get from the hive file; the 120000 ms limit allows for slow starts.
TEST_F(RegCommandTest, TheBuiltProgramAnswersTheSameQueryFromAnotherProcess)
{
    Registry settings;
    ASSERT_TRUE(settings.openKey("Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options", true));
    settings.writeInteger("UseReadOnly", 1);
    settings.writeString("Editor", "xdg-open");

    QProcess process;
    process.start(qgt::test::programPath("reg"),
                  {"query", "HKCU\\Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options", "/v", "UseReadOnly"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              "\nHKEY_CURRENT_USER\\Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options\n"
              "    UseReadOnly    REG_DWORD    0x1\n\n");

    process.start(qgt::test::programPath("reg"),
                  {"query", "HKCU\\Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options", "/v", "Missing"});
    ASSERT_TRUE(process.waitForFinished(120000));
    // A missing value fails with exit code 1 and the not-found text on stderr.
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), notFound);
}

// Query lists values in write order with the unnamed one as (Default) and binary data as
// upper-case hex (0AFF), then direct sub-keys by name; the key line echoes the typed spelling
// while children keep their stored spelling.
TEST_F(RegCommandTest, QueryListsValuesThenSubKeysAndWithSGoesThroughTheTree)
{
    Registry r;
    ASSERT_TRUE(r.openKey("Software\\Q", true));
    r.writeString("", "default");
    r.writeString("Name", "text");
    r.writeBinary("Bytes", QByteArray("\x0a\xff", 2));
    ASSERT_TRUE(r.openKey("Software\\Q\\Sub", true));
    r.writeInteger("Count", 255);
    ASSERT_TRUE(r.createKey("Software\\Q\\Sub\\Deeper"));

    Result result = reg({"QUERY", "hkcu\\software\\q"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "\nHKEY_CURRENT_USER\\software\\q\n"
                          "    (Default)    REG_SZ    default\n"
                          "    Name    REG_SZ    text\n"
                          "    Bytes    REG_BINARY    0AFF\n"
                          "\n"
                          "HKEY_CURRENT_USER\\software\\q\\Sub\n");

    // With /s every key below is printed with its own values; Deeper has none, so only its name
    // and a blank line appear.
    result = reg({"query", "HKEY_CURRENT_USER\\Software\\Q", "/s"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "\nHKEY_CURRENT_USER\\Software\\Q\n"
                          "    (Default)    REG_SZ    default\n"
                          "    Name    REG_SZ    text\n"
                          "    Bytes    REG_BINARY    0AFF\n"
                          "\n"
                          "HKEY_CURRENT_USER\\Software\\Q\\Sub\n"
                          "    Count    REG_DWORD    0xff\n"
                          "\n"
                          "HKEY_CURRENT_USER\\Software\\Q\\Sub\\Deeper\n"
                          "\n");

    // /v with /s matches "count" against "Count" regardless of case, prints only keys that match,
    // and ends with the match count; 255 shows as 0xff.
    result = reg({"query", "HKCU\\Software", "/v", "count", "/s"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "\nHKEY_CURRENT_USER\\Software\\Q\\Sub\n"
                          "    Count    REG_DWORD    0xff\n\n"
                          "End of search: 1 match(es) found.\n");

    result = reg({"query", "HKCU\\Software\\Q", "/ve"});
    EXPECT_EQ(result.out, "\nHKEY_CURRENT_USER\\Software\\Q\n    (Default)    REG_SZ    default\n\n");
}

// Each form of not finding something fails the same way: a missing key, a missing named value, no
// unnamed value for /ve, and a /s search with no match.
TEST_F(RegCommandTest, QueryOfAMissingKeyOrValueFailsWithTheWindowsMessage)
{
    ASSERT_EQ(reg({"add", "HKCU\\Software\\There"}).exitCode, 0);
    const QStringList queries[] = {
        {"query", "HKCU\\Software\\Missing"},
        {"query", "HKCU\\Software\\There", "/v", "Missing"},
        {"query", "HKCU\\Software\\There", "/ve"},
        {"query", "HKCU\\Software", "/v", "Missing", "/s"},
    };
    for (const QStringList &query : queries) {
        const Result result = reg(query);
        EXPECT_EQ(result.exitCode, 1) << query.join(' ').toStdString();
        EXPECT_EQ(result.err, notFound) << query.join(' ').toStdString();
    }
}

TEST_F(RegCommandTest, AddStoresEachTypeFromItsTextForm)
{
    // Expected type and the one field that matters for it; the other fields stay unset.
    struct Case {
        QStringList arguments;
        ValueType type;
        QString text;
        qint32 number;
        QByteArray bytes;
    };
    // Worked cases: "0xFFFFFFFF" becomes -1 and "4294967294" becomes -2 (the same 32-bit
    // patterns), "-" is data because a lone "-" is not an option, and REG_DWORD without /d stores
    // 0.
    const Case cases[] = {
        {{"/v", "Text", "/d", "hello world"}, ValueType::String, "hello world", 0, {}},
        {{"/v", "Typed", "/t", "reg_sz", "/d", "-"}, ValueType::String, "-", 0, {}},
        {{"/v", "NoData"}, ValueType::String, "", 0, {}},
        {{"/v", "Decimal", "/t", "REG_DWORD", "/d", "42"}, ValueType::Integer, {}, 42, {}},
        {{"/v", "Hex", "/t", "REG_DWORD", "/d", "0xFFFFFFFF"}, ValueType::Integer, {}, -1, {}},
        {{"/v", "Large", "/t", "REG_DWORD", "/d", "4294967294"}, ValueType::Integer, {}, -2, {}},
        {{"/v", "Negative", "/t", "REG_DWORD", "/d", "-5"}, ValueType::Integer, {}, -5, {}},
        {{"/v", "ZeroDword", "/t", "REG_DWORD"}, ValueType::Integer, {}, 0, {}},
        {{"/v", "Bytes", "/t", "REG_BINARY", "/d", "00ff1A"}, ValueType::Binary, {}, 0, QByteArray("\x00\xff\x1a", 3)},
        {{"/ve", "/d", "unnamed"}, ValueType::String, "unnamed", 0, {}},
    };
    for (const Case &c : cases) {
        const Result result = reg(QStringList{"add", "HKLM\\Software\\Added"} + c.arguments);
        EXPECT_EQ(result.exitCode, 0) << c.arguments.join(' ').toStdString() << result.err.toStdString();
        EXPECT_EQ(result.out, success);
    }
    // All cases share one key in the machine hive, read back after every add has run.
    Registry r(Hive::LocalMachine);
    ASSERT_TRUE(r.openKey("Software\\Added", false));
    for (const Case &c : cases) {
        // The name is the argument after /v, or the unnamed value for /ve.
        const QString name = c.arguments[0] == "/ve" ? QString() : c.arguments[1];
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(r.dataType(name), c.type);
        if (c.type == ValueType::String)
            EXPECT_EQ(r.readString(name), c.text);
        else if (c.type == ValueType::Integer)
            EXPECT_EQ(r.readInteger(name), c.number);
        else
            EXPECT_EQ(r.readBinary(name), c.bytes);
    }
}

// The second add names "v" in lower case and changes the type; the third names "V" again with /f.
// Only one value remains, still spelled "V" and holding the last string.
TEST_F(RegCommandTest, AddOverwritesAnExistingValueWithoutAsking)
{
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Over", "/v", "V", "/d", "old"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Over", "/v", "v", "/t", "REG_DWORD", "/d", "7"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Over", "/v", "V", "/d", "new", "/f"}).exitCode, 0);
    Registry r;
    ASSERT_TRUE(r.openKey("Software\\Over", false));
    EXPECT_EQ(r.valueNames(), QStringList{"V"});
    EXPECT_EQ(r.readString("V"), "new");
}

// add with no value options creates the key and leaves it without values.
TEST_F(RegCommandTest, AddWithoutAValueOnlyCreatesTheKey)
{
    const Result result = reg({"add", "HKCU\\Software\\Only\\Key"});
    EXPECT_EQ(result.exitCode, 0);
    Registry r;
    ASSERT_TRUE(r.openKey("Software\\Only\\Key", false));
    EXPECT_TRUE(r.valueNames().isEmpty());
}

TEST_F(RegCommandTest, BadArgumentsFailWithAReasonAndChangeNothing)
{
    struct Case {
        QStringList arguments;
        const char *reason;
    };
    // Each case fails at argument parsing or value checks; "4294967296" is one past the REG_DWORD
    // maximum and "abc" is an odd number of hex digits.
    const Case cases[] = {
        {{"add", "HKCR\\Software\\X", "/v", "a"}, "Invalid key name"},
        {{"add", "HKCU\\Software\\X", "/v", "a", "/t", "REG_MULTI_SZ", "/d", "x"}, "Unsupported type"},
        {{"add", "HKCU\\Software\\X", "/v", "a", "/t", "REG_DWORD", "/d", "twelve"}, "Invalid REG_DWORD data"},
        {{"add", "HKCU\\Software\\X", "/v", "a", "/t", "REG_DWORD", "/d", "4294967296"}, "Invalid REG_DWORD data"},
        {{"add", "HKCU\\Software\\X", "/v", "a", "/t", "REG_BINARY", "/d", "abc"}, "Invalid REG_BINARY data"},
        {{"add", "HKCU\\Software\\X", "/v", "a", "/t", "REG_BINARY", "/d", "zz"}, "Invalid REG_BINARY data"},
        {{"add", "HKCU\\Software\\X", "/v", "a", "/ve"}, "Give only one of"},
        {{"add", "HKCU\\Software\\X", "/v"}, "needs a value"},
        {{"add", "HKCU\\Software\\X", "/q"}, "is not an option of REG ADD"},
        {{"add", "HKCU\\Software\\X", "/d", "1", "/d", "2"}, "is given twice"},
        {{"add"}, "takes 1 argument"},
        {{"frobnicate", "HKCU"}, "Unknown operation"},
        {{"delete", "HKCU"}, "A whole hive cannot be deleted"},
        {{"export", "HKCU\\Software\\X"}, "takes 2 argument"},
    };
    for (const Case &c : cases) {
        const Result result = reg(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("ERROR: ")) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1StringView(c.reason))) << result.err.toStdString();
        // Nothing goes to out on failure.
        EXPECT_EQ(result.out, "");
    }
    // No case wrote anything, so the user hive file never came into existence.
    EXPECT_FALSE(QFile::exists(path("user.reg")));
}

// Sets up a key with a sub-key, two named values and an unnamed one, then removes them step by
// step.
TEST_F(RegCommandTest, DeleteRemovesAKeyAValueTheUnnamedValueOrAllValues)
{
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Del\\Sub", "/v", "a", "/d", "1"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Del", "/v", "a", "/d", "1"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Del", "/v", "b", "/d", "2"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Del", "/ve", "/d", "3"}).exitCode, 0);
    Registry r;

    // "A" matches "a" regardless of case; the remaining order is b, then the unnamed value.
    EXPECT_EQ(reg({"delete", "HKCU\\Software\\Del", "/v", "A", "/f"}).out, success);
    ASSERT_TRUE(r.openKey("Software\\Del", false));
    EXPECT_EQ(r.valueNames(), (QStringList{"b", ""}));

    EXPECT_EQ(reg({"delete", "HKCU\\Software\\Del", "/ve"}).exitCode, 0);
    ASSERT_TRUE(r.openKey("Software\\Del", false));
    EXPECT_EQ(r.valueNames(), QStringList{"b"});

    // /va clears values but keeps sub-keys.
    EXPECT_EQ(reg({"delete", "HKCU\\Software\\Del", "/va"}).exitCode, 0);
    ASSERT_TRUE(r.openKey("Software\\Del", false));
    EXPECT_TRUE(r.valueNames().isEmpty());
    EXPECT_TRUE(r.keyExists("Software\\Del\\Sub"));

    EXPECT_EQ(reg({"delete", "HKCU\\Software\\Del\\Sub", "/v", "missing"}).err, notFound);
    EXPECT_EQ(reg({"delete", "HKCU\\Software\\Del"}).exitCode, 0);
    EXPECT_FALSE(r.keyExists("Software\\Del"));
    // Deleting a key that no longer exists fails even with /f.
    const Result again = reg({"delete", "HKCU\\Software\\Del", "/f"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, notFound);
}

// Export takes a key typed in mixed case and writes the stored spelling; line breaks and quotes in
// strings are escaped, -1 becomes dword:ffffffff, and binary becomes hex:01,02. The sibling Other
// is not part of the export.
TEST_F(RegCommandTest, ExportWritesTheKeyTreeWithItsStoredSpellingAndImportRestoresIt)
{
    Registry r;
    ASSERT_TRUE(r.openKey("Software\\Tessaline\\Export", true));
    r.writeString("", "top");
    r.writeString("Text", "line one\nline \"two\"");
    r.writeInteger("Number", -1);
    ASSERT_TRUE(r.openKey("Software\\Tessaline\\Export\\Child", true));
    r.writeBinary("Bytes", QByteArray("\x01\x02", 2));
    ASSERT_TRUE(r.createKey("Software\\Tessaline\\Other"));

    const QString exported = QDir(tempRegistry.path()).filePath("export.reg");
    const Result result = reg({"export", "hkcu\\SOFTWARE\\tessaline\\export", exported});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "REGEDIT4\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Tessaline\\Export]\n"
                              "@=\"top\"\n"
                              "\"Text\"=\"line one\\nline \\\"two\\\"\"\n"
                              "\"Number\"=dword:ffffffff\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Tessaline\\Export\\Child]\n"
                              "\"Bytes\"=hex:01,02\n"
                              "\n");

    // Import happens while a second TempRegistry is alive; the copy holds only the exported
    // subtree and lacks Other, which exists only in the first registry.
    qgt::test::TempRegistry elsewhere;
    ASSERT_EQ(reg({"import", exported}).exitCode, 0);
    Registry copy;
    ASSERT_TRUE(copy.openKey("Software\\Tessaline\\Export", false));
    EXPECT_EQ(copy.valueNames(), (QStringList{"", "Text", "Number"}));
    EXPECT_EQ(copy.readString("Text"), "line one\nline \"two\"");
    EXPECT_EQ(copy.readInteger("Number"), -1);
    EXPECT_EQ(copy.keyNames(), QStringList{"Child"});
    EXPECT_FALSE(copy.keyExists("Software\\Tessaline\\Other"));
}

// Without /y an existing file keeps its content and the error mentions /y; with /y the file is
// replaced by an export starting with REGEDIT4.
TEST_F(RegCommandTest, ExportDoesNotReplaceAFileUnlessAskedTo)
{
    ASSERT_EQ(reg({"add", "HKCU\\Software\\E", "/v", "a", "/d", "1"}).exitCode, 0);
    const QString target = path("existing.reg");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const Result refused = reg({"export", "HKCU\\Software\\E", target});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("/y")) << refused.err.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
    file.close();
    EXPECT_EQ(reg({"export", "HKCU\\Software\\E", target, "/y"}).exitCode, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("REGEDIT4"));
    // Exporting a missing key fails with the not-found text.
    EXPECT_EQ(reg({"export", "HKCU\\Software\\Missing", path("missing.reg")}).err, notFound);
}

// One import file with the newer header deletes a key ([-...]), deletes a value ("gone"=-), adds a
// value, and writes to the machine hive through an HKLM section.
TEST_F(RegCommandTest, ImportAppliesDeletionsAndBothHives)
{
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Imp\\Old", "/v", "x", "/d", "1"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Imp", "/v", "gone", "/d", "1"}).exitCode, 0);
    const QString source = path("changes.reg");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Windows Registry Editor Version 5.00\n\n"
               "[-HKEY_CURRENT_USER\\Software\\Imp\\Old]\n\n"
               "[HKEY_CURRENT_USER\\Software\\Imp]\n\"gone\"=-\n\"new\"=\"value\"\n\n"
               "[HKLM\\Software\\Machine]\n\"m\"=dword:00000002\n");
    file.close();
    const Result result = reg({"import", source});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    Registry r;
    EXPECT_FALSE(r.keyExists("Software\\Imp\\Old"));
    ASSERT_TRUE(r.openKey("Software\\Imp", false));
    EXPECT_EQ(r.valueNames(), QStringList{"new"});
    Registry m(Hive::LocalMachine);
    ASSERT_TRUE(m.openKey("Software\\Machine", false));
    EXPECT_EQ(m.readInteger("m"), 2);
}

TEST_F(RegCommandTest, ABadImportFileNamesFileAndLineAndChangesNothing)
{
    const QString source = path("bad.reg");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Fine]\n\"a\"=\"b\"\n\n[HKEY_USERS\\Other]\n");
    file.close();
    const Result result = reg({"import", source});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("ERROR: %1, line 6: ").arg(source))) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("user.reg")));

    // A missing import file fails with an error naming it.
    const Result missing = reg({"import", path("nothing.reg")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("nothing.reg"));
}

// "/?" alone prints the full usage with every operation and succeeds; "add /?" prints only ADD's
// usage; no arguments prints the usage but exits with 1.
TEST_F(RegCommandTest, UsageIsPrintedForQuestionMark)
{
    Result result = reg({"/?"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.startsWith("REG Operation [Parameter List]"));
    for (const char *operation : {"REG QUERY", "REG ADD", "REG DELETE", "REG EXPORT", "REG IMPORT"})
        EXPECT_TRUE(result.out.contains(QLatin1StringView(operation))) << operation;

    result = reg({"add", "/?"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.startsWith("REG ADD KeyName"));

    result = reg({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.startsWith("REG Operation"));
}

} // namespace
