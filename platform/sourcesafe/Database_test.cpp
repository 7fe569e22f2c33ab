/*
 * Tests of opening a database and logging in: the ini name in any letter case, refusals of bad
 * inis, users and passwords, passwords kept only as Argon2id hashes, rehashing of hashes made with
 * older parameters, and accounts without a password. Further tests cover path forms in LookUpItem,
 * the per-user active project and the interface identifiers the database object answers.
 * DatabaseTest is parameterized and QGT_ACROSS_STORES runs it on each store. The hash test reads
 * the local data file and so runs once on SsTest. storedHash and storeHash read and write the
 * pwhash column through an Admin session, bypassing login.
 */
#include "SsTestFixture.h"

#include "Passwords.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <sodium.h>

namespace qgt::ss::test {

class DatabaseTest : public AcrossStores<SsTest> {};

TEST_P(DatabaseTest, AdminOpensANewDatabaseWithTheEmptyPassword)
{
    auto db = open();
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));
    EXPECT_EQ(db->ActiveProjectPath(), QStringLiteral("$/"));
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/"))->ItemKind(), VSSITEM_PROJECT);
}

TEST_P(DatabaseTest, OpenDatabaseAcceptsTheIniNameInAnyLetterCase)
{
    auto db = CreateVSSDatabaseObject();
    // The user name is matched without letter case too: "admin" logs in as the stored "Admin".
    db->OpenDatabase(QDir(dbFolder).filePath(QStringLiteral("SrcSafe.ini")), QStringLiteral("admin"), QString());
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));
}

TEST_P(DatabaseTest, OpenDatabaseRefusesBadIniUsersAndPasswords)
{
    addUser(QStringLiteral("joe"), QStringLiteral("secret"));
    // An ini holding only a section header has no Data_Path key, so opening it names Data_Path in
    // the error.
    QFile bad(dir.filePath(QStringLiteral("bad.ini")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[nothing]\n");
    bad.close();
    struct Case {
        QString ini, user, password;
        std::uint32_t code;
        QString messagePart;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("none/srcsafe.ini")), QStringLiteral("joe"), QStringLiteral("secret"),
         ESS_BAD_DATABASE, QStringLiteral("does not exist")},
        {bad.fileName(), QStringLiteral("joe"), QStringLiteral("secret"), ESS_BAD_DATABASE,
         QStringLiteral("Data_Path")},
        {iniPath(), QStringLiteral("nobody"), QString(), ESS_BAD_LOGIN, QStringLiteral("not found")},
        {iniPath(), QStringLiteral("joe"), QStringLiteral("wrong"), ESS_BAD_LOGIN, QStringLiteral("Invalid password")},
        {iniPath(), QStringLiteral("joe"), QString(32, u'x'), DISP_E_OVERFLOW, QStringLiteral("too long")},
    };
    for (const Case &c : cases) {
        auto db = CreateVSSDatabaseObject();
        auto e = expectError([&] { db->OpenDatabase(c.ini, c.user, c.password); });
        EXPECT_EQ(e.code(), c.code) << c.user.toStdString();
        // Every refusal carries a nonzero help context, whatever its code.
        EXPECT_NE(e.helpContext(), 0);
        EXPECT_TRUE(e.message().contains(c.messagePart)) << e.message().toStdString();
    }
    // The logged user is the stored spelling, "joe", not the "JOE" that was typed.
    EXPECT_EQ(open(QStringLiteral("JOE"), QStringLiteral("secret"))->LoggedUser(), QStringLiteral("joe"));
}

TEST_F(SsTest, PasswordsAreStoredOnlyAsSlowHashes)
{
    addUser(QStringLiteral("joe"), QStringLiteral("PlainSecret"));
    QFile data(QDir(dbFolder).filePath(QStringLiteral("data/vss.db")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray bytes = data.readAll();
    QFile wal(data.fileName() + QStringLiteral("-wal"));
    // Not asserted: with no log file on disk walBytes is simply empty.
    wal.open(QIODevice::ReadOnly);
    const QByteArray walBytes = wal.readAll();
    EXPECT_FALSE(bytes.contains("PlainSecret"));
    EXPECT_FALSE(walBytes.contains("PlainSecret"));
    // The hash may still sit in the write-ahead log and not yet in the main file, so either may
    // hold it.
    EXPECT_TRUE(bytes.contains("$argon2id$") || walBytes.contains("$argon2id$"));
}

namespace {

// The stored form of `user`'s password, read straight from the data file.
QString storedHash(const QString &iniPath, const QString &user)
{
    auto s = Session::open(iniPath, QStringLiteral("Admin"), QString());
    auto q = s->db->query("SELECT pwhash FROM users WHERE name = ?");
    q->bind(1, user);
    return q->step() ? q->text(0) : QString();
}

void storeHash(const QString &iniPath, const QString &user, const QString &hash)
{
    auto s = Session::open(iniPath, QStringLiteral("Admin"), QString());
    auto q = s->db->query("UPDATE users SET pwhash = ? WHERE name = ?");
    q->bind(1, hash).bind(2, user).run();
}

// A hash as databases made before today's parameters stored it (libsodium's
// interactive limits: 64 MiB, two passes).
QString formerHash(const QByteArray &password)
{
    EXPECT_GE(sodium_init(), 0);
    // crypto_pwhash_STRBYTES is the full size of the encoded string, terminating zero included.
    char out[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
                                crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    return QString::fromLatin1(out);
}

// The parameter prefix a fresh hash must start with.
const QString TodaysParameters = QStringLiteral("$argon2id$v=19$m=12288,t=2,p=1$");

} // namespace

TEST_P(DatabaseTest, APasswordStoredWithTheFormerParametersStillLogsInAndIsRehashed)
{
    addUser(QStringLiteral("joe"), QStringLiteral("secret"));
    EXPECT_TRUE(storedHash(iniPath(), QStringLiteral("joe")).startsWith(TodaysParameters));
    const QString former = formerHash("secret");
    ASSERT_TRUE(former.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$"))) << former.toStdString();
    storeHash(iniPath(), QStringLiteral("joe"), former);

    // A wrong password is refused and changes nothing.
    auto refused = CreateVSSDatabaseObject();
    expectError([&] { refused->OpenDatabase(iniPath(), QStringLiteral("joe"), QStringLiteral("wrong")); });
    // The failed login leaves the older hash in place.
    EXPECT_EQ(storedHash(iniPath(), QStringLiteral("joe")), former);

    // A correct login with the older hash succeeds and stores a hash with today's parameters.
    EXPECT_EQ(open(QStringLiteral("joe"), QStringLiteral("secret"))->LoggedUser(), QStringLiteral("joe"));
    const QString rehashed = storedHash(iniPath(), QStringLiteral("joe"));
    EXPECT_TRUE(rehashed.startsWith(TodaysParameters)) << rehashed.toStdString();
    EXPECT_FALSE(rehashed.contains(QStringLiteral("secret")));
    // The new hash is kept as it is by the next login, and still checks the password.
    EXPECT_EQ(open(QStringLiteral("joe"), QStringLiteral("secret"))->LoggedUser(), QStringLiteral("joe"));
    // A hash already made with today's parameters is not replaced again.
    EXPECT_EQ(storedHash(iniPath(), QStringLiteral("joe")), rehashed);
    auto again = CreateVSSDatabaseObject();
    // Passwords keep letter case, unlike user names: "Secret" is refused.
    EXPECT_EQ(
        expectError([&] { again->OpenDatabase(iniPath(), QStringLiteral("joe"), QStringLiteral("Secret")); }).code(),
        ESS_BAD_LOGIN);
}

TEST_P(DatabaseTest, AnAccountWithoutAPasswordIsNotHashedAndTakesNoOtherPassword)
{
    addUser(QStringLiteral("joe"));
    // An account without a password stores the marker "none", not a hash.
    EXPECT_EQ(storedHash(iniPath(), QStringLiteral("joe")), QStringLiteral("none"));
    EXPECT_EQ(open(QStringLiteral("joe"))->LoggedUser(), QStringLiteral("joe"));
    auto refused = CreateVSSDatabaseObject();
    // Typing the marker as a password is refused, so "none" is never accepted as a password.
    EXPECT_EQ(
        expectError([&] { refused->OpenDatabase(iniPath(), QStringLiteral("joe"), QStringLiteral("none")); }).code(),
        ESS_BAD_LOGIN);

    // An older database hashed the empty password too: it logs in and loses the hash.
    storeHash(iniPath(), QStringLiteral("joe"), formerHash(""));
    // An empty password checked against the older hash of "" logs in, and the hash is replaced by
    // the marker.
    EXPECT_EQ(open(QStringLiteral("joe"))->LoggedUser(), QStringLiteral("joe"));
    EXPECT_EQ(storedHash(iniPath(), QStringLiteral("joe")), QStringLiteral("none"));

    // An empty or damaged stored field lets nobody in, not even without a password.
    for (const QString &damaged : {QString(), QStringLiteral("$argon2id$garbage")}) {
        storeHash(iniPath(), QStringLiteral("joe"), damaged);
        auto db = CreateVSSDatabaseObject();
        // An empty field or an unparsable hash refuses even the empty password.
        EXPECT_EQ(expectError([&] { db->OpenDatabase(iniPath(), QStringLiteral("joe"), QString()); }).code(),
                  ESS_BAD_LOGIN)
            << damaged.toStdString();
    }
}

TEST_P(DatabaseTest, CallsBeforeOpenDatabaseFailClearly)
{
    auto db = CreateVSSDatabaseObject();
    // Any call before OpenDatabase fails with ESS_NOT_OPEN.
    auto e = expectError([&] { db->LookUpItem(QStringLiteral("$/")); });
    EXPECT_EQ(e.code(), ESS_NOT_OPEN);
}

TEST_P(DatabaseTest, LookUpItemAcceptsAllPathFormsAndRefusesMissingPaths)
{
    auto db = open();
    db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("Proj"), QString());
    addFile(db, QStringLiteral("$/Proj"), QStringLiteral("Unit1.pas"), "one");
    // "$/", a leading "/", no prefix at all, and any letter case all resolve to the same stored
    // path.
    for (const QString &path : {QStringLiteral("$/Proj/Unit1.pas"), QStringLiteral("/Proj/Unit1.pas"),
                                QStringLiteral("Proj/unit1.PAS"), QStringLiteral("$/proj/Unit1.pas")}) {
        EXPECT_EQ(db->LookUpItem(path)->ItemPath(), QStringLiteral("$/Proj/Unit1.pas")) << path.toStdString();
    }
    EXPECT_EQ(db->LookUpItem(QStringLiteral("/"))->ItemPath(), QStringLiteral("$/"));
    for (const QString &path :
         {QStringLiteral("$/Nope"), QStringLiteral("$/Proj/Unit2.pas"), QStringLiteral("$/Proj/Unit1.pas/x")}) {
        // A path through a file, such as "Unit1.pas/x", is not found either, and the message
        // quotes the path as given.
        auto e = expectError([&] { db->LookUpItem(path); });
        EXPECT_EQ(e.code(), ESS_NOT_FOUND) << path.toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

TEST_P(DatabaseTest, ActiveProjectIsKeptPerUserAndMustBeAProject)
{
    addUser(QStringLiteral("joe"));
    auto admin = open();
    admin->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("A"), QString());
    addFile(admin, QStringLiteral("$/A"), QStringLiteral("f.txt"), "x");
    // "/a" is resolved to "$/A"; the stored path is the item's own spelling.
    admin->SetActiveProjectPath(QStringLiteral("/a"));
    EXPECT_EQ(open()->ActiveProjectPath(), QStringLiteral("$/A"));
    // The active project is kept per user: joe's stays at the root.
    EXPECT_EQ(open(QStringLiteral("joe"))->ActiveProjectPath(), QStringLiteral("$/"));
    // A file cannot be the active project.
    EXPECT_EQ(expectError([&] { admin->SetActiveProjectPath(QStringLiteral("$/A/f.txt")); }).code(), ESS_WRONG_KIND);
}

TEST_P(DatabaseTest, TheDatabaseAnswersTheSourceSafe6InterfaceIdentifier)
{
    std::shared_ptr<IVSSUnknown> db = open();
    // The database object answers both the version 6 identifier and the plain one, but not
    // IID_IVSSVersion.
    EXPECT_TRUE(vssQueryInterface<IVSSDatabase>(db, IID_IVSSDatabase6));
    EXPECT_TRUE(vssQueryInterface<IVSSDatabase>(db, IID_IVSSDatabase));
    EXPECT_FALSE(db->QueryInterface(IID_IVSSVersion));
}

QGT_ACROSS_STORES(DatabaseTest);

} // namespace qgt::ss::test
