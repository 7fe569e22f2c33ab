// SS Status of a project: the check-outs of its files (with -R, of the whole
// tree) in the order of the tree, by every user or one (-U).
#include "SsTestDatabase.h"

#include <QDir>
#include <QRegularExpression>

namespace {

class SsProjectStatus : public SsTestDatabase {
protected:
    // Fails the test, showing the command and its error output, on any exit code other than 0, but
    // still returns the output.
    QString ok(const QStringList &args)
    {
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }

    // $/src: a.txt, b.txt, sub/c.txt, sub/deeper/d.txt, zsub/e.txt; Admin
    // has a, d and e checked out, joe has c.
    void makeCheckouts()
    {
        for (const char *rel : {"a.txt", "b.txt", "sub/c.txt", "sub/deeper/d.txt", "zsub/e.txt"})
            writeFile(work(QStringLiteral("src/") + QLatin1String(rel)), QByteArray(rel) + "\n");
        ok({"Add", "src", "-R", "-C-"});
        openAs("Admin", m_adminPassword)->AddUser("joe", "joe-pw", false);
        ok({"Checkout", "$/src/a.txt", "$/src/sub/deeper/d.txt", "$/src/zsub/e.txt", "-G-", "-C-",
            "-GL" + work("mine")});
        // Checks the file out as joe, into a folder of his own, so that two holders and two local
        // copies appear.
        ok({"Checkout", "$/src/sub/c.txt", "-G-", "-C-", "-Yjoe,joe-pw", "-GL" + work("joes")});
    }

    // The File and User columns of each line after the heading.
    static QStringList filesAndUsers(const QString &status)
    {
        QStringList out;
        const QStringList lines = status.split(u'\n', Qt::SkipEmptyParts);
        // Starts at 1 to skip the heading line; a path holds no space, so the text before the
        // first space is the whole File column.
        for (qsizetype i = 1; i < lines.size(); ++i)
            out << lines[i].section(u' ', 0, 0) + u' ' + lines[i].mid(33).section(u' ', 0, 0);
        return out;
    }
};

TEST_F(SsProjectStatus, ATreesCheckOutsAreListedSubProjectsFirstThenFilesInNameOrder)
{
    makeCheckouts();
    const QString all = ok({"Status", "$/src", "-R"});
    EXPECT_TRUE(all.startsWith("File                             User         Version  Date             Local copy\n"))
        << all.toStdString();
    // The sub-projects come first: sub, with its own deeper before c.txt, then zsub. The file
    // a.txt comes last, and b.txt is absent because it has no check-out.
    EXPECT_EQ(filesAndUsers(all), QStringList({"$/src/sub/deeper/d.txt Admin", "$/src/sub/c.txt joe",
                                               "$/src/zsub/e.txt Admin", "$/src/a.txt Admin"}))
        << all.toStdString();
    // Version, date and the local copy of each.
    const QRegularExpression line(
        QStringLiteral("^\\$/src/sub/c.txt +joe +1 +\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d +(.*)$"),
        QRegularExpression::MultilineOption);
    const auto match = line.match(all);
    ASSERT_TRUE(match.hasMatch()) << all.toStdString();
    // The local copy is the -GL folder plus the file name, shown with native separators.
    EXPECT_EQ(match.captured(1), QDir::toNativeSeparators(work("joes/c.txt")));

    struct Case {
        QStringList args;
        QStringList listed;
    };
    for (const Case &c : {
             // A bare -U keeps Admin's check-outs only, Admin being the user the runs here are
             // made as; -Ujoe keeps joe's.
             Case{{"Status", "$/src", "-R", "-U"},
                  {"$/src/sub/deeper/d.txt Admin", "$/src/zsub/e.txt Admin", "$/src/a.txt Admin"}},
             Case{{"Status", "$/src", "-R", "-Ujoe"}, {"$/src/sub/c.txt joe"}},
             Case{{"Status", "$/src"}, {"$/src/a.txt Admin"}},
             Case{{"Status", "$/src/sub", "-R"}, {"$/src/sub/deeper/d.txt Admin", "$/src/sub/c.txt joe"}},
             Case{{"Status", "$/src/sub/c.txt"}, {"$/src/sub/c.txt joe"}},
             Case{{"Status", "$/src/zsub", "$/src/sub/deeper"},
                  {"$/src/zsub/e.txt Admin", "$/src/sub/deeper/d.txt Admin"}},
         })
        EXPECT_EQ(filesAndUsers(ok(c.args)), c.listed) << c.args.join(' ').toStdString();

    // When nothing matches, a single message line is printed instead of the heading.
    EXPECT_EQ(ok({"Status", "$/src", "-R", "-Unobody"}), "No checked out files found.\n");
    ok({"Undocheckout", "$/src/sub/c.txt", "-G-", "-Yjoe,joe-pw"});
    // e.txt is still checked out, but deleting its project hides it from the walk.
    ok({"Delete", "$/src/zsub"});
    EXPECT_EQ(filesAndUsers(ok({"Status", "$/src", "-R"})),
              QStringList({"$/src/sub/deeper/d.txt Admin", "$/src/a.txt Admin"}))
        << "a deleted project is not walked";
}

} // namespace
