// Merging a check-out made stale by another user's check-in, on the engine:
// the working file, the record on the check-out, and every check-in while a
// merge waits to be resolved.
#include "CheckoutMerge.h"
#include "Checkouts.h"
#include "MergedFile.h"
#include "SsTestFixture.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qgt::ss::test {

namespace {

const QByteArray Base = "one\ntwo\nthree\nfour\nfive\n";

// $/P/a.txt checked out by Admin (in <work>/p) and by joe (in <work>/joe),
// who then checks in version 2 with `theirs`.
class CheckoutMergeTest : public AcrossStores<OneFileTest> {
protected:
    // Multiple check-outs let Admin and joe hold a.txt together. `session` is the engine-level
    // Session the merge functions take, while `file` and `joeDb` go through the automation
    // interface.
    void SetUp() override
    {
        OneFileTest::SetUp();
        if (IsSkipped())
            return;
        db->SetAllowMultipleCheckouts(true);
        addUser(QStringLiteral("joe"));
        joeDb = open(QStringLiteral("joe"));
        session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
    }

    // The file starts at version 1. Admin's check-in of `base` makes version 2, and Admin checks
    // out again from 2. joe's check-in of `theirs` makes version 3, and `yours` is then written to
    // Admin's working file, so a merge always goes from base 2 to latest 3.
    void startWith(const QByteArray &base, const QByteArray &theirs, const QByteArray &yours, int flags = 0)
    {
        // Version 2 is the base both check out.
        file->CheckOutFile(QString(), local(), VSSFLAG_REPREPLACE);
        writeFile(local(), base);
        file->CheckInFile(QStringLiteral("base"), local(), flags);
        // The non-exclusive check-out is what lets joe check the same file out next.
        file->CheckOutFile(QString(), local(), VSSFLAG_REPREPLACE | VSSFLAG_CHKEXCLUSIVENO);
        auto joeFile = joeDb->LookUpItem(QStringLiteral("$/P/a.txt"));
        joeFile->CheckOutFile(QString(), joeLocal(), VSSFLAG_CHKEXCLUSIVENO);
        writeFile(joeLocal(), theirs);
        joeFile->CheckInFile(QStringLiteral("theirs"), joeLocal(), 0);
        writeFile(local(), yours);
    }

    QString joeLocal() const { return work(QStringLiteral("joe/a.txt")); }
    ItemRef ref() { return resolve(*session->db, QStringLiteral("$/P/a.txt"), false); }
    CheckoutRow mine() { return *checkoutOf(*session->db, ref().item, QStringLiteral("Admin")); }
    // Fetches the latest stored version into a folder of its own, so the comparison never reads
    // Admin's working file.
    QByteArray latestText()
    {
        QString got = work(QStringLiteral("got/a.txt"));
        file->FetchFile(got, VSSFLAG_REPREPLACE);
        return readFile(got);
    }

    std::shared_ptr<IVSSDatabase> joeDb;
    std::shared_ptr<Session> session;
};

} // namespace

TEST_P(CheckoutMergeTest, ACleanMergeWritesTheWorkingFileAndTheCheckOutCountsFromTheMergedVersion)
{
    startWith(Base, "one\nTWO\nthree\nfour\nfive\n", "one\ntwo\nthree\nfour\nFIVE\n");
    // The automation check-in refuses a check-out that counts from version 2 while version 3
    // exists; only an explicit merge moves it.
    EXPECT_EQ(expectError([&] { file->CheckInFile(QString(), local(), 0); }).code(), ESS_GENERIC)
        << "a stale check-out is still refused by the automation interface";

    const CheckoutMergeResult r = mergeCheckout(*session, ref(), QString());
    EXPECT_EQ(r.baseVersion, 2);
    EXPECT_EQ(r.mergedVersion, 3);
    EXPECT_EQ(r.conflicts, 0);
    EXPECT_EQ(QFileInfo(r.localPath), QFileInfo(local()));
    // TWO comes from joe's change and FIVE from Admin's, since the two edits touch different
    // lines.
    EXPECT_EQ(readFile(local()), QByteArray("one\nTWO\nthree\nfour\nFIVE\n"));
    EXPECT_TRUE(isWritable(local()));
    EXPECT_EQ(mine().version, 3);
    EXPECT_EQ(mine().unresolvedMerge, 0);
    EXPECT_TRUE(temporaryFiles(workFolder).isEmpty());

    file->CheckInFile(QStringLiteral("merged"), local(), 0);
    // The merge itself checks nothing in, so the merged text becomes version 4, one past joe's 3.
    EXPECT_EQ(file->LatestVersion(), 4);
    EXPECT_EQ(latestText(), QByteArray("one\nTWO\nthree\nfour\nFIVE\n"));
}

TEST_P(CheckoutMergeTest, ConflictsStayInTheWorkingFileAndBlockEveryCheckInUntilResolved)
{
    startWith(Base, "one\ntwo\nTHEIRS\nfour\nfive\n", "one\ntwo\nmine\nfour\nfive\n");
    const CheckoutMergeResult r = mergeCheckout(*session, ref(), QString());
    EXPECT_EQ(r.conflicts, 1);
    EXPECT_EQ(r.mergedVersion, 3);
    // The conflict block gives yours, the base and theirs in that order, each under the label
    // mergeCheckout passes.
    EXPECT_EQ(readFile(local()), QByteArray("one\ntwo\n<<<<<<< yours\nmine\n||||||| version 2\nthree\n=======\n"
                                            "THEIRS\n>>>>>>> version 3\nfour\nfive\n"));
    EXPECT_EQ(mine().version, 2);
    EXPECT_EQ(mine().unresolvedMerge, 3);

    // Neither a check-in nor another merge gets past the record, however
    // the file is fixed meanwhile.
    writeFile(local(), "one\ntwo\nmine and THEIRS\nfour\nfive\n");
    const EVSSAutomationError refused = expectError([&] { file->CheckInFile(QString(), local(), 0); });
    EXPECT_TRUE(refused.message().contains(QStringLiteral("version 3 of $/P/a.txt")))
        << refused.message().toStdString();
    EXPECT_TRUE(refused.message().contains(QStringLiteral("not marked resolved"))) << refused.message().toStdString();
    // A second merge fails in readSources with the same message the check-in gave.
    EXPECT_EQ(expectError([&] { mergeCheckout(*session, ref(), QString()); }).message(), refused.message());
    EXPECT_EQ(file->LatestVersion(), 3);

    EXPECT_EQ(resolveCheckoutMerge(*session, ref()), 3);
    EXPECT_EQ(mine().version, 3);
    EXPECT_EQ(mine().unresolvedMerge, 0);
    // The second call finds no pending merge and returns 0.
    EXPECT_EQ(resolveCheckoutMerge(*session, ref()), 0) << "resolving twice changes nothing";
    file->CheckInFile(QStringLiteral("resolved"), local(), 0);
    EXPECT_EQ(latestText(), QByteArray("one\ntwo\nmine and THEIRS\nfour\nfive\n"));
}

TEST_P(CheckoutMergeTest, NothingIsMergedWithoutANewerVersionOrIntoABinaryFile)
{
    // Up to date: nothing to do, nothing changes.
    file->CheckOutFile(QString(), local(), VSSFLAG_REPREPLACE);
    writeFile(local(), "my edit\n");
    CheckoutMergeResult r = mergeCheckout(*session, ref(), QString());
    EXPECT_FALSE(r.merged());
    // Nothing newer than version 1 exists, so mergedVersion stays at the base and the working file
    // keeps its edit.
    EXPECT_EQ(r.mergedVersion, 1);
    EXPECT_EQ(readFile(local()), QByteArray("my edit\n"));
    file->UndoCheckOutFile(local(), VSSFLAG_DELNOREPLACE);

    // A file kept as binary, and a text file whose new version holds a NUL.
    for (const auto &[flags, theirs] :
         {std::pair{VSSFLAG_BINBINARY, QByteArray("one\nTWO\n")}, std::pair{0, QByteArray("one\0two\n", 8)}}) {
        SCOPED_TRACE(flags);
        // Setting the flag before startWith stores the base and joe's version as binary, so
        // readState refuses the merge from the stored flag alone.
        if (flags)
            file->SetIsBinaryFile(true);
        startWith("one\ntwo\n", theirs, "ONE\ntwo\n");
        const EVSSAutomationError e = expectError([&] { mergeCheckout(*session, ref(), QString()); });
        EXPECT_TRUE(e.message().contains(QStringLiteral("binary"))) << e.message().toStdString();
        // A refused merge writes nothing and records nothing on the check-out.
        EXPECT_EQ(readFile(local()), QByteArray("ONE\ntwo\n"));
        EXPECT_EQ(mine().unresolvedMerge, 0);
        // Undoing the check-out and clearing the flag let the next case start over from startWith.
        file->UndoCheckOutFile(local(), VSSFLAG_DELNOREPLACE);
        file->SetIsBinaryFile(false);
    }
}

TEST_P(CheckoutMergeTest, TheSourcesOfAMergeAreTheCheckedOutVersionTheLatestAndTheWorkingFile)
{
    startWith(Base, "theirs\n", "yours\n");
    const MergeSources sources = readMergeSources(*session, ref(), QString());
    EXPECT_EQ(sources.base, Base);
    EXPECT_EQ(sources.theirs, QByteArray("theirs\n"));
    EXPECT_EQ(sources.yours, QByteArray("yours\n"));
    EXPECT_EQ(sources.state.baseVersion, 2);
    EXPECT_EQ(sources.state.latestVersion, 3);
    EXPECT_TRUE(sources.state.needsMerge());
    EXPECT_EQ(sources.state.itemPath, QStringLiteral("$/P/a.txt"));
}

QGT_ACROSS_STORES(CheckoutMergeTest);

// The merged text replaces the working file keeping its mode; a merge
// killed while writing leaves the file as it was and its temporary file,
// which the next merge of the file takes over.
TEST_F(SsTest, AMergedFileKeepsItsModeAndAKilledWriteLeavesTheFileAsItWas)
{
    const QString path = work(QStringLiteral("m/a.txt"));
    writeFile(path, "before\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    replaceWithMerged(path, "after\n");
    EXPECT_EQ(readFile(path), QByteArray("after\n"));
    EXPECT_TRUE(temporaryFiles(workFolder).isEmpty());
    // Masks off the file type bits, so the merged file must keep exactly the 0640 permissions it
    // had before.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The child sets the environment variable that makes replaceWithMerged kill its own process at
    // the "half-written" point. Exit code 3 means the kill point was never reached, which the
    // parent's WIFSIGNALED check catches.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("QGT_TEST_KILL_MERGE", "half-written", 1);
        try {
            replaceWithMerged(path, QByteArray(1 << 20, 'm'));
        } catch (...) {
        }
        ::_exit(3); // not killed: the kill point was not reached
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not killed at its kill point";
    EXPECT_EQ(readFile(path), QByteArray("after\n"));
    // The killed write leaves the file as it was plus exactly one temporary file.
    EXPECT_EQ(temporaryFiles(workFolder).size(), 1);

    // This replace takes the leftover temporary file over, so none remains afterwards.
    replaceWithMerged(path, "again\n");
    EXPECT_EQ(readFile(path), QByteArray("again\n"));
    EXPECT_TRUE(temporaryFiles(workFolder).isEmpty()) << "the next merge took the left file over";
    // Replacing a file that does not exist fails with ESS_IO rather than creating it.
    EXPECT_EQ(expectError([&] { replaceWithMerged(work(QStringLiteral("m/missing.txt")), "x"); }).code(), ESS_IO);
}

} // namespace qgt::ss::test
