/*
 * Tests password protection with the key folder redirected, through QGT_KEY_DIR, to a temporary
 * folder per test, so each case starts without a key file. They cover round trips and fresh
 * nonces, and creation of the key with owner-only mode and 32 bytes. They also cover refusal of a
 * readable or wrongly sized key, and nullopt for altered, malformed or foreign values and for a
 * missing key. Finally they check reading scrambled values without a key, and the empty password.
 */
#include "settings/crypt.h"
#include "settings/uStoredPasswords.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qgt::crypt;

namespace {

// Points the key folder at a private temporary folder.
class StoredPasswordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set before any call, since PasswordKeyDirectory reads the variable on every call and
        // QGT_KEY_DIR takes precedence over the other locations.
        qputenv("QGT_KEY_DIR", QFile::encodeName(dir.path()));
    }
    // Unset again so code running after this test does not use the folder, which is deleted with
    // the fixture.
    void TearDown() override { qunsetenv("QGT_KEY_DIR"); }

    mode_t keyMode() const
    {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(PasswordKeyPath()).constData(), &st), 0);
        // Only the permission bits are kept, so the file type bits do not disturb the comparison
        // with 0600.
        return st.st_mode & 0777;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(StoredPasswordsTest, ProtectedPasswordRevealsAndHidesItsText)
{
    const QString stored = ProtectPassword(QStringLiteral("s3cret-Pa\u00DFwort"));
    EXPECT_TRUE(stored.startsWith(QLatin1String(ProtectedMarker)));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_EQ(RevealPassword(stored), QStringLiteral("s3cret-Pa\u00DFwort"));
    // A fresh nonce per write: the same password is stored differently.
    EXPECT_NE(ProtectPassword(QStringLiteral("s3cret")), ProtectPassword(QStringLiteral("s3cret")));
}

TEST_F(StoredPasswordsTest, KeyFileIsCreatedOnFirstWriteReadableOnlyByItsOwner)
{
    EXPECT_FALSE(QFile::exists(PasswordKeyPath()));
    EXPECT_EQ(PasswordKeyPath(), dir.path() + "/passwords.key");
    ProtectPassword(QStringLiteral("pw"));
    EXPECT_EQ(keyMode(), mode_t(0600));
    EXPECT_EQ(QFile(PasswordKeyPath()).size(), 32);
}

TEST_F(StoredPasswordsTest, KeyFileOthersCanReadIsRefusedForWritingAndReading)
{
    const QString stored = ProtectPassword(QStringLiteral("pw"));
    // Widening the mode to 0644 after a good key was made shows that writing and reading both go
    // through the same permission check.
    ASSERT_EQ(::chmod(QFile::encodeName(PasswordKeyPath()).constData(), 0644), 0);
    try {
        ProtectPassword(QStringLiteral("pw"));
        FAIL() << "an unsafe key file was used";
    } catch (const ProtectionError &e) {
        EXPECT_TRUE(e.message().contains(PasswordKeyPath()));
        // The message carries the file path and the remedy, taken from the problem text built in
        // readKeyFile.
        EXPECT_TRUE(e.message().contains(QStringLiteral("chmod 600")));
    }
    EXPECT_THROW(RevealPassword(stored), ProtectionError);
}

TEST_F(StoredPasswordsTest, KeyFileOfWrongSizeIsRefused)
{
    QFile key(PasswordKeyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("short");
    key.close();
    // Mode 0600 is set so that the size check, not the permission check, refuses the five-byte
    // file.
    ASSERT_EQ(::chmod(QFile::encodeName(PasswordKeyPath()).constData(), 0600), 0);
    EXPECT_THROW(ProtectPassword(QStringLiteral("pw")), ProtectionError);
}

TEST_F(StoredPasswordsTest, AlteredOrForeignValuesRevealNothing)
{
    const QString stored = ProtectPassword(QStringLiteral("pw"));
    QString altered = stored;
    // Changing one base64 character near the end alters the sealed bytes, so the tag no longer
    // matches and nothing is revealed.
    altered[altered.size() - 3] = altered[altered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(RevealPassword(altered), std::nullopt);
    // Malformed base64 and the bare marker both decode to fewer bytes than nonce plus MAC.
    EXPECT_EQ(RevealPassword(QLatin1String(ProtectedMarker) + QStringLiteral("not base64!")), std::nullopt);
    EXPECT_EQ(RevealPassword(QLatin1String(ProtectedMarker)), std::nullopt);

    // The key is gone: nothing to decrypt with.
    ASSERT_TRUE(QFile::remove(PasswordKeyPath()));
    EXPECT_EQ(RevealPassword(stored), std::nullopt);
    // Another key: the old value does not open with it.
    ProtectPassword(QStringLiteral("other"));
    EXPECT_EQ(RevealPassword(stored), std::nullopt);
}

TEST_F(StoredPasswordsTest, OldScrambledValuesStillRead)
{
    const QString old = QString::fromLatin1(ScrambleWithPrefix("legacy", 0x4D2));
    EXPECT_FALSE(IsProtected(old));
    EXPECT_EQ(RevealPassword(old), QStringLiteral("legacy"));
    EXPECT_FALSE(QFile::exists(PasswordKeyPath())) << "reading must not need a key";
}

TEST_F(StoredPasswordsTest, EmptyPasswordIsStoredEmpty)
{
    EXPECT_EQ(ProtectPassword(QString()), QString());
    EXPECT_EQ(RevealPassword(QString()), QString());
}
