// One process with a database open twice (the IDE logged in as two users,
// or the explorer opened on the database the project already uses) while
// SS runs beside it: what the process writes afterwards must reach SS.
#include "SsTestDatabase.h"

namespace {

using SsSharedFile = SsTestDatabase;

TEST_F(SsSharedFile, WritesOfAProcessWithTheDatabaseOpenTwiceStayVisibleAfterSsExits)
{
    auto first = openAs(QStringLiteral("Admin"), m_adminPassword);
    first->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("Before"), QString());
    auto second = openAs(QStringLiteral("Admin"), m_adminPassword);
    ASSERT_EQ(second->LookUpItem(QStringLiteral("$/Before"))->ItemKind(), VSSITEM_PROJECT);

    // SS opens and closes the database; it must not take it for unused.
    const SsRun before = ss({QStringLiteral("Dir"), QStringLiteral("$/")});
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    ASSERT_TRUE(before.out.contains(QStringLiteral("$Before"))) << before.out.toStdString();

    first->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("AfterFirst"), QString());
    second->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("AfterSecond"), QString());
    const SsRun after = ss({QStringLiteral("Dir"), QStringLiteral("$/")});
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_TRUE(after.out.contains(QStringLiteral("$AfterFirst"))) << after.out.toStdString();
    EXPECT_TRUE(after.out.contains(QStringLiteral("$AfterSecond"))) << after.out.toStdString();
}

} // namespace
