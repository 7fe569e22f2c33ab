// Two users with check-outs of one file, through the real SS program: the
// second to check in merges the first one's version with SS Checkin or
// SS Merge.
#include "SsTestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Seven lines, each holding one constant; a test that changes different lines on each side gets a
// clean merge, and the same line gives a conflict.
const QByteArray Base = "unit f;\ninterface\nconst A = 1;\nconst B = 2;\nconst C = 3;\nimplementation\nend.\n";

// $/P holds f.txt; Admin works in work/a (the project's working folder),
// joe in work/joe. Multiple check-outs are allowed and both have f.txt
// checked out at version 1.
class SsMerge : public SsTestDatabase {
protected:
    // The inner block lets the admin's database object go out of scope before the SS program is
    // run.
    void SetUp() override
    {
        {
            auto admin = openAs("Admin", m_adminPassword);
            admin->SetAllowMultipleCheckouts(true);
            admin->AddUser("joe", "joe-pw", false);
        }
        ok({"Create", "$/P", "-C-"});
        ok({"Workfold", "$/P", work("a")});
        ok({"CP", "$/P"});
        writeFile(work("a/f.txt"), Base);
        ok({"Add", work("a/f.txt"), "-C-"});
        // Admin checks out into the working folder work/a, and joe into work/joe through -GL and
        // his own environment, so both hold version 1.
        ok({"Checkout", "$/P/f.txt", "-M", "-C-"});
        ok({"Checkout", "$/P/f.txt", "-M", "-C-", "-GL" + work("joe")}, joe());
    }

    // SSUSER and SSPWD make SS log in as joe without a -Y switch.
    QProcessEnvironment joe() const
    {
        QProcessEnvironment env = environment();
        env.insert("SSUSER", "joe");
        env.insert("SSPWD", "joe-pw");
        return env;
    }

    // Fails the test on a non-zero exit and prints the arguments and stderr; returns stdout for
    // further checks.
    QString ok(const QStringList &args, const QProcessEnvironment &env = {})
    {
        const SsRun r = ss(args, env);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }

    // joe checks in `theirs` as version 2; Admin's working file becomes `yours`.
    void joeChecksIn(const QByteArray &theirs, const QByteArray &yours)
    {
        writeFile(work("joe/f.txt"), theirs);
        // Joe's check-in makes version 2 while Admin's check-out still counts from version 1, so
        // Admin's check-out becomes stale.
        ok({"Checkin", "$/P/f.txt", "-CJoe's change", "-GL" + work("joe")}, joe());
        writeFile(work("a/f.txt"), yours);
    }

    QByteArray latest()
    {
        const QString folder = work("latest");
        // Gets into a separate folder; -GWR replaces the writable copy a previous call may have
        // left there.
        ok({"Get", "$/P/f.txt", "-GL" + folder, "-GWR"});
        return readFile(QDir(folder).filePath("f.txt"));
    }

    static QByteArray replaced(QByteArray text, const char *from, const char *to) { return text.replace(from, to); }
    QString local() const { return QDir::toNativeSeparators(work("a/f.txt")); }
    // Lists files named .~ss* in Admin's folder, hidden ones included, so a test can check that no
    // merge left temporary files behind.
    QStringList temporaryFiles() const { return QDir(work("a")).entryList({".~ss*"}, QDir::Files | QDir::Hidden); }
};

TEST_F(SsMerge, ACleanMergeIsCheckedInOnceTheUserSaysYes)
{
    // Theirs changes the A line and yours the C line, so the merge is clean.
    const QByteArray theirs = replaced(Base, "A = 1", "A = 10");
    const QByteArray yours = replaced(Base, "C = 3", "C = 30");
    joeChecksIn(theirs, yours);

    // No answer, -I-N and -I- refuse as before, without touching the file.
    for (const QStringList &no : {QStringList{}, QStringList{"-I-N"}, QStringList{"-I-"}}) {
        const SsRun refused = ss(QStringList{"Checkin", "f.txt"} + no);
        EXPECT_EQ(refused.exitCode, 100) << no.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains("has changed since you checked it out (version 2 is the latest); it has to "
                                         "be merged first"))
            << refused.err.toStdString();
        EXPECT_EQ(readFile(work("a/f.txt")), yours);
    }

    // -I-Y answers yes, so the merge happens first and the check-in makes version 3.
    const SsRun r = ss({"Checkin", "f.txt", "-I-Y", "-CMine, merged"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Merged the changes of version 2 into " + local() + "\nChecked in $/P/f.txt (version 3)\n");
    // The expected merge carries both changes: A = 10 from joe and C = 30 from Admin.
    const QByteArray merged = replaced(theirs, "C = 3", "C = 30");
    EXPECT_EQ(readFile(work("a/f.txt")), merged);
    EXPECT_EQ(latest(), merged);
    // -#1 shows only the newest entry, which has to carry this check-in's comment.
    EXPECT_TRUE(ok({"History", "f.txt", "-#1"}).contains("Mine, merged"));
    // Joe and Admin have both checked in, so no check-out is left.
    EXPECT_EQ(ok({"Status", "$/P"}), "No checked out files found.\n");
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(SsMerge, TheQuestionIsAskedOnATerminal)
{
    // `script` gives SS a pseudo-terminal, so the question is really asked; the test is skipped
    // where the tool is missing.
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        GTEST_SKIP() << "no `script` to give SS a terminal";
    joeChecksIn(replaced(Base, "A = 1", "A = 10"), replaced(Base, "C = 3", "C = 30"));
    for (const char *answer : {"n\n", "y\n"}) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(work());
        // -q keeps script quiet, -e passes on the child's exit code, -c runs the command, and
        // /dev/null throws away the typescript.
        p.start(script, {"-q", "-e", "-c", qgt::test::programPath("SS") + " Checkin $/P/f.txt", "/dev/null"});
        ASSERT_TRUE(p.waitForStarted(10000));
        // The answer is written at once and sits in the terminal's input until the prompt reads
        // it.
        p.write(answer);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(said.contains("Version 2 of $/P/f.txt was checked in since your check-out. Merge its changes "
                                  "into "
                                  + local() + "? (Y/N)"))
            << said.toStdString();
        // "n" leaves the check-in refused with 100; "y" merges and checks in. Because "y" comes
        // second, the latest version ends up with both changes.
        EXPECT_EQ(p.exitCode(), *answer == 'y' ? 0 : 100) << said.toStdString();
    }
    EXPECT_EQ(latest(), replaced(replaced(Base, "A = 1", "A = 10"), "C = 3", "C = 30"));
}

TEST_F(SsMerge, AConflictIsWrittenIntoTheFileAndBlocksTheCheckInUntilMarkedResolved)
{
    // Both sides change the B line differently, so the merge must conflict.
    joeChecksIn(replaced(Base, "B = 2", "B = 20"), replaced(Base, "B = 2", "B = 200"));
    const SsRun r = ss({"Checkin", "f.txt", "-I-Y", "-C-"});
    EXPECT_EQ(r.exitCode, 100);
    EXPECT_EQ(r.err, "$/P/f.txt: 1 conflict merging version 2 into " + local()
                         + "; resolve them, then check the file in with SS Checkin -MR\n");
    // The conflict is written as three-part markers: yours, the common version 1 and joe's version
    // 2, with the other lines merged around them.
    EXPECT_EQ(readFile(work("a/f.txt")), "unit f;\ninterface\nconst A = 1;\n<<<<<<< yours\nconst B = 200;\n"
                                         "||||||| version 1\nconst B = 2;\n=======\nconst B = 20;\n>>>>>>> version 2\n"
                                         "const C = 3;\nimplementation\nend.\n");
    EXPECT_TRUE(ok({"History", "f.txt", "-#1"}).contains("Version 2"));

    // Every client refuses the check-in until the user says it is resolved.
    writeFile(work("a/f.txt"), replaced(Base, "B = 2", "B = 220"));
    for (const QStringList &again : {QStringList{"Checkin", "f.txt", "-I-Y"}, QStringList{"Merge", "f.txt"}}) {
        const SsRun refused = ss(again);
        EXPECT_EQ(refused.exitCode, 100) << again.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains("The merge of version 2 of $/P/f.txt into " + local()
                                         + " left conflicts that are not marked resolved"))
            << refused.err.toStdString();
    }
    {
        auto admin = openAs("Admin", m_adminPassword);
        auto file = admin->LookUpItem("$/P/f.txt");
        try {
            // The automation interface refuses too, and the check-out record still holds version
            // 1.
            file->CheckInFile("through the automation interface", work("a/f.txt"), 0);
            ADD_FAILURE() << "the automation interface checked in an unresolved merge";
        } catch (const EVSSAutomationError &e) {
            EXPECT_TRUE(e.message().contains("not marked resolved")) << e.message().toStdString();
        }
        EXPECT_EQ(file->CheckoutRecords()->EntryAt(1)->HolderVersion(), 1)
            << "the add-in still sees a stale check-out and refuses it";
    }

    // -MR marks the merge resolved and checks in without merging again, so the output has no
    // "Merged" line.
    const SsRun resolved = ss({"Checkin", "f.txt", "-MR", "-CResolved"});
    ASSERT_EQ(resolved.exitCode, 0) << resolved.err.toStdString();
    EXPECT_EQ(resolved.out,
              "Marked the merge of version 2 into " + local() + " resolved\nChecked in $/P/f.txt (version 3)\n");
    EXPECT_EQ(latest(), replaced(Base, "B = 2", "B = 220"));
    EXPECT_TRUE(ok({"History", "f.txt", "-#1"}).contains("Resolved"));
    // An -M value other than R is refused, and the message names the switch.
    const SsRun wrongSwitch = ss({"Checkin", "f.txt", "-MX"});
    EXPECT_EQ(wrongSwitch.exitCode, 100);
    EXPECT_TRUE(wrongSwitch.err.contains("-MX")) << wrongSwitch.err.toStdString();
}

TEST_F(SsMerge, MergeBringsTheChangesInWithoutCheckingIn)
{
    const QByteArray theirs = replaced(Base, "A = 1", "A = 10");
    // Yours changes only the last line, so the merge is clean.
    joeChecksIn(theirs, replaced(Base, "end.", "end. { mine }"));
    const SsRun r = ss({"Merge", "f.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Merged the changes of version 2 into " + local() + "\n");
    const QByteArray merged = replaced(theirs, "end.", "end. { mine }");
    EXPECT_EQ(readFile(work("a/f.txt")), merged);
    // Merge alone leaves the database at joe's version.
    EXPECT_EQ(latest(), theirs) << "nothing was checked in";
    {
        auto admin = openAs("Admin", m_adminPassword);
        // After the merge the check-out counts from version 2, so a plain check-in is accepted
        // afterwards.
        EXPECT_EQ(admin->LookUpItem("$/P/f.txt")->CheckoutRecords()->EntryAt(1)->HolderVersion(), 2)
            << "the check-out counts from the merged version, so the add-in checks it in too";
    }
    // Merging the whole project covers f.txt, which is now up to date, so only the "No version"
    // line is printed.
    EXPECT_EQ(ok({"Merge", "$/P"}), "No version of $/P/f.txt was checked in since your check-out\n");
    EXPECT_EQ(ok({"Checkin", "f.txt", "-C-"}), "Checked in $/P/f.txt (version 3)\n");
    EXPECT_EQ(latest(), merged);

    const SsRun help = ss({"Help"});
    EXPECT_TRUE(help.out.contains("Merge")) << help.out.toStdString();
    EXPECT_TRUE(ss({"Help", "Merge"}).out.contains("||||||| version 3"));
    EXPECT_TRUE(ss({"Help", "Checkin"}).out.contains("-MR"));
}

TEST_F(SsMerge, ABinaryFileIsNeverMerged)
{
    // The explicit length of 11 keeps the zero bytes, which make the file binary.
    const QByteArray bytes("GIF89a\0\1\2\3\n", 11);
    writeFile(work("a/logo.gif"), bytes);
    ok({"Add", work("a/logo.gif"), "-C-"});
    ok({"Checkout", "logo.gif", "-M", "-C-"});
    ok({"Checkout", "$/P/logo.gif", "-M", "-C-", "-GL" + work("joe")}, joe());
    writeFile(work("joe/logo.gif"), QByteArray("GIF89a\0\1\2\4\n", 11));
    ok({"Checkin", "$/P/logo.gif", "-C-", "-GL" + work("joe")}, joe());
    const QByteArray mine("GIF89a\0\1\2\5\n", 11);
    writeFile(work("a/logo.gif"), mine);
    // Both a -I-Y check-in and Merge refuse the binary file with exit code 100 and leave the
    // working copy untouched.
    for (const QStringList &args : {QStringList{"Checkin", "logo.gif", "-I-Y"}, QStringList{"Merge", "logo.gif"}}) {
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 100) << args.join(' ').toStdString();
        EXPECT_EQ(r.err, "$/P/logo.gif: $/P/logo.gif is a binary file; only text files can be merged\n");
        EXPECT_EQ(readFile(work("a/logo.gif")), mine);
    }
}

TEST_F(SsMerge, AFileWhoseProjectWasDeletedMeanwhileIsLeftAlone)
{
    const QByteArray yours = replaced(Base, "C = 3", "C = 30");
    joeChecksIn(replaced(Base, "A = 1", "A = 10"), yours);
    // Joe deletes the project after his check-in; both commands must fail naming $/P and leave the
    // working file and folder untouched.
    ok({"Delete", "$/P"}, joe());
    for (const QStringList &args : {QStringList{"Checkin", "$/P/f.txt", "-I-Y"}, QStringList{"Merge", "$/P/f.txt"}}) {
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 100) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("$/P")) << r.err.toStdString();
        EXPECT_EQ(readFile(work("a/f.txt")), yours);
    }
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(SsMerge, AChangeCheckedInThroughAShareIsMerged)
{
    // $/Q gets a share of f.txt, so $/P/f.txt and $/Q/f.txt are one file; CP $/P then makes $/P
    // current again for later commands.
    ok({"Create", "$/Q", "-C-"});
    ok({"CP", "$/Q"});
    ok({"Share", "$/P/f.txt", "-C-"});
    ok({"CP", "$/P"});
    // joe works through the share: the same file.
    ok({"Undocheckout", "$/P/f.txt", "-G-", "-GL" + work("joe")}, joe());
    ok({"Checkout", "$/Q/f.txt", "-M", "-C-", "-GL" + work("joeq")}, joe());
    writeFile(work("joeq/f.txt"), replaced(Base, "A = 1", "A = 10"));
    ok({"Checkin", "$/Q/f.txt", "-C-", "-GL" + work("joeq")}, joe());
    writeFile(work("a/f.txt"), replaced(Base, "C = 3", "C = 30"));

    // Admin's check-in through $/P must see joe's $/Q check-in as version 2 of the same file.
    const SsRun r = ss({"Checkin", "$/P/f.txt", "-I-Y", "-C-"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Merged the changes of version 2")) << r.out.toStdString();
    const QByteArray both = replaced(replaced(Base, "A = 1", "A = 10"), "C = 3", "C = 30");
    EXPECT_EQ(latest(), both);
    // The $/Q path shows the same merged content.
    ok({"Get", "$/Q/f.txt", "-GL" + work("q"), "-GWR"});
    EXPECT_EQ(readFile(work("q/f.txt")), both);
}

// A merge killed (SIGKILL) while it writes leaves the working file as it
// was; one killed after the rename, before anything is recorded, leaves it
// fully merged. Either way the next merge ends the job.
TEST_F(SsMerge, AKilledMergeLeavesTheWorkingFileWhole)
{
    const QByteArray theirs = replaced(Base, "A = 1", "A = 10");
    QByteArray yours = replaced(Base, "C = 3", "C = 30");
    // 20000 extra lines make the merged file large enough that the kill can land between two
    // writes.
    for (int k = 0; k < 20000; ++k)
        yours += "// line " + QByteArray::number(k) + " of my long comment\n"; // more than one write
    joeChecksIn(theirs, yours);
    const QByteArray merged = replaced(yours, "A = 1", "A = 10");

    for (const char *point : {"half-written", "renamed"}) {
        QProcessEnvironment env = environment();
        // The variable makes SS kill itself at the named point; the test expects exit code -1 from
        // a killed run.
        env.insert("QGT_TEST_KILL_MERGE", point);
        const SsRun killed = ss({"Merge", "f.txt"}, env);
        EXPECT_EQ(killed.exitCode, -1) << point << ": not killed\n" << killed.err.toStdString();
        // Killed while half-written, the file is still yours; killed after the rename, it is fully
        // merged.
        EXPECT_EQ(readFile(work("a/f.txt")), QByteArray(point == std::string("renamed") ? merged : yours)) << point;
        auto admin = openAs("Admin", m_adminPassword);
        // In both cases the check-out still counts from version 1, since nothing was recorded.
        EXPECT_EQ(admin->LookUpItem("$/P/f.txt")->CheckoutRecords()->EntryAt(1)->HolderVersion(), 1)
            << point << ": nothing was recorded";
    }
    // The file is merged already: merging again changes nothing in it.
    EXPECT_EQ(ok({"Merge", "f.txt"}), "Merged the changes of version 2 into " + local() + "\n");
    EXPECT_EQ(readFile(work("a/f.txt")), merged);
    EXPECT_TRUE(temporaryFiles().isEmpty());
    // After the completed merge, the check-in is accepted as version 3.
    EXPECT_EQ(ok({"Checkin", "f.txt", "-C-"}), "Checked in $/P/f.txt (version 3)\n");
}

} // namespace
