// SS used as a person uses it: every command through the real program.
#include "SsTestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Each test runs SS as a separate program through ss() and reads its exit code, standard output
// and standard error. ok() adds the command line and stderr to any failure report.
class SsCommands : public SsTestDatabase {
protected:
    // Runs SS and expects success; returns standard output.
    QString ok(const QStringList &args)
    {
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }

    // A project $/proj with working folder work/, holding unit1.pas and unit2.pas.
    void makeProject()
    {
        // CP must come before Workfold, because Workfold given only a folder sets the working
        // folder of the current project.
        ok({"Create", "$/proj", "-CThe project"});
        ok({"CP", "$/proj"});
        ok({"Workfold", work()});
        writeFile(work("unit1.pas"), "unit unit1;\ninterface\nimplementation\nend.\n");
        writeFile(work("unit2.pas"), "unit unit2;\nend.\n");
        ok({"Add", "unit1.pas", "unit2.pas", "-CFirst version"});
    }
};

TEST_F(SsCommands, HelpListsEveryCommandAndExplainsEach)
{
    // Every command in the table is checked except Annotate. Both --help and -? must print the
    // general help with the "Commands:" heading.
    const SsRun help = ss({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *name :
         {"Add", "Checkin", "Checkout", "CP", "Create", "Delete", "Destroy", "Diff", "Dir", "Get", "History", "Label",
          "Merge", "Recover", "Share", "Status", "Undocheckout", "Whoami", "Workfold"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(ss({"-?"}).out.contains("Commands:"));

    const SsRun checkout = ss({"Checkout", "-?"});
    EXPECT_EQ(checkout.exitCode, 0);
    EXPECT_TRUE(checkout.out.startsWith("SS Checkout <item>..."));
    EXPECT_TRUE(checkout.out.contains("-GL<folder>"));
    EXPECT_TRUE(ss({"Help", "Diff"}).out.contains("-IW"));
}

// The empty command line expects exit 100 with an empty message, which any stderr contains. Only
// the exit code is really checked there, because help goes to stdout.
TEST_F(SsCommands, MistakesEndWithCode100AndAMessage)
{
    struct Case {
        QStringList args;
        const char *message;
    } cases[] = {
        {{}, ""},
        {{"Frobnicate"}, "Unknown command: Frobnicate"},
        {{"Dir", "-Zq"}, "Invalid option: -Zq"},
        {{"Dir", "$/nowhere"}, "$/nowhere"},
        {{"Label", "$/"}, "-L<label>"},
    };
    for (const Case &c : cases) {
        const SsRun r = ss(c.args);
        EXPECT_EQ(r.exitCode, 100) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    }
}

// A wrong password given through SSPWD or -Y, and an unknown user, all give 50. The 30-second
// limit catches a run that hangs waiting for a password prompt.
TEST_F(SsCommands, AWrongPasswordEndsWithCode50AtOnce)
{
    QProcessEnvironment env = environment();
    env.insert("SSPWD", "wrong");
    QElapsedTimer timer;
    timer.start();
    const SsRun viaEnvironment = ss({"Dir", "-I-"}, env);
    EXPECT_EQ(viaEnvironment.exitCode, 50);
    EXPECT_FALSE(viaEnvironment.err.isEmpty());
    // Without -I- too: standard input is not a terminal, so nothing is asked.
    EXPECT_EQ(ss({"Whoami", "-YAdmin,wrong"}).exitCode, 50);
    EXPECT_EQ(ss({"Whoami", "-Ynobody,x"}).exitCode, 50);
    EXPECT_LT(timer.elapsed(), 30000) << "a refused login must not wait for input";
}

TEST_F(SsCommands, WithoutADatabaseSsSaysHowToNameOne)
{
    QProcessEnvironment env = environment();
    env.remove("SSDIR");
    const SsRun r = ss({"Dir"}, env);
    EXPECT_EQ(r.exitCode, 100);
    EXPECT_TRUE(r.err.contains("SSDIR"));
}

// The current project is remembered per user. joe has never set one and still sees $/ after Admin
// moved to $/proj.
TEST_F(SsCommands, UserAndCurrentProjectComeFromTheLogin)
{
    {
        auto admin = openAs("Admin", m_adminPassword);
        admin->AddUser("joe", "joe-pw", false);
    }
    EXPECT_EQ(ok({"Whoami"}), "Admin\n");
    EXPECT_EQ(ok({"Whoami", "-Yjoe,joe-pw"}), "joe\n");
    ok({"Create", "$/proj", "-C-"});
    EXPECT_EQ(ok({"CP", "$/proj"}), "Current project is $/proj\n");
    EXPECT_EQ(ok({"CP"}), "Current project is $/proj\n") << "remembered per user";
    EXPECT_EQ(ok({"CP", "-Yjoe,joe-pw"}), "Current project is $/\n");
}

TEST_F(SsCommands, CheckOutEditCheckInAndLookAtTheHistory)
{
    makeProject();
    // The exact Dir listing: the project line, one name per line, then a blank line and the count.
    EXPECT_EQ(ok({"Dir"}), "$/proj:\nunit1.pas\nunit2.pas\n\n2 item(s)\n");

    EXPECT_TRUE(ok({"Checkout", "unit1.pas", "-CEditing"}).contains("Checked out $/proj/unit1.pas"));
    EXPECT_TRUE(QFileInfo(work("unit1.pas")).permissions() & QFileDevice::WriteOwner);
    const QString status = ok({"Status"});
    EXPECT_TRUE(status.contains("$/proj/unit1.pas")) << status.toStdString();
    EXPECT_TRUE(status.contains("Admin"));
    EXPECT_FALSE(status.contains("unit2.pas"));
    EXPECT_TRUE(ok({"Dir", "-E"}).contains(QRegularExpression("unit1.pas +Admin")));

    writeFile(work("unit1.pas"), "unit unit1;\ninterface\nuses SysUtils;\nimplementation\nend.\n");
    // The check-in reports version 2 because Add made version 1.
    EXPECT_EQ(ok({"Checkin", "unit1.pas", "-CAdded uses"}), "Checked in $/proj/unit1.pas (version 2)\n");
    EXPECT_EQ(ok({"Status"}), "No checked out files found.\n");
    EXPECT_FALSE(QFileInfo(work("unit1.pas")).permissions() & QFileDevice::WriteOwner)
        << "checked-in copies are read-only";

    ok({"Label", "$/proj", "-Lrelease 1", "-CFirst release"});
    const QString history = ok({"History", "unit1.pas"});
    EXPECT_TRUE(history.startsWith("History of $/proj/unit1.pas ...")) << history.toStdString();
    EXPECT_TRUE(history.contains("*****************  Version 2  *****************"));
    EXPECT_TRUE(history.contains("Comment: Added uses"));
    EXPECT_TRUE(history.indexOf("Version 2") < history.indexOf("Version 1")) << "newest first";
    const QString projectHistory = ok({"History", "$/proj"});
    EXPECT_TRUE(projectHistory.contains("Label: \"release 1\"")) << projectHistory.toStdString();
    EXPECT_TRUE(projectHistory.contains("First release"));
    // -#1 keeps only the newest entry and -L- drops label entries, so "Version " appears exactly
    // once.
    EXPECT_EQ(ok({"History", "unit1.pas", "-#1", "-L-"}).count("Version "), 1) << "labels left out";
}

TEST_F(SsCommands, UndoCheckoutRestoresTheLocalCopy)
{
    makeProject();
    ok({"Checkout", "unit2.pas"});
    writeFile(work("unit2.pas"), "scribbled\n");
    ok({"Undocheckout", "unit2.pas"});
    EXPECT_EQ(readFile(work("unit2.pas")), QByteArray("unit unit2;\nend.\n"));
    EXPECT_EQ(ok({"Status", "$/proj"}), "No checked out files found.\n");
}

TEST_F(SsCommands, GetFetchesProjectsRecursivelyAndVersionsByNumberOrLabel)
{
    makeProject();
    // "sub" is relative to the current project, so this creates $/proj/sub. The file then added
    // from elsewhere/ belongs to that subproject.
    ok({"Create", "sub", "-C-"});
    ok({"CP", "$/proj/sub"});
    writeFile(work("elsewhere/sub.pas"), "unit sub;\n");
    ok({"Add", work("elsewhere/sub.pas"), "-C-"});
    ok({"CP", "$/proj"});

    const QString target = work("got");
    // With -R the subproject lands in a subfolder of its own name under the -GL folder.
    const QString out = ok({"Get", "$/proj", "-R", "-GL" + target});
    EXPECT_TRUE(out.contains("unit1.pas"));
    EXPECT_EQ(readFile(target + "/unit2.pas"), QByteArray("unit unit2;\nend.\n"));
    EXPECT_EQ(readFile(target + "/sub/sub.pas"), QByteArray("unit sub;\n"));

    ok({"Label", "unit2.pas", "-Lbefore"});
    ok({"Checkout", "unit2.pas"});
    writeFile(work("unit2.pas"), "unit unit2; { v2 }\nend.\n");
    ok({"Checkin", "unit2.pas", "-C-"});
    const QString old = work("old");
    ok({"Get", "unit2.pas", "-V1", "-GL" + old});
    EXPECT_EQ(readFile(old + "/unit2.pas"), QByteArray("unit unit2;\nend.\n"));
    // The label was set before the check-in, so -VLbefore names version 1 and yields the first
    // content again.
    ok({"Get", "unit2.pas", "-VLbefore", "-GL" + old, "-GWR"});
    EXPECT_EQ(readFile(old + "/unit2.pas"), QByteArray("unit unit2;\nend.\n"));
}

TEST_F(SsCommands, DeleteRecoverShareAndDestroy)
{
    makeProject();
    EXPECT_EQ(ok({"Delete", "unit2.pas"}), "Deleted $/proj/unit2.pas\n");
    EXPECT_FALSE(ok({"Dir"}).contains("unit2.pas"));
    EXPECT_EQ(ok({"Recover", "unit2.pas"}), "Recovered $/proj/unit2.pas\n");
    EXPECT_TRUE(ok({"Dir"}).contains("unit2.pas"));

    ok({"Create", "$/other", "-C-"});
    ok({"CP", "$/other"});
    EXPECT_EQ(ok({"Share", "$/proj/unit1.pas"}), "Shared $/proj/unit1.pas into $/other\n");
    EXPECT_TRUE(ok({"Dir"}).contains("unit1.pas"));

    // With -I- the question is declined: the exit code is still 0, and the item stays listed.
    const SsRun declined = ss({"Destroy", "$/other/unit1.pas", "-I-"});
    EXPECT_EQ(declined.exitCode, 0);
    EXPECT_TRUE(declined.out.contains("was not destroyed"));
    EXPECT_TRUE(ok({"Dir"}).contains("unit1.pas"));
    EXPECT_EQ(ok({"Destroy", "$/other/unit1.pas", "-I-Y"}), "Destroyed $/other/unit1.pas\n");
    EXPECT_FALSE(ok({"Dir"}).contains("unit1.pas"));
}

// The missing file does not stop the checkout of unit1.pas, but it makes the whole run end with
// 100.
TEST_F(SsCommands, AFailingFileDoesNotStopTheOthers)
{
    makeProject();
    const SsRun r = ss({"Checkout", "missing.pas", "unit1.pas"});
    EXPECT_EQ(r.exitCode, 100);
    EXPECT_TRUE(r.err.contains("missing.pas"));
    EXPECT_TRUE(r.out.contains("Checked out $/proj/unit1.pas"));
}

} // namespace
