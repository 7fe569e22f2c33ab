/*
 * Checks TQGTRegistry against what the store really holds. Each test opens the section "Sample"
 * below QGTGlobals().RegKey. It then compares what the class reads or writes with what the
 * fixture's raw helpers (keyExists, rawString, rawInteger, putString, putInteger) see or plant at
 * sectionKey(). Together the tests cover key naming, defaults and key creation on first read,
 * typed round trips, type mismatches, password storage old and new, sub-key and key redirection,
 * and listing and deleting.
 */
#include "settings/SettingsTestSupport.h"
#include "core/uQGTException.h"
#include "settings/crypt.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uQGTRegistry.h"
#include "settings/uStoredPasswords.h"

#include <QFile>

#include <sys/stat.h>

namespace {

using QGTRegistryTest = SettingsTest;

// The path the registry under test ends on, so the raw helpers look at the same key it uses.
QString sectionKey() { return QGTGlobals().RegKey + QStringLiteral("\\Sample"); }

} // namespace

TEST_F(QGTRegistryTest, KeyIsTheSettingsRootFollowedByTheSectionName)
{
    auto registry = QGTRegFactory().CreateRegistry(QStringLiteral("Sample"));
    // Comparing with a literal instead of sectionKey() also pins the value of RegKey itself.
    EXPECT_EQ(registry->GetKey(), "Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Sample");
    EXPECT_EQ(registry->RootKey(), qgt::reg::Hive::CurrentUser);
}

TEST_F(QGTRegistryTest, ReadingANeverWrittenSectionCreatesItsKeyAndGivesTheDefaults)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    // Constructing the registry does not create its key; the first read below does.
    EXPECT_FALSE(keyExists(sectionKey()));
    EXPECT_EQ(registry.ReadString(QStringLiteral("S"), QStringLiteral("def")), "def");
    EXPECT_TRUE(keyExists(sectionKey()));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("I"), 42), 42);
    EXPECT_TRUE(registry.ReadBool(QStringLiteral("B"), true));
    // A missing scrambled value gives the caller's default, just as the plain reads do.
    EXPECT_EQ(registry.ReadScrambled(QStringLiteral("P"), QStringLiteral("none")), "none");
}

TEST_F(QGTRegistryTest, ValuesRoundTripWithTheirTypes)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    registry.WriteString(QStringLiteral("S"), QStringLiteral("text"));
    registry.WriteInteger(QStringLiteral("I"), -7);
    registry.WriteBool(QStringLiteral("B"), true);
    EXPECT_EQ(registry.ReadString(QStringLiteral("S"), QString()), "text");
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("I"), 0), -7);
    // Booleans are stored as the integers 1 and 0, which is what rawInteger sees.
    EXPECT_EQ(rawInteger(sectionKey(), QStringLiteral("B")), 1);
    EXPECT_TRUE(registry.ReadBool(QStringLiteral("B"), false));
    registry.WriteBool(QStringLiteral("B"), false);
    EXPECT_EQ(rawInteger(sectionKey(), QStringLiteral("B")), 0);
}

TEST_F(QGTRegistryTest, AnyNonZeroIntegerReadsAsTrue)
{
    putInteger(sectionKey(), QStringLiteral("B"), 5);
    TQGTRegistry registry(QStringLiteral("Sample"));
    EXPECT_TRUE(registry.ReadBool(QStringLiteral("B"), false));
}

TEST_F(QGTRegistryTest, ValueOfAnotherTypeRaisesTheRegistryError)
{
    putString(sectionKey(), QStringLiteral("N"), QStringLiteral("12"));
    putInteger(sectionKey(), QStringLiteral("S"), 12);
    TQGTRegistry registry(QStringLiteral("Sample"));
    // Reads do not convert between string and integer. A string "12" read as an integer or a bool
    // throws RegistryError, and so does an integer read as a string; neither gives the default.
    EXPECT_THROW(registry.ReadInteger(QStringLiteral("N"), 0), qgt::reg::RegistryError);
    EXPECT_THROW(registry.ReadBool(QStringLiteral("N"), false), qgt::reg::RegistryError);
    EXPECT_THROW(registry.ReadString(QStringLiteral("S"), QString()), qgt::reg::RegistryError);
}

TEST_F(QGTRegistryTest, EmptyPasswordIsStoredAsEmptyStringAndReadsAsTheDefault)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    registry.WriteScrambled(QStringLiteral("P"), QString());
    // An empty password is stored as an empty string, not in the protected form, and reading it
    // back gives the caller's default instead of "".
    EXPECT_EQ(rawString(sectionKey(), QStringLiteral("P")), "");
    EXPECT_EQ(registry.ReadScrambled(QStringLiteral("P"), QStringLiteral("given default")), "given default");
}

TEST_F(QGTRegistryTest, PasswordIsStoredProtectedAndReadsBack)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    registry.WriteScrambled(QStringLiteral("P"), QStringLiteral("hunter2"));
    const QString stored = rawString(sectionKey(), QStringLiteral("P"));
    // Besides the protected form, the plain password must not appear anywhere inside the stored
    // text.
    EXPECT_TRUE(qgt::crypt::IsProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("hunter2")));
    EXPECT_EQ(registry.ReadScrambled(QStringLiteral("P"), QString()), "hunter2");
}

TEST_F(QGTRegistryTest, OldScrambledPasswordReadsAndIsProtectedAtTheNextWrite)
{
    // Plants a value in the older Scramble form. ReadScrambled still decodes it, and the next
    // WriteScrambled stores it protected, so old values change form on rewrite.
    putString(sectionKey(), QStringLiteral("P"), QString::fromLatin1(qgt::crypt::Scramble("old one")));
    TQGTRegistry registry(QStringLiteral("Sample"));
    const QString password = registry.ReadScrambled(QStringLiteral("P"), QString());
    EXPECT_EQ(password, "old one");
    registry.WriteScrambled(QStringLiteral("P"), password);
    EXPECT_TRUE(qgt::crypt::IsProtected(rawString(sectionKey(), QStringLiteral("P"))));
    EXPECT_EQ(registry.ReadScrambled(QStringLiteral("P"), QString()), "old one");
}

TEST_F(QGTRegistryTest, StoredScrambledTextOfOneOrTwoCharactersReadsAsEmpty)
{
    // Text this short reads as "" rather than as the default, so it does not count as missing.
    putString(sectionKey(), QStringLiteral("P"), QStringLiteral("ab"));
    TQGTRegistry registry(QStringLiteral("Sample"));
    EXPECT_EQ(registry.ReadScrambled(QStringLiteral("P"), QStringLiteral("default")), "");
}

TEST_F(QGTRegistryTest, ProtectedPasswordThatDoesNotDecryptReadsAsTheDefault)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    registry.WriteScrambled(QStringLiteral("P"), QStringLiteral("hunter2"));
    QString stored = rawString(sectionKey(), QStringLiteral("P"));
    // Replacing the last four characters keeps the text in the protected form but breaks
    // decryption; the read then gives the default instead of throwing.
    stored.chop(4);
    putString(sectionKey(), QStringLiteral("P"), stored + QStringLiteral("AAAA"));
    EXPECT_EQ(registry.ReadScrambled(QStringLiteral("P"), QStringLiteral("default")), "default");
}

TEST_F(QGTRegistryTest, UnsafeKeyFileIsReportedToTheUser)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    registry.WriteScrambled(QStringLiteral("P"), QStringLiteral("hunter2"));
    // Making the key file group-readable makes both writing and reading passwords throw
    // EQGTException. chmod must succeed, so the earlier write has to leave the key file at
    // PasswordKeyPath().
    ASSERT_EQ(::chmod(QFile::encodeName(qgt::crypt::PasswordKeyPath()).constData(), 0640), 0);
    EXPECT_THROW(registry.WriteScrambled(QStringLiteral("P"), QStringLiteral("x")), EQGTException);
    EXPECT_THROW(registry.ReadScrambled(QStringLiteral("P"), QString()), EQGTException);
}

TEST_F(QGTRegistryTest, SubKeyAndKeyRedirectTheFollowingAccesses)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    // A sub-key is appended below the current key, so both the write and the read go to
    // sectionKey()\Child.
    registry.SetSubKey(QStringLiteral("Child"));
    registry.WriteString(QStringLiteral("V"), QStringLiteral("in child"));
    EXPECT_EQ(rawString(sectionKey() + QStringLiteral("\\Child"), QStringLiteral("V")), "in child");
    EXPECT_EQ(registry.ReadString(QStringLiteral("V"), QString()), "in child");

    // An empty sub-key is kept as "\" and means the key itself, so V, written only in Child, is
    // not found.
    registry.SetSubKey(QString()); // "\" alone: the key itself
    EXPECT_EQ(registry.GetSubKey(), "\\");
    EXPECT_EQ(registry.ReadString(QStringLiteral("V"), QStringLiteral("not here")), "not here");

    // SetKey replaces the whole path, sub-key included, and GetKey reports the new one.
    registry.SetKey(QStringLiteral("Software\\Elsewhere"));
    registry.WriteInteger(QStringLiteral("W"), 3);
    EXPECT_EQ(rawInteger(QStringLiteral("Software\\Elsewhere"), QStringLiteral("W")), 3);
    EXPECT_EQ(registry.GetKey(), "Software\\Elsewhere");
}

TEST_F(QGTRegistryTest, ListsTestsAndDeletesOnTheKey)
{
    TQGTRegistry registry(QStringLiteral("Sample"));
    registry.WriteString(QStringLiteral("One"), QStringLiteral("1"));
    registry.WriteString(QStringLiteral("Two"), QStringLiteral("2"));
    putString(sectionKey() + QStringLiteral("\\Sub"), QStringLiteral("x"), QStringLiteral("y"));
    QStringList names;
    registry.GetValueNames(names);
    // GetValueNames lists only values and GetKeyNames only sub-keys; the second call replaces the
    // list's contents instead of adding to them.
    EXPECT_EQ(names, (QStringList{"One", "Two"}));
    registry.GetKeyNames(names);
    EXPECT_EQ(names, QStringList{"Sub"});
    // ValueExists ignores letter case: "one" finds "One".
    EXPECT_TRUE(registry.ValueExists(QStringLiteral("one")));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("Three")));

    registry.SetSubKey(QStringLiteral("Sub"));
    // DeleteKey removes the section's key even with a sub-key set, and the sub-key goes with it.
    registry.DeleteKey(); // the key itself, sub-key or not
    EXPECT_FALSE(keyExists(sectionKey()));
}
