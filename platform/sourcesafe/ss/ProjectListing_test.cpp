// SS Dir of a project read in one snapshot: the listing is what a walk
// through the item objects gives, on both stores, and the requests a
// listing makes do not grow with the number of files.
#include "SsCommands.h"
#include "SsTestDatabase.h"
#include "StoreBackend.h"

#include <QDir>

namespace {

class SsTreeListing : public SsTestDatabase, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            moveDatabaseToServer();
    }

    QString ok(const QStringList &args)
    {
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }

    // $/src with files in it, in sub and sub/deeper, in zsub, an empty
    // project, a deleted file and a deleted project; two files checked out
    // by Admin, one by joe.
    void makeTree()
    {
        for (const char *rel :
             {"b.txt", "A.txt", "sub/c.txt", "sub/deeper/d.txt", "zsub/e.txt", "zsub/f.txt", "gone/g.txt", "h.txt"})
            writeFile(work(QStringLiteral("src/") + QLatin1String(rel)), QByteArray(rel) + "\n");
        QDir().mkpath(work("src/empty"));
        ok({"Add", "src", "-R", "-C-"});
        openAs("Admin", m_adminPassword)->AddUser("joe", "joe-pw", false);
        ok({"Delete", "$/src/gone", "$/src/h.txt"});
        ok({"Checkout", "$/src/A.txt", "$/src/sub/deeper/d.txt", "-G-", "-C-", "-GL" + work("mine")});
        ok({"Checkout", "$/src/zsub/e.txt", "-G-", "-C-", "-Yjoe,joe-pw", "-GL" + work("joes")});
    }

    // What SS Dir printed before it read the tree in one snapshot: a walk
    // through the item objects, the reference the listing must match.
    static void walk(IVSSItem &project, bool recursive, bool extended, bool files, QString &out, bool &first)
    {
        if (!first)
            out += u'\n';
        first = false;
        out += project.ItemPath() + QStringLiteral(":\n");
        auto children = project.ChildItems(false);
        std::vector<std::shared_ptr<IVSSItem>> projects;
        int count = 0;
        for (int i = 1; i <= children->EntryCount(); ++i) {
            auto child = children->EntryAt(i);
            if (child->ItemKind() == VSSITEM_PROJECT) {
                out += u'$' + child->ShortName() + u'\n';
                projects.push_back(child);
                ++count;
            }
        }
        for (int i = 1; files && i <= children->EntryCount(); ++i) {
            auto child = children->EntryAt(i);
            if (child->ItemKind() != VSSITEM_FILE)
                continue;
            ++count;
            QStringList holders;
            auto records = child->CheckoutRecords();
            for (int r = 1; extended && r <= records->EntryCount(); ++r)
                holders << records->EntryAt(r)->HolderName();
            if (holders.isEmpty())
                out += child->ShortName() + u'\n';
            else
                out += child->ShortName().leftJustified(24) + u' ' + holders.join(u',') + u'\n';
        }
        out += QStringLiteral("\n%1 item(s)\n").arg(count);
        for (const auto &sub : projects)
            if (recursive)
                walk(*sub, recursive, extended, files, out, first);
    }

    QString reference(const QStringList &projects, bool recursive, bool extended, bool files)
    {
        auto db = openAs("Admin", m_adminPassword);
        QString out;
        bool first = true;
        for (const QString &path : projects)
            walk(*db->LookUpItem(path), recursive, extended, files, out, first);
        return out;
    }

    // Runs SS in this process (as the program does) and counts the
    // requests its store makes.
    std::uint64_t requestsOf(const QStringList &args)
    {
        const QProcessEnvironment env = environment();
        for (const char *name : {"SSDIR", "SSUSER", "SSPWD"})
            qputenv(name, env.value(QLatin1String(name)).toUtf8());
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(work());
        QString out, err;
        QTextStream o(&out), e(&err);
        const std::uint64_t before = qgt::ss::storeRequests();
        const int code = qgt::ss::runSs(args, o, e);
        const std::uint64_t used = qgt::ss::storeRequests() - before;
        QDir::setCurrent(cwd);
        for (const char *name : {"SSDIR", "SSUSER", "SSPWD"})
            qunsetenv(name);
        EXPECT_EQ(code, 0) << args.join(' ').toStdString() << "\n" << err.toStdString();
        return used;
    }
};

TEST_P(SsTreeListing, ATreesListingIsWhatTheItemObjectsShowInEveryForm)
{
    if (IsSkipped())
        return;
    makeTree();
    EXPECT_EQ(ok({"Dir", "$/src/sub", "-R", "-E"}), "$/src/sub:\n"
                                                    "$deeper\n"
                                                    "c.txt\n"
                                                    "\n"
                                                    "2 item(s)\n"
                                                    "\n"
                                                    "$/src/sub/deeper:\n"
                                                    "d.txt                    Admin\n"
                                                    "\n"
                                                    "1 item(s)\n");
    struct Case {
        QStringList args;
        QStringList projects;
        bool recursive, extended, files;
    };
    for (const Case &c : {
             Case{{"Dir", "$/src", "-R"}, {"$/src"}, true, false, true},
             Case{{"Dir", "$/src", "-R", "-E"}, {"$/src"}, true, true, true},
             Case{{"Dir", "$/src", "-R", "-F-"}, {"$/src"}, true, false, false},
             Case{{"Dir", "$/src", "-R", "-E", "-F-"}, {"$/src"}, true, true, false},
             Case{{"Dir", "$/src"}, {"$/src"}, false, false, true},
             Case{{"Dir", "$/src", "-E"}, {"$/src"}, false, true, true},
             Case{{"Dir", "$/", "-R", "-E"}, {"$/"}, true, true, true},
             Case{{"Dir", "$/src/zsub", "$/src/sub", "-R"}, {"$/src/zsub", "$/src/sub"}, true, false, true},
             Case{{"Dir", "$/src/empty"}, {"$/src/empty"}, false, false, true},
         })
        EXPECT_EQ(ok(c.args), reference(c.projects, c.recursive, c.extended, c.files))
            << c.args.join(' ').toStdString();
    EXPECT_EQ(ok({"Dir", "$/src/zsub/e.txt", "-E"}), "e.txt joe\n");

    // What changes under the listing shows in the next one.
    ok({"Recover", "$/src/gone"});
    ok({"Delete", "$/src/sub"});
    EXPECT_EQ(ok({"Dir", "$/src", "-R", "-E"}), reference({"$/src"}, true, true, true));
    const SsRun missing = ss({"Dir", "$/src/sub", "-R"});
    EXPECT_EQ(missing.exitCode, 100);
    EXPECT_TRUE(missing.err.contains("$/src/sub")) << missing.err.toStdString();
}

TEST_P(SsTreeListing, ListingsAndStatusOfATreeMakeAsManyRequestsForTwoHundredFilesAsForTenAndAGetOneMorePerFile)
{
    if (IsSkipped())
        return;
    const QStringList folders = {"one", "two", "two/three", "four"};
    // Diff compares with the working folder, where the tree was added from:
    // its first run may record what it hashed, the second only reads.
    const QList<QStringList> commands = {
        {"Dir", "$/src", "-R"}, {"Dir", "$/src", "-R", "-E"}, {"Status", "$/src", "-R"}, {"Diff", "$/src", "-R"}};
    std::vector<std::uint64_t> small, large;
    std::uint64_t gets[2] = {};
    for (auto *counts : {&small, &large}) {
        const int files = counts == &small ? 10 : 200;
        const QString top = counts == &small ? QStringLiteral("small") : QStringLiteral("large");
        for (int i = 0; i < files; ++i)
            writeFile(work(QStringLiteral("%1/src/%2/f%3.txt").arg(top, folders[i % folders.size()]).arg(i)),
                      QByteArray::number(i) + "\n");
        // The two trees are $/src in turn, the first one destroyed.
        if (counts == &large)
            ok({"Destroy", "$/src", "-I-Y"});
        const SsRun add = ss({"Add", "src", "-R", "-C-"}, {}, work(top));
        ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
        ok({"Checkout", "$/src/one/f0.txt", "-G-", "-C-", "-GL" + work("mine")});
        ok({"Workfold", "$/src", work(top + "/src")});
        ok({"Diff", "$/src", "-R"});
        for (const QStringList &command : commands)
            counts->push_back(requestsOf(command));
        gets[counts == &large] = requestsOf({"Get", "$/src", "-R", "-GL" + work(top + "/got")});
    }
    for (qsizetype i = 0; i < commands.size(); ++i)
        EXPECT_EQ(large[size_t(i)], small[size_t(i)]) << commands[i].join(' ').toStdString();
    // A get remembers each file it wrote (one statement each); the contents
    // come many to a statement.
    const std::uint64_t moreFiles = 200 - 10;
    EXPECT_LE(gets[1] - gets[0], moreFiles + moreFiles / 8) << gets[0] << " requests for 10 files";
    EXPECT_EQ(readFile(work("large/got/two/three/f2.txt")), "2\n");
}

INSTANTIATE_TEST_SUITE_P(Stores, SsTreeListing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "Postgres" : "Sqlite"; });

} // namespace
