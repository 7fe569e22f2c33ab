// Two people check out the same file at the same moment: exactly one wins.
#include "SsTestDatabase.h"

#include <QDir>
#include <memory>

namespace {

// Run against the database folder's own SQLite file, and against a server
// (the two clients then stand for two machines).
class SsConcurrency : public SsTestDatabase, public ::testing::WithParamInterface<bool> {
protected:
    // A true parameter moves the database to a server before the test; false keeps the database
    // folder's own SQLite file.
    void SetUp() override
    {
        if (GetParam())
            moveDatabaseToServer();
    }
};

TEST_P(SsConcurrency, OfTwoSimultaneousExclusiveCheckoutsExactlyOneSucceeds)
{
    {
        auto admin = openAs(QStringLiteral("Admin"), m_adminPassword);
        admin->AddUser(QStringLiteral("joe"), QStringLiteral("joe-pw"), false);
        admin->AddUser(QStringLiteral("ann"), QStringLiteral("ann-pw"), false);
        admin->SetAllowMultipleCheckouts(true); // exclusivity must come from the request itself
    }
    writeFile(work(QStringLiteral("unit1.pas")), "unit unit1;\n");
    ASSERT_EQ(ss({QStringLiteral("Create"), QStringLiteral("$/proj"), QStringLiteral("-C-")}).exitCode, 0);
    ASSERT_EQ(ss({QStringLiteral("CP"), QStringLiteral("$/proj")}).exitCode, 0);
    ASSERT_EQ(ss({QStringLiteral("Add"), work(QStringLiteral("unit1.pas")), QStringLiteral("-C-")}).exitCode, 0);

    // Several rounds give the race more chances to show up. In each round both processes are
    // started before either is waited on, so their requests overlap.
    for (int round = 0; round < 4; ++round) {
        std::unique_ptr<QProcess> procs[2];
        const char *users[2] = {"joe,joe-pw", "ann,ann-pw"};
        for (int i = 0; i < 2; ++i) {
            const QString folder = work(QStringLiteral("user%1").arg(i));
            QDir().mkpath(folder);
            procs[i].reset(
                startSs({QStringLiteral("Checkout"), QStringLiteral("$/proj/unit1.pas"), QStringLiteral("-GL") + folder,
                         QStringLiteral("-I-"), QStringLiteral("-Y") + QString::fromLatin1(users[i])},
                        environment()));
        }
        // Exit codes other than 0 and 100 count in neither tally, so a crash or a login failure
        // also fails the checks below.
        int succeeded = 0, refused = 0;
        QString messages;
        for (auto &p : procs) {
            ASSERT_TRUE(p->waitForFinished(60000));
            const int code = p->exitCode();
            succeeded += code == 0;
            refused += code == 100;
            messages += QString::fromUtf8(p->readAllStandardError());
        }
        EXPECT_EQ(succeeded, 1) << "round " << round << ": " << messages.toStdString();
        EXPECT_EQ(refused, 1) << "round " << round;

        auto admin = openAs(QStringLiteral("Admin"), m_adminPassword);
        // Exactly one checkout record must exist even though the database allows multiple
        // checkouts. Entries are read from index 1.
        auto records = admin->LookUpItem(QStringLiteral("$/proj/unit1.pas"))->CheckoutRecords();
        EXPECT_EQ(records->EntryCount(), 1) << "round " << round;
        // Release it for the next round, as whoever holds it.
        const QString holder = records->EntryAt(1)->HolderName();
        // The holder's index picks both the login and the -GL folder it checked out to. -G- leaves
        // that copy alone, so the next round starts with the file free.
        const int index = holder.compare(QStringLiteral("joe"), Qt::CaseInsensitive) == 0 ? 0 : 1;
        ASSERT_EQ(ss({QStringLiteral("Undocheckout"), QStringLiteral("$/proj/unit1.pas"), QStringLiteral("-G-"),
                      QStringLiteral("-GL") + work(QStringLiteral("user%1").arg(index)), QStringLiteral("-I-"),
                      QStringLiteral("-Y") + QString::fromLatin1(users[index])})
                      .exitCode,
                  0);
    }
}

// Names the two instances after the store they run against, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Stores, SsConcurrency, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &param) {
    return param.param ? "Postgres" : "Sqlite";
});

} // namespace
