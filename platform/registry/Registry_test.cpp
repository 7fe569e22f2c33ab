// The accessor's behaviour within one process: keys, typed values, names,
// order, the unnamed value and the hive files they end up in.
#include "registry/Registry.h"

#include "HiveStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace qgt::reg;

namespace {

// Each test gets a fresh TempRegistry whose folder registryDirectory() returns, so the hive files
// are written where only that test reads them.
class RegistryTest : public ::testing::Test {
protected:
    qgt::test::TempRegistry tempRegistry;

    // Builds the path of a hive file such as "user.reg" in the temporary folder, whether or not
    // the file exists yet.
    QString hiveFile(const char *name) const { return QDir(tempRegistry.path()).filePath(QLatin1StringView(name)); }

    QByteArray fileBytes(const char *name) const
    {
        QFile file(hiveFile(name));
        // A missing or unreadable file reads as empty, so content checks fail instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The tree as a fresh process would read it from the file.
    std::unique_ptr<detail::HiveKey> reparsed(const char *name, Hive hive) const
    {
        // Parsing the bytes on disk bypasses the accessor's cache, so the tests see what was
        // persisted rather than in-memory state.
        return detail::HiveStore::parseHive(fileBytes(name), hiveFile(name), hive);
    }
};

TEST_F(RegistryTest, OpenKeyWithoutCreatingFailsForAMissingKeyAndKeepsThePreviousKeyOpen)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\First", true));
    // Opening without create returns false for a missing key, and the key opened earlier stays
    // current.
    EXPECT_FALSE(reg.openKey("Software\\Missing", false));
    EXPECT_TRUE(reg.hasCurrentKey());
    EXPECT_EQ(reg.currentPath(), "Software\\First");
    EXPECT_FALSE(reg.keyExists("Software\\Missing"));
}

TEST_F(RegistryTest, OpenKeyWithCreatingMakesTheKeyAndItsParents)
{
    Registry reg;
    // Leading and trailing backslashes are dropped, so the path stored is
    // "Software\\Tessaline\\Quillgate".
    ASSERT_TRUE(reg.openKey("\\Software\\Tessaline\\Quillgate\\", true));
    EXPECT_EQ(reg.currentPath(), "Software\\Tessaline\\Quillgate");
    EXPECT_TRUE(reg.keyExists("Software"));
    EXPECT_TRUE(reg.keyExists("Software\\Tessaline"));
    // The reparse shows that creating keys alone, with no value written, already reaches the file.
    const auto root = reparsed("user.reg", Hive::CurrentUser);
    EXPECT_NE(root->findPath({"Software", "Tessaline", "Quillgate"}), nullptr);
}

TEST_F(RegistryTest, ReadOnlyOpenOfAMissingKeyWritesNothing)
{
    Registry reg;
    // A read-only open of a missing key returns false and does not even create user.reg.
    EXPECT_FALSE(reg.openKeyReadOnly("Software\\Nothing"));
    EXPECT_FALSE(QFile::exists(hiveFile("user.reg")));
}

TEST_F(RegistryTest, ValuesOfEachTypeSurviveTheTripThroughTheFile)
{
    struct Case {
        const char *name;
        QString text;
    };
    // Covers empty text, quotes and backslashes, line breaks, control characters, characters
    // beyond the basic plane and text that looks like hive syntax. Each must come back unchanged
    // from both the file and the accessor.
    const Case strings[] = {
        {"Empty", QString()},
        {"Plain", "Courier New"},
        {"Quotes and back-slashes", "say \"hi\" to C:\\Program Files\\"},
        {"Two lines", "first line\nsecond line\r\nthird"},
        {"Control characters", QString::fromUtf16(u"tab\there\x01\x1f\x7f end")},
        {"Unicode", QString::fromUtf16(u"Grüße, 東京, \U0001F600")},
        {"Looks like syntax", "[HKEY_CURRENT_USER\\X]\n\"a\"=dword:1"},
    };
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Types", true));
    for (const Case &c : strings)
        reg.writeString(c.name, c.text);
    reg.writeInteger("Zero", 0);
    reg.writeInteger("Negative", -2);
    // 2147483647 is the largest signed 32-bit value.
    reg.writeInteger("Largest", 2147483647);
    reg.writeBinary("Bytes", QByteArray("\x00\xff\x10", 3));
    reg.writeBinary("No bytes", QByteArray());

    const auto root = reparsed("user.reg", Hive::CurrentUser);
    const detail::HiveKey *key = root->findPath({"Software", "Types"});
    ASSERT_NE(key, nullptr);
    for (const Case &c : strings) {
        SCOPED_TRACE(c.name);
        const detail::HiveValue *value = key->value(c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, ValueType::String);
        EXPECT_EQ(value->text, c.text);
        // Reads through the accessor, while the checks above read the reparsed file.
        EXPECT_EQ(reg.readString(c.name), c.text);
    }
    EXPECT_EQ(key->value("Zero")->number, 0);
    EXPECT_EQ(key->value("Negative")->number, -2);
    EXPECT_EQ(key->value("Largest")->number, 2147483647);
    EXPECT_EQ(key->value("Bytes")->bytes, QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(key->value("No bytes")->type, ValueType::Binary);
    EXPECT_EQ(reg.readInteger("Negative"), -2);
    EXPECT_EQ(reg.readBinary("Bytes"), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(reg.dataType("Zero"), ValueType::Integer);
    EXPECT_EQ(reg.dataType("Bytes"), ValueType::Binary);
    EXPECT_EQ(reg.dataType("Plain"), ValueType::String);
    // A missing value has the type None rather than throwing.
    EXPECT_EQ(reg.dataType("Missing"), ValueType::None);
}

TEST_F(RegistryTest, EveryValueIsWrittenOnOneLineInTheDocumentedForm)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Form", true));
    reg.writeString("", "default");
    reg.writeString("Text", "a \"b\" \\c\nd");
    reg.writeInteger("Count", 42);
    reg.writeBinary("Data", QByteArray("\x01\xff", 2));
    EXPECT_EQ(fileBytes("user.reg"), "REGEDIT4\n\n"
                                     "[HKEY_CURRENT_USER]\n\n"
                                     "[HKEY_CURRENT_USER\\Software]\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Form]\n"
                                     "@=\"default\"\n"
                                     "\"Text\"=\"a \\\"b\\\" \\\\c\\nd\"\n"
                                     "\"Count\"=dword:0000002a\n"
                                     "\"Data\"=hex:01,ff\n\n");
}

TEST_F(RegistryTest, ReadingAValueStoredWithAnotherTypeFails)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Types", true));
    reg.writeString("Text", "12");
    reg.writeInteger("Number", 12);
    reg.writeBinary("Bytes", "12");
    EXPECT_THROW(reg.readInteger("Text"), RegistryError);
    EXPECT_THROW(reg.readBinary("Text"), RegistryError);
    EXPECT_THROW(reg.readString("Number"), RegistryError);
    EXPECT_THROW(reg.readString("Bytes"), RegistryError);
    try {
        reg.readString("Number");
    } catch (const RegistryError &error) {
        EXPECT_EQ(error.message(), "Invalid data type for 'Number'");
    }
}

TEST_F(RegistryTest, MissingValuesReadEmptyExceptIntegersWhichFail)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Empty", true));
    EXPECT_FALSE(reg.valueExists("Nothing"));
    // A missing string or binary value reads as empty; there is no empty integer, so reading one
    // throws.
    EXPECT_EQ(reg.readString("Nothing"), QString());
    EXPECT_EQ(reg.readBinary("Nothing"), QByteArray());
    EXPECT_THROW(reg.readInteger("Nothing"), RegistryError);
}

TEST_F(RegistryTest, ReadsAndWritesWithoutAnOpenKeyFailButQuestionsAnswerNo)
{
    Registry reg;
    // Without an open key, reads and writes throw, while the yes/no questions and listings answer
    // false or empty and create no file.
    EXPECT_THROW(reg.readString("A"), RegistryError);
    EXPECT_THROW(reg.readInteger("A"), RegistryError);
    EXPECT_THROW(reg.writeString("A", "x"), RegistryError);
    EXPECT_THROW(reg.writeInteger("A", 1), RegistryError);
    EXPECT_FALSE(reg.valueExists("A"));
    EXPECT_FALSE(reg.deleteValue("A"));
    EXPECT_TRUE(reg.valueNames().isEmpty());
    EXPECT_FALSE(QFile::exists(hiveFile("user.reg")));
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheFirstSpelling)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\MixedCase", true));
    reg.writeString("FontName", "Courier");
    // A name differing only in case replaces the value, but the first spelling "FontName" stays.
    reg.writeString("FONTNAME", "Arial");
    EXPECT_EQ(reg.readString("fontname"), "Arial");
    EXPECT_EQ(reg.valueNames(), QStringList{"FontName"});

    // Opening with a different case reuses the existing key, which keeps the spelling "MixedCase".
    ASSERT_TRUE(reg.openKey("SOFTWARE\\mixedcase\\Child", true));
    ASSERT_TRUE(reg.openKey("software", false));
    EXPECT_EQ(reg.keyNames(), QStringList{"MixedCase"});
    ASSERT_TRUE(reg.openKey("software\\MIXEDCASE", false));
    EXPECT_EQ(reg.keyNames(), QStringList{"Child"});

    const auto root = reparsed("user.reg", Hive::CurrentUser);
    const detail::HiveKey *key = root->findPath({"Software", "MixedCase"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name(), "MixedCase");
    EXPECT_EQ(key->values().at(0).name, "FontName");
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrderAlsoAfterDeletionsAndRereading)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Order", true));
    // The empty name, which is the unnamed value, sits in the middle: listing follows creation
    // order, not the alphabet.
    const QStringList names = {"zeta", "Alpha", "mid", "", "beta"};
    for (const QString &name : names)
        reg.writeString(name, name);
    for (const char *key : {"Zulu", "alpha", "Mike"})
        ASSERT_TRUE(reg.createKey(QStringLiteral("Software\\Order\\") + QLatin1StringView(key)));
    reg.writeString("Alpha", "rewritten"); // keeps its place
    EXPECT_EQ(reg.valueNames(), names);
    EXPECT_EQ(reg.keyNames(), (QStringList{"Zulu", "alpha", "Mike"}));

    // Deletion matches names regardless of case, so "MID" removes "mid".
    EXPECT_TRUE(reg.deleteValue("MID"));
    ASSERT_TRUE(reg.deleteKey("Software\\Order\\zulu"));
    reg.writeString("new", "x");
    // A re-created key goes to the end of the list: alpha, Mike, Zulu.
    ASSERT_TRUE(reg.createKey("Software\\Order\\Zulu"));
    EXPECT_EQ(reg.valueNames(), (QStringList{"zeta", "Alpha", "", "beta", "new"}));
    EXPECT_EQ(reg.keyNames(), (QStringList{"alpha", "Mike", "Zulu"}));

    // The file keeps the same order when read back.
    const auto root = reparsed("user.reg", Hive::CurrentUser);
    const detail::HiveKey *key = root->findPath({"Software", "Order"});
    ASSERT_NE(key, nullptr);
    QStringList reread;
    for (const auto &value : key->values())
        reread << value.name;
    EXPECT_EQ(reread, (QStringList{"zeta", "Alpha", "", "beta", "new"}));
    ASSERT_EQ(key->children().size(), 3u);
    EXPECT_EQ(key->children()[2]->name(), "Zulu");
}

TEST_F(RegistryTest, TheUnnamedValueIsWrittenAsAtSignAndListedWithAnEmptyName)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Unnamed", true));
    EXPECT_FALSE(reg.valueExists(""));
    reg.writeString("", "the default");
    EXPECT_TRUE(reg.valueExists(""));
    EXPECT_EQ(reg.readString(""), "the default");
    // The unnamed value is listed as an empty string.
    EXPECT_EQ(reg.valueNames(), QStringList{QString()});
    EXPECT_TRUE(fileBytes("user.reg").contains("\n@=\"the default\"\n"));
    EXPECT_TRUE(reg.deleteValue(""));
    EXPECT_FALSE(reg.valueExists(""));
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubTreeAndReportsMissingKeys)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Gone\\Deep\\Deeper", true));
    reg.writeString("v", "x");
    ASSERT_TRUE(reg.createKey("Software\\Kept"));
    // Deleting matches regardless of case and takes the whole subtree with it, values included.
    EXPECT_TRUE(reg.deleteKey("software\\GONE"));
    EXPECT_FALSE(reg.keyExists("Software\\Gone\\Deep"));
    EXPECT_FALSE(reg.keyExists("Software\\Gone"));
    EXPECT_TRUE(reg.keyExists("Software\\Kept"));
    // A key that is already gone, or an empty path, gives false.
    EXPECT_FALSE(reg.deleteKey("Software\\Gone"));
    EXPECT_FALSE(reg.deleteKey(""));
    EXPECT_FALSE(fileBytes("user.reg").contains("Gone"));
}

TEST_F(RegistryTest, WritingToAnOpenKeyDeletedMeanwhileBringsItBack)
{
    Registry writer;
    ASSERT_TRUE(writer.openKey("Software\\Volatile", true));
    Registry other;
    // A second accessor deletes the key that writer still has open; both share the one hive state.
    ASSERT_TRUE(other.deleteKey("Software\\Volatile"));
    EXPECT_FALSE(writer.valueExists("v"));
    // Writing recreates the deleted key, and the other accessor can see it.
    writer.writeString("v", "kept");
    EXPECT_TRUE(other.keyExists("Software\\Volatile"));
    EXPECT_EQ(writer.readString("v"), "kept");
}

TEST_F(RegistryTest, HasSubKeysAndKeyNamesDescribeTheOpenKey)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Parent", true));
    EXPECT_FALSE(reg.hasSubKeys());
    ASSERT_TRUE(reg.createKey("Software\\Parent\\Child"));
    // A key created through a full path shows up at once as a child of the open key.
    EXPECT_TRUE(reg.hasSubKeys());
    EXPECT_EQ(reg.keyNames(), QStringList{"Child"});
}

TEST_F(RegistryTest, TheTwoHivesAreSeparateFiles)
{
    Registry user(Hive::CurrentUser);
    Registry machine(Hive::LocalMachine);
    ASSERT_TRUE(user.openKey("Software\\Shared", true));
    user.writeString("Where", "user");
    ASSERT_TRUE(machine.openKey("Software\\Shared", true));
    machine.writeString("Where", "machine");
    EXPECT_EQ(user.readString("Where"), "user");
    EXPECT_EQ(machine.readString("Where"), "machine");
    EXPECT_TRUE(fileBytes("user.reg").contains("[HKEY_CURRENT_USER\\Software\\Shared]"));
    EXPECT_TRUE(fileBytes("machine.reg").contains("[HKEY_LOCAL_MACHINE\\Software\\Shared]"));

    // Switching hives closes the open key, so it has to be opened again in the new hive.
    machine.setRootKey(Hive::CurrentUser);
    EXPECT_FALSE(machine.hasCurrentKey());
    ASSERT_TRUE(machine.openKey("Software\\Shared", false));
    EXPECT_EQ(machine.readString("Where"), "user");
}

TEST_F(RegistryTest, KeyNamesWithControlCharactersAreRefused)
{
    Registry reg;
    // Control characters in a key name throw rather than returning false, and nothing is created.
    EXPECT_THROW(reg.openKey("Software\\Bad\nName", true), RegistryError);
    EXPECT_THROW(reg.createKey(QStringLiteral("Software\\Tab\there")), RegistryError);
    EXPECT_FALSE(reg.keyExists("Software\\Bad\nName"));
}

TEST_F(RegistryTest, HiveNamesAcceptTheLongAndShortFormsInAnyCase)
{
    const std::pair<const char *, Hive> names[] = {
        {"HKEY_CURRENT_USER", Hive::CurrentUser},
        {"hkcu", Hive::CurrentUser},
        {"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
        {"HkLm", Hive::LocalMachine},
    };
    for (const auto &[name, hive] : names)
        EXPECT_EQ(hiveFromName(name), hive) << name;
    // Only the current-user and local-machine hives are known; any other name throws.
    EXPECT_THROW(hiveFromName("HKEY_CLASSES_ROOT"), RegistryError);
    EXPECT_EQ(hiveName(Hive::LocalMachine), "HKEY_LOCAL_MACHINE");
}

TEST_F(RegistryTest, TheRegistryFolderComesFromTheEnvironmentAtEachOpen)
{
    EXPECT_EQ(registryDirectory(), QDir(tempRegistry.path()).absolutePath());
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\First", true));
    {
        // A second TempRegistry redirects the already-open accessor. Its key is missing there, and
        // writes go to the new folder's user.reg.
        qgt::test::TempRegistry second;
        EXPECT_FALSE(reg.keyExists("Software\\First"));
        ASSERT_TRUE(reg.createKey("Software\\Second"));
        EXPECT_TRUE(QFile::exists(QDir(second.path()).filePath("user.reg")));
    }
    // Once the second folder's scope ends, the first folder and its key are in use again.
    EXPECT_TRUE(reg.keyExists("Software\\First"));
    EXPECT_FALSE(reg.keyExists("Software\\Second"));
}

TEST_F(RegistryTest, WithoutTheVariableTheFolderLiesInTheUsersConfigurationFolder)
{
    // Both variables are saved so they can be put back after the test.
    const QByteArray previousDir = qgetenv("QGT_REGISTRY_DIR");
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qunsetenv("QGT_REGISTRY_DIR");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tempRegistry.path()));
    const QString withConfig = registryDirectory();
    // A relative XDG_CONFIG_HOME is ignored, and the folder falls back to ~/.config.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    const QString withRelative = registryDirectory();
    // The environment is restored before any check, so a failing expectation cannot leak it into
    // later tests.
    qputenv("QGT_REGISTRY_DIR", previousDir);
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", previousConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(withConfig, tempRegistry.path() + "/quillgate/registry");
    EXPECT_EQ(withRelative, QDir::homePath() + "/.config/quillgate/registry");
}

// These are the nine owner/group/other bits; the mask drops Qt's current-user flags, which depend
// on who runs the test.
constexpr QFile::Permissions ModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                        | QFile::ExeOther;

TEST_F(RegistryTest, WritesLeaveNoTemporaryFileAndKeepTheFilesPermissions)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Perm", true));
    reg.writeString("a", "1");
    // A newly created hive file gets mode 0600.
    EXPECT_EQ(QFile::permissions(hiveFile("user.reg")) & ModeBits, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QFile::setPermissions(hiveFile("user.reg"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Rewriting keeps the mode set by hand (0644) instead of going back to 0600.
    reg.writeString("b", "2");
    EXPECT_EQ(QFile::permissions(hiveFile("user.reg")) & ModeBits,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QStringList files = QDir(tempRegistry.path()).entryList(QDir::Files);
    // Only the hive and its lock file remain, so no temporary file is left behind by the write.
    EXPECT_EQ(files, (QStringList{"user.reg", "user.reg.lock"}));
}

TEST_F(RegistryTest, AccessorsOnDifferentThreadsShareTheHivesWithoutLosingWrites)
{
    constexpr int PerThread = 100;
    auto addValues = [](const QString &prefix) {
        Registry reg;
        // If the open fails, that thread writes nothing and the count checks below fail.
        if (!reg.openKey("Software\\Threads", true))
            return;
        for (int i = 0; i < PerThread; ++i)
            reg.writeInteger(prefix + QString::number(i), i);
    };
    std::thread first(addValues, QStringLiteral("a"));
    std::thread second(addValues, QStringLiteral("b"));
    first.join();
    second.join();
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Threads", false));
    // Two threads write 100 distinct names each; all 200 must exist in the accessor and in the
    // file, so no rewrite has dropped the other thread's values.
    EXPECT_EQ(reg.valueNames().size(), 2 * PerThread);
    EXPECT_EQ(reparsed("user.reg", Hive::CurrentUser)->findPath({"Software", "Threads"})->values().size(),
              size_t(2 * PerThread));
}

// An add-in writes values named by literals of its own library, which the
// IDE may unload while the registry's cache lives on; the cache must hold
// copies. Here a raw buffer stands for the unloaded literal.
TEST_F(RegistryTest, KeepsItsOwnCopyOfNamesAndTextsItWasGiven)
{
    QChar keyName[] = {u'K', u'e', u'y'};
    QChar valueName[] = {u'N', u'a', u'm', u'e'};
    QChar text[] = {u'T', u'e', u'x', u't'};
    char bytes[] = {1, 2, 3};
    {
        Registry reg;
        // fromRawData does not copy, so these strings point straight into the local buffers.
        ASSERT_TRUE(reg.openKey(QString::fromRawData(keyName, 3), true));
        reg.writeString(QString::fromRawData(valueName, 4), QString::fromRawData(text, 4));
        reg.writeBinary(QStringLiteral("Bytes"), QByteArray::fromRawData(bytes, 3));
    }
    // Overwriting the first three characters is enough to change every buffer.
    for (QChar *buffer : {keyName, valueName, text})
        std::fill(buffer, buffer + 3, u'X');
    std::fill(bytes, bytes + 3, 'X');
    Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("Key"), true));
    reg.writeInteger(QStringLiteral("Later"), 1); // writes the cached tree again
    EXPECT_EQ(reg.readString(QStringLiteral("Name")), "Text");
    // The three-byte C string literal has no zero byte, so QByteArray keeps exactly those three
    // bytes.
    EXPECT_EQ(reg.readBinary(QStringLiteral("Bytes")), QByteArray("\x01\x02\x03"));
    // The reparsed file must hold the original spellings, which shows the cache kept its own
    // copies.
    const auto root = reparsed("user.reg", Hive::CurrentUser);
    const detail::HiveKey *key = root->findPath({"Key"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name(), "Key");
    ASSERT_NE(key->value("Name"), nullptr);
    EXPECT_EQ(key->value("Name")->name, "Name");
    EXPECT_EQ(key->value("Name")->text, "Text");
}

} // namespace
