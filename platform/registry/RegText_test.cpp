// The hive text format on its own: escapes, accepted variants of hand-written
// files, and where errors are reported.
#include "RegText.h"

#include "HiveStore.h"

#include <gtest/gtest.h>

using namespace qgt::reg;
using namespace qgt::reg::detail;

namespace {

QString everyAsciiCharacter()
{
    QString text;
    for (char16_t c = 0; c < 0x80; ++c)
        text += QChar(c);
    return text;
}

TEST(RegText, NamesAndStringsWithEveryAsciiCharacterComeBackUnchanged)
{
    HiveKey root;
    HiveValue value;
    value.name = everyAsciiCharacter();
    value.type = ValueType::String;
    value.text = everyAsciiCharacter() + everyAsciiCharacter();
    root.ensurePath({"Software"}).setValue(value);

    const QByteArray text = HiveStore::serialiseHive(root, Hive::CurrentUser);
    // header, blank, root, blank, key, its one value line, blank
    EXPECT_EQ(text.count('\n'), 7) << "every value stays on one line:\n" << text.toStdString();
    const auto back = HiveStore::parseHive(text, "test.reg", Hive::CurrentUser);
    const HiveKey *key = back->findPath({"Software"});
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values().size(), 1u);
    EXPECT_EQ(key->values()[0].name, value.name);
    EXPECT_EQ(key->values()[0].text, value.text);
}

TEST(RegText, QuotedTextsUseTheDocumentedEscapes)
{
    EXPECT_EQ(quoteRegString("a\\b\"c\nd\re\tf\x01g\x7f"), "\"a\\\\b\\\"c\\nd\\re\\tf\\x01g\\x7f\"");
    EXPECT_EQ(quoteRegString(QString::fromUtf16(u"ümlaut")), QString::fromUtf16(u"\"ümlaut\""));
}

TEST(RegText, ParsesTheVariantsWindowsAndEditorsWrite)
{
    const QByteArray text = "Windows Registry Editor Version 5.00\r\n"
                            "\r\n"
                            "; a comment\r\n"
                            "[HKEY_CURRENT_USER\\Software\\A]\r\n"
                            "\"Path\"=\"C:\\\\Program Files\\\\Quill\"\r\n"
                            "\"Upper\"=DWORD:0000FFFF\r\n"
                            "\"Short\"=dword:1\r\n"
                            "\"Long\"=hex:00,01,02,\\\r\n"
                            "  03,04\r\n"
                            "\"Empty\"=hex:\r\n"
                            "\"Escaped\"=\"\\x41\\t\"\r\n"
                            "@=\"\"\r\n";
    const std::vector<RegSection> sections = parseRegText(text, "win.reg");
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].path, "HKEY_CURRENT_USER\\Software\\A");
    EXPECT_EQ(sections[0].line, 4);
    const std::vector<RegEntry> &entries = sections[0].entries;
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].value.text, "C:\\Program Files\\Quill");
    EXPECT_EQ(entries[1].value.number, 0xffff);
    EXPECT_EQ(entries[2].value.number, 1);
    EXPECT_EQ(entries[3].value.bytes, QByteArray("\x00\x01\x02\x03\x04", 5));
    EXPECT_EQ(entries[4].value.type, ValueType::Binary);
    EXPECT_TRUE(entries[4].value.bytes.isEmpty());
    EXPECT_EQ(entries[5].value.text, "A\t");
    EXPECT_EQ(entries[6].value.name, "");
    EXPECT_EQ(entries[6].value.type, ValueType::String);
    EXPECT_EQ(entries[6].line, 12);
}

TEST(RegText, DeletionsAreReadForImports)
{
    const std::vector<RegSection> sections =
        parseRegText("REGEDIT4\n[-HKLM\\Software\\Gone]\n[HKCU\\Software]\n\"old\"=-\n", "import.reg");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_TRUE(sections[0].remove);
    EXPECT_EQ(sections[0].path, "HKLM\\Software\\Gone");
    ASSERT_EQ(sections[1].entries.size(), 1u);
    EXPECT_TRUE(sections[1].entries[0].remove);
    EXPECT_EQ(sections[1].entries[0].value.name, "old");
}

TEST(RegText, AnErrorInAContinuedHexListNamesTheLineWithTheBadByte)
{
    try {
        parseRegText("REGEDIT4\n[HKCU\\A]\n\"b\"=hex:01,\\\n  02,\\\n  xx\n", "cont.reg");
        ADD_FAILURE() << "a bad byte was accepted";
    } catch (const RegistryError &error) {
        EXPECT_TRUE(error.message().startsWith("cont.reg, line 5: ")) << error.message().toStdString();
    }
}

TEST(RegText, AHiveFileWithoutSectionsOrOnlyCommentsIsEmpty)
{
    for (const char *text : {"", "\n\n", "; nothing yet\n", "REGEDIT4\n"}) {
        const auto root = HiveStore::parseHive(text, "empty.reg", Hive::LocalMachine);
        EXPECT_TRUE(root->children().empty()) << text;
        EXPECT_TRUE(root->values().empty()) << text;
    }
}

TEST(RegText, LaterLinesForTheSameValueOrKeyWin)
{
    const auto root = HiveStore::parseHive("REGEDIT4\n[HKCU\\A]\n\"v\"=\"1\"\n[hkey_current_user\\a]\n\"V\"=\"2\"\n",
                                           "dup.reg", Hive::CurrentUser);
    ASSERT_EQ(root->children().size(), 1u);
    const HiveKey &key = *root->children()[0];
    EXPECT_EQ(key.name(), "A");
    ASSERT_EQ(key.values().size(), 1u);
    EXPECT_EQ(key.values()[0].name, "v");
    EXPECT_EQ(key.values()[0].text, "2");
}

} // namespace
