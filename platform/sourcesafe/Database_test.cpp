#include "SsTestFixture.h"

#include <QDir>
#include <QFile>

namespace qgt::ss::test {

TEST_F(SsTest, AdminOpensANewDatabaseWithTheEmptyPassword)
{
    auto db = open();
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));
    EXPECT_EQ(db->ActiveProjectPath(), QStringLiteral("$/"));
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/"))->ItemKind(), VSSITEM_PROJECT);
}

TEST_F(SsTest, OpenDatabaseAcceptsTheIniNameInAnyLetterCase)
{
    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(QDir(dbFolder).filePath(QStringLiteral("SrcSafe.ini")), QStringLiteral("admin"), QString());
    EXPECT_EQ(db->LoggedUser(), QStringLiteral("Admin"));
}

TEST_F(SsTest, OpenDatabaseRefusesBadIniUsersAndPasswords)
{
    addUser(QStringLiteral("joe"), QStringLiteral("secret"));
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
        {bad.fileName(), QStringLiteral("joe"), QStringLiteral("secret"), ESS_BAD_DATABASE, QStringLiteral("Data_Path")},
        {iniPath(), QStringLiteral("nobody"), QString(), ESS_BAD_LOGIN, QStringLiteral("not found")},
        {iniPath(), QStringLiteral("joe"), QStringLiteral("wrong"), ESS_BAD_LOGIN, QStringLiteral("Invalid password")},
        {iniPath(), QStringLiteral("joe"), QString(32, u'x'), DISP_E_OVERFLOW, QStringLiteral("too long")},
    };
    for (const Case &c : cases) {
        auto db = CreateVSSDatabaseObject();
        auto e = expectError([&] { db->OpenDatabase(c.ini, c.user, c.password); });
        EXPECT_EQ(e.code(), c.code) << c.user.toStdString();
        EXPECT_NE(e.helpContext(), 0);
        EXPECT_TRUE(e.message().contains(c.messagePart)) << e.message().toStdString();
    }
    EXPECT_EQ(open(QStringLiteral("JOE"), QStringLiteral("secret"))->LoggedUser(), QStringLiteral("joe"));
}

TEST_F(SsTest, PasswordsAreStoredOnlyAsSlowHashes)
{
    addUser(QStringLiteral("joe"), QStringLiteral("PlainSecret"));
    QFile data(QDir(dbFolder).filePath(QStringLiteral("data/vss.db")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray bytes = data.readAll();
    QFile wal(data.fileName() + QStringLiteral("-wal"));
    wal.open(QIODevice::ReadOnly);
    const QByteArray walBytes = wal.readAll();
    EXPECT_FALSE(bytes.contains("PlainSecret"));
    EXPECT_FALSE(walBytes.contains("PlainSecret"));
    EXPECT_TRUE(bytes.contains("$argon2id$") || walBytes.contains("$argon2id$"));
}

TEST_F(SsTest, CallsBeforeOpenDatabaseFailClearly)
{
    auto db = CreateVSSDatabaseObject();
    auto e = expectError([&] { db->LookUpItem(QStringLiteral("$/")); });
    EXPECT_EQ(e.code(), ESS_NOT_OPEN);
}

TEST_F(SsTest, LookUpItemAcceptsAllPathFormsAndRefusesMissingPaths)
{
    auto db = open();
    db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("Proj"), QString());
    addFile(db, QStringLiteral("$/Proj"), QStringLiteral("Unit1.pas"), "one");
    for (const QString &path : {QStringLiteral("$/Proj/Unit1.pas"), QStringLiteral("/Proj/Unit1.pas"),
                                QStringLiteral("Proj/unit1.PAS"), QStringLiteral("$/proj/Unit1.pas")}) {
        EXPECT_EQ(db->LookUpItem(path)->ItemPath(), QStringLiteral("$/Proj/Unit1.pas")) << path.toStdString();
    }
    EXPECT_EQ(db->LookUpItem(QStringLiteral("/"))->ItemPath(), QStringLiteral("$/"));
    for (const QString &path : {QStringLiteral("$/Nope"), QStringLiteral("$/Proj/Unit2.pas"),
                                QStringLiteral("$/Proj/Unit1.pas/x")}) {
        auto e = expectError([&] { db->LookUpItem(path); });
        EXPECT_EQ(e.code(), ESS_NOT_FOUND) << path.toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

TEST_F(SsTest, ActiveProjectIsKeptPerUserAndMustBeAProject)
{
    addUser(QStringLiteral("joe"));
    auto admin = open();
    admin->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("A"), QString());
    addFile(admin, QStringLiteral("$/A"), QStringLiteral("f.txt"), "x");
    admin->SetActiveProjectPath(QStringLiteral("/a"));
    EXPECT_EQ(open()->ActiveProjectPath(), QStringLiteral("$/A"));
    EXPECT_EQ(open(QStringLiteral("joe"))->ActiveProjectPath(), QStringLiteral("$/"));
    EXPECT_EQ(expectError([&] { admin->SetActiveProjectPath(QStringLiteral("$/A/f.txt")); }).code(), ESS_WRONG_KIND);
}

TEST_F(SsTest, TheDatabaseAnswersTheSourceSafe6InterfaceIdentifier)
{
    std::shared_ptr<IVSSUnknown> db = open();
    EXPECT_TRUE(vssQueryInterface<IVSSDatabase>(db, IID_IVSSDatabase6));
    EXPECT_TRUE(vssQueryInterface<IVSSDatabase>(db, IID_IVSSDatabase));
    EXPECT_FALSE(db->QueryInterface(IID_IVSSVersion));
}

} // namespace qgt::ss::test
