// ssadmin copy between the two stores: a database copied from its folder's
// SQLite file to a server and back answers every question as before.
#include "SsTestDatabase.h"

#include "PgTestServer.h"
#include "Session.h"
#include "SqliteDb.h"
#include "ssengine/DatabaseFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class SsCopy : public SsTestDatabase {
protected:
    // Runs ss with the given arguments and returns its standard output; a nonzero exit fails the
    // test and reports the command line and standard error.
    QString ok(const QStringList &args, const QProcessEnvironment &env = {})
    {
        const SsRun r = ss(args, env);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }
    // Runs the ssadmin program in the fixture's environment. Unlike ss, nothing is checked here,
    // so the caller decides which exit code counts as success.
    SsRun ssadmin(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(qgt::test::programPath(QStringLiteral("ssadmin")), args);
        SsRun r;
        // Waits up to 120000 ms, two minutes. After a timeout the result keeps SsRun's default
        // fields and the process's output is not read.
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // The fixture's environment with SSDIR pointing at one database folder, so ss commands act on
    // that database and not on the fixture's own.
    QProcessEnvironment at(const QString &folder) const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("SSDIR"), folder);
        return env;
    }
    // A history with everything a copy must keep: projects, several
    // versions, a binary file, a share, labels, a deleted file, a check-out
    // left open, working folders, users and the check-out option.
    void makeHistory()
    {
        // Users and the check-out option are set through the object model as Admin. Multiple
        // check-outs must be allowed for Admin and joe to both check out m.txt below. The object
        // is released before the ss commands run.
        auto admin = openAs(QStringLiteral("Admin"), m_adminPassword);
        admin->AddUser(QStringLiteral("joe"), QStringLiteral("joe-pw"), false);
        admin->AddUser(QStringLiteral("Ann"), QString(), true);
        admin->SetAllowMultipleCheckouts(true);
        admin.reset();
        ok({"Create", "$/proj", "-C-"});
        ok({"Create", "$/proj/sub", "-C-"});
        ok({"Create", "$/other", "-C-"});
        ok({"Workfold", "$/proj", work("proj")});
        ok({"Workfold", "$/other", work("other")});
        writeFile(work("proj/a.txt"), "alpha 1\n");
        // The explicit size of 11 keeps the embedded zero bytes, which a plain C string would cut
        // off at the first one.
        writeFile(work("proj/b.bin"), QByteArray("\0\1\2binary\0", 11));
        writeFile(work("proj/gone.txt"), "deleted later\n");
        // 3 << 20 is 3145728 bytes of 'c', plus "end\n", for 3145732 bytes in all.
        writeFile(work("proj/sub/c.txt"), QByteArray(3 << 20, 'c') + "end\n"); // several chunks
        // CP makes $/proj the current project, so the Add that follows puts the files there.
        ok({"CP", "$/proj"});
        ok({"Add", work("proj/a.txt"), work("proj/b.bin"), work("proj/gone.txt"), "-Cfirst"});
        ok({"CP", "$/proj/sub"});
        ok({"Add", work("proj/sub/c.txt"), "-C-"});
        ok({"CP", "$/proj"});
        // Versions 2, 3 and 4 of a.txt; the label goes on after version 3 is checked in, so it
        // falls in the middle of the history.
        for (int v = 2; v <= 4; ++v) {
            ok({"Checkout", "$/proj/a.txt", "-C-"});
            writeFile(work("proj/a.txt"), "alpha " + QByteArray::number(v) + "\n");
            ok({"Checkin", "$/proj/a.txt", QStringLiteral("-Cversion %1").arg(v)});
            if (v == 3)
                ok({"Label", "$/proj", "-LRelease 1", "-Cthe first release"});
        }
        ok({"CP", "$/other"});
        ok({"Share", "$/proj/a.txt", "-Cshared"});
        ok({"Delete", "$/proj/gone.txt"});
        // b.bin is left checked out, so its check-out record must survive the copies.
        ok({"Checkout", "$/proj/b.bin", "-C-"});
        // A merge whose conflict waits to be resolved.
        ok({"CP", "$/proj"});
        writeFile(work("proj/m.txt"), "base\n");
        ok({"Add", work("proj/m.txt"), "-C-"});
        // Admin checks out version 1 non-exclusively (-M). joe checks out into his own folder
        // (-GL) and checks in version 2 ("theirs"). Admin's local copy then changes to "yours", so
        // the merge below conflicts.
        ok({"Checkout", "$/proj/m.txt", "-M", "-C-"});
        QProcessEnvironment joe = environment();
        joe.insert(QStringLiteral("SSUSER"), QStringLiteral("joe"));
        joe.insert(QStringLiteral("SSPWD"), QStringLiteral("joe-pw"));
        ok({"Checkout", "$/proj/m.txt", "-M", "-C-", "-GL" + work("joe")}, joe);
        writeFile(work("joe/m.txt"), "theirs\n");
        ok({"Checkin", "$/proj/m.txt", "-C-", "-GL" + work("joe")}, joe);
        writeFile(work("proj/m.txt"), "yours\n");
        // Exit code 100 here means the merge stopped on the conflict, which leaves Admin's
        // check-out with a merge still to resolve.
        EXPECT_EQ(ss({"Merge", "$/proj/m.txt"}).exitCode, 100);
    }
    // What a user can ask of a database: the tree, every item's history and
    // every version's bytes.
    QString describe(const QString &folder)
    {
        // Everything below is read from the database in `folder` only, so two folders give equal
        // text only when their contents agree.
        const QProcessEnvironment env = at(folder);
        QString text = ok({"Dir", "$/", "-R"}, env);
        // The object model is opened on the folder's srcsafe.ini as Admin, with the same password
        // for every folder.
        auto db = CreateVSSDatabaseObject();
        db->OpenDatabase(QDir(folder).filePath(QStringLiteral("srcsafe.ini")), QStringLiteral("Admin"),
                         m_adminPassword);
        text += QStringLiteral("users: ") + db->UserNames().join(u',') + u'\n';
        text += QStringLiteral("multiple: %1\n").arg(db->AllowMultipleCheckouts());
        // Check-outs with what only the engine keeps of them: the version a
        // merge waits to be resolved up to.
        auto session = qgt::ss::Session::open(QDir(folder).filePath(QStringLiteral("srcsafe.ini")),
                                              QStringLiteral("Admin"), m_adminPassword);
        // ORDER BY item, user fixes the row order, so the text comes out the same whichever store
        // answers.
        auto q = session->db->query("SELECT item, user, version, unresolved_merge FROM checkouts ORDER BY item, user");
        while (q->step())
            text += QStringLiteral("checkout %1 %2 %3 %4\n")
                        .arg(q->int64(0))
                        .arg(q->text(1))
                        .arg(q->integer(2))
                        .arg(q->integer(3));
        // Walks the whole tree from the root, appending to the same text.
        describeItem(db->LookUpItem(QStringLiteral("$/")), env, text);
        return text;
    }
    // Appends one item's ss History output, every history entry and, for a file, its check-out
    // count and every version's size and leading bytes; then recurses into a project's children.
    void describeItem(const std::shared_ptr<IVSSItem> &item, const QProcessEnvironment &env, QString &text)
    {
        const QString path = item->ItemPath();
        // History is asked only of items not marked deleted. A deleted file such as gone.txt still
        // gets its entries from the object model below.
        if (!item->IsMarkedDeleted()) // SS names only items in use
            text += ok({"History", path}, env);
        // Entries are numbered from 1, as the loop expects.
        auto history = item->HistoryList(0);
        for (int i = 1; i <= history->EntryCount(); ++i) {
            auto v = history->EntryAt(i);
            // Dates are printed in ISO form with milliseconds, so a copy that loses sub-second
            // precision or changes a timestamp fails the comparison.
            text +=
                QStringLiteral("%1 #%2 %3 %4 %5 [%6] %7\n")
                    .arg(path)
                    .arg(v->VersionNumber())
                    .arg(v->UserName(), v->Date().toString(Qt::ISODateWithMs), v->Action(), v->Comment(), v->Label());
        }
        if (item->ItemKind() == VSSITEM_FILE) {
            text += QStringLiteral("checkouts: %1\n").arg(item->CheckoutRecords()->EntryCount());
            for (int v = 1; v <= item->LatestVersion(); ++v) {
                // One fetch path for each item path, reused for every version. The old file is
                // removed first so a fetch that writes nothing cannot leave an earlier version's
                // bytes to be read.
                QString got = work(QStringLiteral("fetched/%1").arg(qHash(path)));
                QDir().mkpath(QFileInfo(got).absolutePath());
                QFile::remove(got);
                item->VersionedItem(QString::number(v))->FetchFile(got, 0);
                const QByteArray bytes = readFile(got);
                // The size and at most the first 64 hex digits, which is 32 bytes of content; for
                // c.txt that is 3145732 bytes and a run of 'c'.
                text += QStringLiteral("%1;%2 %3 bytes %4\n")
                            .arg(path)
                            .arg(v)
                            .arg(bytes.size())
                            .arg(QString::fromLatin1(bytes.toHex().left(64)));
            }
            // Files have no children, so the walk ends here.
            return;
        }
        // ChildItems(true) also yields deleted items, which is why the check above asks
        // IsMarkedDeleted.
        auto children = item->ChildItems(true);
        for (int i = 1; i <= children->EntryCount(); ++i)
            describeItem(children->EntryAt(i), env, text);
    }
};

TEST_F(SsCopy, ADatabaseCopiedToAServerAndBackIsTheSameAndSound)
{
    // The test is skipped when no PostgreSQL test server is available, and the reason is given.
    auto *server = qgt::ss::test::PgTestServer::instance();
    if (!server)
        GTEST_SKIP() << "PostgreSQL store not tested: " << qgt::ss::test::PgTestServer::reason().toStdString();
    makeHistory();
    const QString onServer = QDir(m_dir.path()).filePath(QStringLiteral("on-server"));
    const QString back = QDir(m_dir.path()).filePath(QStringLiteral("back"));
    // "on-server" is a folder bound to a new, empty server database; "back" is a new folder
    // database. Both must be new, because copy refuses any other target.
    qgt::ss::createServerDatabase(onServer, server->newDatabase(), m_adminPassword);
    qgt::ss::createDatabase(back, m_adminPassword);

    // First copy: the fixture's database onto the server. Its report must include a "versions: "
    // count.
    const SsRun there = ssadmin({"copy", m_databaseFolder, onServer});
    ASSERT_EQ(there.exitCode, 0) << there.out.toStdString() << there.err.toStdString();
    EXPECT_TRUE(there.out.contains(QStringLiteral("versions: "))) << there.out.toStdString();
    const SsRun home = ssadmin({"copy", onServer, back});
    ASSERT_EQ(home.exitCode, 0) << home.out.toStdString() << home.err.toStdString();
    // ssadmin check must pass on the source and on both copies before the contents are compared.
    for (const QString &folder : {m_databaseFolder, onServer, back}) {
        const SsRun check = ssadmin({"-s", folder, "check"});
        EXPECT_EQ(check.exitCode, 0) << folder.toStdString() << "\n" << check.out.toStdString();
    }

    // The source description must contain the label and Admin's check-out of version 1 with a
    // merge pending up to version 2. Otherwise comparing against it would prove little.
    const QString original = describe(m_databaseFolder);
    EXPECT_TRUE(original.contains(QStringLiteral("Release 1"))) << original.toStdString();
    EXPECT_TRUE(original.contains(QRegularExpression(QStringLiteral("checkout \\d+ Admin 1 2\n"))))
        << original.toStdString();
    // Users, option, check-outs, history with dates and every version's bytes must match exactly
    // across all three stores.
    EXPECT_EQ(describe(onServer), original);
    EXPECT_EQ(describe(back), original);

    // The copies go on working: a new file gets a number of its own.
    writeFile(work("proj/new.txt"), "new\n");
    // The server copy must keep taking changes after the copy.
    ok({"CP", "$/proj"}, at(onServer));
    ok({"Add", work("proj/new.txt"), "-C-"}, at(onServer));
    EXPECT_TRUE(ok({"Dir", "$/proj"}, at(onServer)).contains(QStringLiteral("new.txt")));

    // A copy goes only into a new database.
    const SsRun again = ssadmin({"copy", m_databaseFolder, onServer});
    // A second copy into the now-used server database ends with code 100 and says it is not new.
    EXPECT_EQ(again.exitCode, 100);
    EXPECT_TRUE(again.err.contains(QStringLiteral("not new"))) << again.err.toStdString();
}

} // namespace
