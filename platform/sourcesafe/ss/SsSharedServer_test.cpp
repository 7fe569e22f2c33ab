// Two SS clients against one database server, as two developers on two
// machines: each with a working folder and a user of their own.
#include "SsTestDatabase.h"

#include "Integrity.h"
#include "Session.h"
#include "SqliteDb.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <memory>

namespace {

// Fixture that moves the test database onto the PostgreSQL test server and gives Admin, joe and
// ann each a working folder of their own ("machine-<user>" under the work folder); every SS run
// made through ok() or start() uses that user's login and folder.
class SsSharedServer : public SsTestDatabase {
protected:
    void SetUp() override
    {
        // GTEST_SKIP inside moveDatabaseToServer only leaves that helper, so SetUp must check
        // IsSkipped() itself before touching the database.
        moveDatabaseToServer();
        if (IsSkipped())
            return;
        auto admin = openAs(QStringLiteral("Admin"), m_adminPassword);
        // The passwords follow the "<user>-pw" pattern that as() rebuilds, so a new user added
        // here must keep it.
        admin->AddUser(QStringLiteral("joe"), QStringLiteral("joe-pw"), false);
        admin->AddUser(QStringLiteral("ann"), QStringLiteral("ann-pw"), false);
        admin.reset();
        // $/proj is created by the SS child, run as Admin in Admin's own folder.
        ok(QStringLiteral("Admin"), {"Create", "$/proj", "-C-"});
    }
    QString iniPath() const { return QDir(m_databaseFolder).filePath(QStringLiteral("srcsafe.ini")); }
    QString folderOf(const QString &user) const { return work(QStringLiteral("machine-") + user); }
    QProcessEnvironment as(const QString &user) const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("SSUSER"), user);
        // Admin gets the fixture's password and any other name gets "<name>-pw": as("joe") sets
        // SSUSER=joe and SSPWD=joe-pw.
        env.insert(QStringLiteral("SSPWD"), user == u"Admin" ? m_adminPassword : user + QStringLiteral("-pw"));
        return env;
    }
    QString ok(const QString &user, const QStringList &args)
    {
        // The folder is made first because SS is started with it as its working directory.
        QDir().mkpath(folderOf(user));
        const SsRun r = ss(args, as(user), folderOf(user));
        // A non-fatal check, so the test goes on and the output is still returned after a failed
        // run.
        EXPECT_EQ(r.exitCode, 0) << user.toStdString() << ": " << args.join(' ').toStdString() << "\n"
                                 << r.err.toStdString();
        return r.out;
    }
    // The caller owns the returned process and must wait for it; the tests hold it in a
    // unique_ptr.
    QProcess *start(const QString &user, const QStringList &args) { return startSs(args, as(user), folderOf(user)); }
    // Every user's working folder of $/proj is their own folder.
    void addFiles(const QStringList &names)
    {
        for (const QString &user : {QStringLiteral("Admin"), QStringLiteral("joe"), QStringLiteral("ann")}) {
            QDir().mkpath(folderOf(user));
            ok(user, {"Workfold", "$/proj", folderOf(user)});
        }
        QStringList add{"Add", "-C-"};
        for (const QString &name : names) {
            // Each file starts as "first <name>\n", the exact text the killed check-in test
            // expects for a file left at version 1.
            writeFile(QDir(folderOf(QStringLiteral("Admin"))).filePath(name), "first " + name.toUtf8() + "\n");
            add << QDir(folderOf(QStringLiteral("Admin"))).filePath(name);
        }
        // CP makes $/proj Admin's current project, so the Add that follows puts the files there.
        ok(QStringLiteral("Admin"), {"CP", "$/proj"});
        ok(QStringLiteral("Admin"), add);
    }
    QStringList integrityProblems()
    {
        // Checks the server's tables directly, not through SS; an empty list means no problem was
        // found.
        auto session = qgt::ss::Session::open(iniPath(), QStringLiteral("Admin"), m_adminPassword);
        return qgt::ss::checkIntegrity(*session->db);
    }
};

TEST_F(SsSharedServer, CheckInsOfDifferentFilesByTwoClientsAtOnceBothLand)
{
    addFiles({"a.txt", "b.txt"});
    ok(QStringLiteral("joe"), {"Checkout", "$/proj/a.txt", "-C-"});
    ok(QStringLiteral("ann"), {"Checkout", "$/proj/b.txt", "-C-"});
    writeFile(QDir(folderOf(QStringLiteral("joe"))).filePath(QStringLiteral("a.txt")), "joe's change\n");
    writeFile(QDir(folderOf(QStringLiteral("ann"))).filePath(QStringLiteral("b.txt")), "ann's change\n");

    // Both check-ins are started before either is waited for, so they run against the server at
    // the same time.
    std::unique_ptr<QProcess> joe(start(QStringLiteral("joe"), {"Checkin", "$/proj/a.txt", "-Cby joe"}));
    std::unique_ptr<QProcess> ann(start(QStringLiteral("ann"), {"Checkin", "$/proj/b.txt", "-Cby ann"}));
    for (QProcess *p : {joe.get(), ann.get()}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    auto db = openAs(QStringLiteral("Admin"), m_adminPassword);
    const struct {
        const char *path, *content, *user;
    } landed[] = {{"$/proj/a.txt", "joe's change\n", "joe"}, {"$/proj/b.txt", "ann's change\n", "ann"}};
    for (const auto &l : landed) {
        auto item = db->LookUpItem(QString::fromLatin1(l.path));
        // Version 1 is the Add, so 2 means exactly one check-in landed for the file.
        EXPECT_EQ(item->LatestVersion(), 2) << l.path;
        EXPECT_EQ(item->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT) << l.path;
        QString got = work(QStringLiteral("check/") + QFileInfo(QString::fromLatin1(l.path)).fileName());
        QDir().mkpath(QFileInfo(got).absolutePath());
        item->FetchFile(got, 0);
        EXPECT_EQ(readFile(got), QByteArray(l.content)) << l.path;
        // History entry 1 must carry the user who checked in, so each client recorded its own
        // SSUSER.
        EXPECT_EQ(item->HistoryList(0)->EntryAt(1)->UserName(), QString::fromLatin1(l.user)) << l.path;
    }
    // Each client sees the other's check-in.
    const QString history = ok(QStringLiteral("ann"), {"History", "$/proj/a.txt"});
    EXPECT_TRUE(history.contains(QStringLiteral("by joe"))) << history.toStdString();
    EXPECT_EQ(integrityProblems(), QStringList());
}

TEST_F(SsSharedServer, AClientKilledInTheMiddleOfACheckInLeavesTheOldVersionsAndAConsistentServer)
{
    constexpr int Files = 4;
    QStringList names;
    for (int i = 0; i < Files; ++i)
        names << QStringLiteral("f%1.bin").arg(i);
    addFiles(names);
    ok(QStringLiteral("joe"), {"Checkout", "$/proj", "-C-"});
    std::vector<QByteArray> newContent;
    for (int i = 0; i < Files; ++i) {
        // 12 << 20 is 12 MiB per file, 48 MiB for the four files.
        QByteArray bytes(12 << 20, Qt::Uninitialized); // incompressible, so storing takes a while
        // Seeded with i + 1, so every file differs yet each run is repeatable; size / 4 words fill
        // all the bytes.
        QRandomGenerator(quint32(i + 1)).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        writeFile(QDir(folderOf(QStringLiteral("joe"))).filePath(names[i]), bytes);
        newContent.push_back(bytes);
    }
    // The server's database grows as soon as the rows are written, committed
    // or not: the check-in is killed once it has stored a good part.
    auto watcher = qgt::ss::Session::open(iniPath(), QStringLiteral("Admin"), m_adminPassword);
    const auto size = [&] {
        auto q = watcher->db->query("SELECT pg_database_size(current_database())");
        return q->step() ? q->int64(0) : 0;
    };
    const std::int64_t before = size();
    std::unique_ptr<QProcess> p(start(QStringLiteral("joe"), {"Checkin", "$/proj", "-C-"}));
    ASSERT_TRUE(p->waitForStarted(10000));
    // Polls every 5 ms until the database has grown by 16 << 20 bytes (16 MiB, more than one 12
    // MiB file) or SS has exited.
    while (p->state() == QProcess::Running && size() < before + (16 << 20))
        p->waitForFinished(5);
    p->kill();
    p->waitForFinished();
    // A normal exit means the check-in completed before the kill, so the test would prove nothing
    // and stops.
    ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << "the check-in finished before it could be killed";

    EXPECT_EQ(integrityProblems(), QStringList());
    auto db = openAs(QStringLiteral("joe"), QStringLiteral("joe-pw"));
    for (int i = 0; i < Files; ++i) {
        auto item = db->LookUpItem(QStringLiteral("$/proj/") + names[i]);
        QString got = work(QStringLiteral("check/") + names[i]);
        QDir().mkpath(QFileInfo(got).absolutePath());
        item->FetchFile(got, 0);
        // Each file must be wholly old or wholly new: still at version 1, checked out to joe and
        // unchanged, or else at version 2 with joe's bytes.
        if (item->LatestVersion() == 1) {
            EXPECT_EQ(item->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME) << i;
            EXPECT_EQ(readFile(got), "first " + names[i].toUtf8() + "\n") << i;
        } else {
            EXPECT_EQ(item->LatestVersion(), 2) << i;
            EXPECT_TRUE(readFile(got) == newContent[size_t(i)]) << i;
        }
    }
    // The in-process handle is dropped before the SS children run again.
    db.reset();
    // The other client works on, and the killed one finishes its check-in.
    ok(QStringLiteral("ann"), {"Dir", "$/proj"});
    // Checking in again finishes the files the killed run left; Status then has to report none
    // checked out.
    ok(QStringLiteral("joe"), {"Checkin", "$/proj", "-C-"});
    EXPECT_EQ(ok(QStringLiteral("joe"), {"Status", "$/proj"}), "No checked out files found.\n");
    EXPECT_EQ(integrityProblems(), QStringList());
}

} // namespace
