/*
 * Tests IniFile against real files in a temporary folder: each test either prepares the file with
 * writeAll and reads it through IniFile, or writes through IniFile and checks the saved bytes with
 * readAll. Together they cover lookups in any letter case, file order kept on write and on
 * replace, erasing sections and keys, a missing or unwritable file, a change made through a second
 * IniFile on the same path, and a file of many sections in which one section appears twice.
 */
#include "vcl/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qgt::vcl::IniFile;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros compile only in functions that
    // return void; after a failed open, the empty result still makes the caller's comparison fail.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failed ASSERT here returns only from writeAll; the test records the failure and keeps
    // running with no file written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(IniFiles, SectionsAndKeysAreFoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vss.qgt"));
    // The file spells names in mixed case, so lookups in other cases must still find "$/Demo",
    // while sections() and sectionKeys() give the names as the file spells them.
    writeAll(path, "[Project1.dpr]\nSCPATH=$/Demo\nSCDB=/db/srcsafe.ini\n\n[Default]\nSCPATH=$/Other\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("PROJECT1.DPR"), QStringLiteral("scpath"), QString()),
              QStringLiteral("$/Demo"));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Project1.dpr"), QStringLiteral("Default")}));
    EXPECT_EQ(ini.sectionKeys(QStringLiteral("project1.dpr")),
              (QStringList{QStringLiteral("SCPATH"), QStringLiteral("SCDB")}));
    EXPECT_EQ(ini.sectionValues(QStringLiteral("Default")), QStringList{QStringLiteral("SCPATH=$/Other")});
    EXPECT_EQ(ini.readString(QStringLiteral("Missing"), QStringLiteral("SCPATH"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
}

TEST(IniFiles, WritesKeepTheFileOrderAndReplaceInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    IniFile ini(path);
    // Writing "B" before "A" fixes the section order. The later write to "b"/"K1" replaces the
    // value in place and keeps the first spellings "B" and "k1", as the expected bytes show.
    ini.writeString(QStringLiteral("B"), QStringLiteral("k1"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("k2"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("b"), QStringLiteral("K1"), QStringLiteral("one"));
    ini.writeInteger(QStringLiteral("A"), QStringLiteral("n"), 42);
    // The expected bytes show a blank line between sections and none after the last one.
    EXPECT_EQ(readAll(path), QByteArray("[B]\nk1=one\n\n[A]\nk2=2\nn=42\n"));
    // A fresh IniFile reads only the file, so this checks what was saved, not what the writer
    // holds in memory.
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("a"), QStringLiteral("N"), 0), 42);
    // A missing key in an existing section gives back the default, 7.
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("a"), QStringLiteral("k2x"), 7), 7);
}

TEST(IniFiles, ErasingSectionsAndKeysTouchesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeAll(path, "[One]\na=1\nb=2\n[Two]\nc=3\n");
    IniFile ini(path);
    ini.deleteKey(QStringLiteral("ONE"), QStringLiteral("A"));
    // Both targets are found despite the different case; "One" still holds b=2.
    ini.eraseSection(QStringLiteral("two"));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("One")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Two")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("One"), QStringLiteral("a")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("One"), QStringLiteral("b")));
}

TEST(IniFiles, AMissingFileReadsEmptyAndAnUnwritableOneReportsTheFile)
{
    QTemporaryDir dir;
    IniFile missing(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_TRUE(missing.sections().isEmpty());
    // Constructing with a path in a missing folder does not throw; only the write, which must
    // save, does.
    IniFile unwritable(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    try {
        unwritable.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        FAIL() << "write into a missing folder succeeded";
    } catch (const std::runtime_error &e) {
        // The message must name the file, checked here by its name "x.ini".
        EXPECT_NE(std::string(e.what()).find("x.ini"), std::string::npos) << e.what();
    }
}

TEST(IniFiles, AChangeByAnotherWriterIsSeenAtTheNextRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    IniFile first(path);
    IniFile second(path);
    first.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1"));
    // second loads the file as it writes, so it sees first's "k" and saves both keys; first's next
    // read sees "other" after "k".
    second.writeString(QStringLiteral("S"), QStringLiteral("other"), QStringLiteral("2"));
    EXPECT_EQ(first.sectionKeys(QStringLiteral("S")), (QStringList{QStringLiteral("k"), QStringLiteral("other")}));
}

// Found by fuzzing: every "[...]" line searched all earlier sections, so a
// 64 KB file of distinct sections took minutes to read under the sanitizers.
TEST(IniFiles, AFileOfManySectionsReadsAndRepeatedSectionsMergeInFileOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.ini"));
    QByteArray text;
    // 5000 distinct sections, s0 to s4999, each holding k=i; then "[S7]" repeats s7 in another
    // case.
    for (int i = 0; i < 5000; ++i)
        text += "[s" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    text += "[S7]\nmore=x\nk=ignored\n";
    writeAll(path, text);
    IniFile ini(path);
    const QStringList sections = ini.sections();
    ASSERT_EQ(sections.size(), 5000);
    EXPECT_EQ(sections.constFirst(), QStringLiteral("s0"));
    EXPECT_EQ(sections.constLast(), QStringLiteral("s4999"));
    EXPECT_EQ(ini.readString(QStringLiteral("S4999"), QStringLiteral("K"), QString()), QStringLiteral("4999"));
    // The repeated section's lines join the first s7 in file order, including a second "k".
    EXPECT_EQ(ini.sectionValues(QStringLiteral("s7")),
              (QStringList{QStringLiteral("k=7"), QStringLiteral("more=x"), QStringLiteral("k=ignored")}));
    // With two "k" keys in s7, readString gives the first one's value, "7".
    EXPECT_EQ(ini.readString(QStringLiteral("s7"), QStringLiteral("k"), QString()), QStringLiteral("7"));
}
