/*
 * Parameterized tests, run once per store, that drive the file operations through the automation
 * objects: get, check-out, check-in, undo check-out, add and differs. Each test starts from the
 * fixture's file `$/P/a.txt`, whose version 1 holds "version 1\n" and whose user is Admin. The
 * tests check the local copy's content, its read-only mode and its time stamp, and the database's
 * check-out records and history. Refusals are checked by error code and help context, since
 * callers tell the writable-copy refusal apart by help context 0.
 */
#include "SsTestFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

namespace qgt::ss::test {

namespace {

class FileOpsTest : public AcrossStores<OneFileTest> {
protected:
    // Replaces any local copy at check-out, so a writable leftover is not refused, then writes the
    // text and checks it in as a new latest version.
    void checkInNewText(const QByteArray &text, int flags = 0)
    {
        file->CheckOutFile(QString(), local(), VSSFLAG_REPREPLACE | flags);
        writeFile(local(), text);
        file->CheckInFile(QStringLiteral("changed"), local(), 0);
    }
};

} // namespace

TEST_P(FileOpsTest, GetWritesTheWorkingFileReadOnlyUnlessAskedOtherwise)
{
    // An empty path makes the get use the working-folder path and write the resolved path back
    // into this variable.
    QString path;
    file->FetchFile(path, 0);
    EXPECT_EQ(QFileInfo(path).absoluteFilePath(), QFileInfo(local()).absoluteFilePath());
    EXPECT_EQ(readFile(local()), QByteArray("version 1\n"));
    EXPECT_FALSE(isWritable(local()));

    const QString other = work(QStringLiteral("other/a.txt"));
    QString otherPath = other;
    // VSSFLAG_USERRONO keeps the got copy writable. Default flags make it read-only.
    file->FetchFile(otherPath, VSSFLAG_USERRONO);
    EXPECT_TRUE(isWritable(other));
    EXPECT_EQ(readFile(other), QByteArray("version 1\n"));
}

// A writable local copy with no replace option, or with REPASK, is refused by both get and
// check-out with help context 0. The check-out throws before its record is inserted, so the status
// stays unchecked-out. REPSKIP leaves the edits alone and REPREPLACE overwrites them.
TEST_P(FileOpsTest, AWritableCopyIsRefusedWithHelpContextZeroAndLeftUntouched)
{
    writeFile(local(), "my edits");
    for (int flags : {0, VSSFLAG_REPASK}) {
        QString path = local();
        auto e = expectError([&] { file->FetchFile(path, flags); });
        EXPECT_EQ(e.helpContext(), 0);
        EXPECT_EQ(readFile(local()), QByteArray("my edits"));
        auto c = expectError([&] { file->CheckOutFile(QString(), local(), flags); });
        EXPECT_EQ(c.helpContext(), 0);
        EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    }
    QString path = local();
    file->FetchFile(path, VSSFLAG_REPSKIP);
    EXPECT_EQ(readFile(local()), QByteArray("my edits"));
    file->FetchFile(path, VSSFLAG_REPREPLACE);
    EXPECT_EQ(readFile(local()), QByteArray("version 1\n"));
}

TEST_P(FileOpsTest, FileTimeFollowsTheTimeOption)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    writeFile(local(), "v2");
    // Give the checked-in file an old modification time.
    file->CheckOutFile(QString(), local(), VSSFLAG_REPSKIP);
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    {
        QFile f(local());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }
    file->CheckInFile(QString(), local(), 0);
    // The history of version 2 lists the newest entry first. Its date is the version date that
    // TIMEUPD stamps on the file.
    const QDateTime checkedIn = file->VersionedItem(QStringLiteral("2"))->HistoryList(0)->EntryAt(1)->Date();
    struct Case {
        int flag;
        QDateTime expected;
    };
    for (const Case &c : {Case{VSSFLAG_TIMEMOD, old}, Case{VSSFLAG_TIMEUPD, checkedIn}}) {
        QString path = work(QStringLiteral("t/a.txt"));
        // CMPFAIL forces a rewrite each time. Otherwise the second case would find the content up
        // to date and leave the earlier time stamp.
        file->FetchFile(path, c.flag | VSSFLAG_REPREPLACE | VSSFLAG_USERRONO | VSSFLAG_CMPFAIL);
        // TIMEMOD should give the modification time recorded at check-in (ten days back), and
        // TIMEUPD the check-in date. A 1000 ms tolerance absorbs file-system time resolution.
        EXPECT_LE(std::abs(QFileInfo(path).lastModified().msecsTo(c.expected)), 1000) << c.flag;
    }
    QString path = work(QStringLiteral("t/a.txt"));
    file->FetchFile(path, VSSFLAG_TIMENOW | VSSFLAG_REPREPLACE | VSSFLAG_CMPFAIL);
    // TIMENOW gives a file time of 0, meaning the file keeps the time of its writing. `before` is
    // one second back, which allows for coarse time stamps.
    EXPECT_GE(QFileInfo(path).lastModified(), before);
}

TEST_P(FileOpsTest, CheckOutCheckInMakesANewVersionWithHistory)
{
    file->CheckOutFile(QStringLiteral("working"), local(), 0);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
    EXPECT_TRUE(isWritable(local()));
    auto records = file->CheckoutRecords();
    ASSERT_EQ(records->EntryCount(), 1);
    EXPECT_EQ(records->EntryAt(1)->HolderName(), QStringLiteral("Admin"));
    EXPECT_EQ(records->EntryAt(1)->HolderVersion(), 1);
    EXPECT_EQ(QFileInfo(records->EntryAt(1)->LocalPath()), QFileInfo(local()));
    // The check-out's get wrote and remembered version 1, so the copy matches until it is edited.
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
    writeFile(local(), "version 2\n");
    EXPECT_TRUE(file->DiffersFromWorkingFile(local()));
    file->CheckInFile(QStringLiteral("second"), local(), 0);
    EXPECT_EQ(file->LatestVersion(), 2);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    // Without KEEPYES the check-in releases the check-out and makes the copy read-only again. The
    // content remembered after check-in still matches.
    EXPECT_FALSE(isWritable(local()));
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
    auto history = file->HistoryList(0);
    ASSERT_EQ(history->EntryCount(), 2);
    EXPECT_EQ(history->EntryAt(1)->Action(), QStringLiteral("Checked in $/P"));
    EXPECT_EQ(history->EntryAt(1)->Comment(), QStringLiteral("second"));
    EXPECT_EQ(history->EntryAt(2)->Action(), QStringLiteral("Created"));
    QString old = work(QStringLiteral("old.txt"));
    // The history entry's item is pinned to version 1, so it gets the old content although version
    // 2 is the latest.
    history->EntryAt(2)->VSSItem()->FetchFile(old, 0);
    EXPECT_EQ(readFile(old), QByteArray("version 1\n"));
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/P/a.txt;1"))->LatestVersion(), 1);
}

// KEEPYES records version 2 and moves the kept check-out to it. UPDUNCH with unchanged content
// records nothing. UPDUPDATE adds version 3 even for unchanged content, and KEEPNO releases the
// check-out.
TEST_P(FileOpsTest, KeepCheckedOutAndUnchangedFileOptions)
{
    file->CheckOutFile(QString(), local(), 0);
    writeFile(local(), "kept\n");
    file->CheckInFile(QString(), local(), VSSFLAG_KEEPYES);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
    EXPECT_EQ(file->CheckoutRecords()->EntryAt(1)->HolderVersion(), 2);
    EXPECT_TRUE(isWritable(local()));

    file->CheckInFile(QString(), local(), VSSFLAG_UPDUNCH | VSSFLAG_KEEPYES);
    EXPECT_EQ(file->LatestVersion(), 2);
    file->CheckInFile(QString(), local(), VSSFLAG_UPDUPDATE | VSSFLAG_KEEPNO);
    EXPECT_EQ(file->LatestVersion(), 3);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
}

TEST_P(FileOpsTest, UndoCheckOutLeavesDeletesOrReplacesTheLocalCopy)
{
    struct Case {
        int flag;
        QByteArray expected;
    };
    // DELNO keeps the edits and DELYES deletes the file, which "<missing>" stands for.
    // DELNOREPLACE and no flag both rewrite version 1. REPREPLACE at check-out is needed because
    // the previous case left a writable copy.
    for (const Case &c : {Case{VSSFLAG_DELNO, "edited"}, Case{VSSFLAG_DELYES, "<missing>"},
                          Case{VSSFLAG_DELNOREPLACE, "version 1\n"}, Case{0, "version 1\n"}}) {
        file->CheckOutFile(QString(), local(), VSSFLAG_REPREPLACE);
        writeFile(local(), "edited");
        file->UndoCheckOutFile(local(), c.flag);
        EXPECT_EQ(readFile(local()), c.expected) << c.flag;
        EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
        EXPECT_EQ(file->LatestVersion(), 1);
    }
}

// GETNO skips the get entirely, so the writable "mine" is neither refused nor replaced.
TEST_P(FileOpsTest, CheckOutWithoutGettingLeavesTheLocalFile)
{
    writeFile(local(), "mine");
    file->CheckOutFile(QString(), local(), VSSFLAG_GETNO);
    EXPECT_EQ(readFile(local()), QByteArray("mine"));
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
}

TEST_P(FileOpsTest, RefusedOperationsSayWhy)
{
    addUser(QStringLiteral("joe"));
    auto joe = open(QStringLiteral("joe"));
    auto joesFile = joe->LookUpItem(QStringLiteral("$/P/a.txt"));
    auto e1 = expectError([&] { file->CheckInFile(QString(), local(), 0); });
    EXPECT_EQ(e1.code(), ESS_NOT_CHECKED_OUT);
    EXPECT_TRUE(e1.message().contains(QStringLiteral("not checked out")));
    file->CheckOutFile(QString(), local(), 0);
    auto e2 = expectError([&] { joesFile->CheckOutFile(QString(), work(QStringLiteral("joe/a.txt")), 0); });
    EXPECT_EQ(e2.code(), ESS_CHECKED_OUT_OTHER);
    EXPECT_TRUE(e2.message().contains(QStringLiteral("Admin")));
    // Joe sees the file as checked out by someone else, not VSSFILE_CHECKEDOUT_ME.
    EXPECT_EQ(joesFile->CheckoutStatus(), VSSFILE_CHECKEDOUT);
    EXPECT_EQ(expectError([&] { file->CheckOutFile(QString(), local(), 0); }).code(), ESS_ALREADY_CHECKED_OUT);
    EXPECT_EQ(expectError([&] { joesFile->UndoCheckOutFile(QString(), 0); }).code(), ESS_NOT_CHECKED_OUT);
    QFile::remove(local());
    // With the local copy removed, check-in fails before any version is recorded.
    auto e3 = expectError([&] { file->CheckInFile(QString(), local(), 0); });
    EXPECT_EQ(e3.code(), ESS_FILE_MISSING);
    // Every error except the writable-copy refusal gets a help context of 1000 plus the code's low
    // bits, so none of these is 0.
    for (const auto &e : {e1, e2, e3})
        EXPECT_NE(e.helpContext(), 0);
}

TEST_P(FileOpsTest, MultipleCheckOutsFollowTheDatabaseOptionAndTheFlag)
{
    addUser(QStringLiteral("joe"));
    auto joeFile = [&] { return open(QStringLiteral("joe"))->LookUpItem(QStringLiteral("$/P/a.txt")); };
    const QString joeLocal = work(QStringLiteral("joe/a.txt"));

    // With multiple check-outs off, every check-out is exclusive, so joe is refused even when both
    // ask for a shared one.
    file->CheckOutFile(QString(), local(), VSSFLAG_CHKEXCLUSIVENO);
    EXPECT_EQ(expectError([&] { joeFile()->CheckOutFile(QString(), joeLocal, VSSFLAG_CHKEXCLUSIVENO); }).code(),
              ESS_CHECKED_OUT_OTHER);
    file->UndoCheckOutFile(local(), VSSFLAG_DELNO);

    // Once multiple check-outs are allowed, two shared check-outs coexist. An exclusive check-out
    // still blocks a later shared request.
    db->SetAllowMultipleCheckouts(true);
    file->CheckOutFile(QString(), local(), VSSFLAG_CHKEXCLUSIVENO);
    joeFile()->CheckOutFile(QString(), joeLocal, VSSFLAG_CHKEXCLUSIVENO);
    EXPECT_EQ(file->CheckoutRecords()->EntryCount(), 2);
    joeFile()->UndoCheckOutFile(joeLocal, VSSFLAG_DELNO);
    file->UndoCheckOutFile(local(), VSSFLAG_DELNO);

    file->CheckOutFile(QString(), local(), VSSFLAG_CHKEXCLUSIVEYES);
    EXPECT_EQ(expectError([&] { joeFile()->CheckOutFile(QString(), joeLocal, VSSFLAG_CHKEXCLUSIVENO); }).code(),
              ESS_CHECKED_OUT_OTHER);
}

TEST_P(FileOpsTest, BinaryKindIsDetectedUnlessTheFlagSays)
{
    struct Case {
        const char *name;
        QByteArray content;
        int flags;
        bool binary;
    };
    // BINTEST detects the NUL byte as binary. BINBINARY and BINTEXT override detection either way.
    const Case cases[] = {
        {"text.txt", "plain text", 0, false},
        {"nul.bin", QByteArray("a\0b", 3), VSSFLAG_BINTEST, true},
        {"forced.bin", "plain", VSSFLAG_BINBINARY, true},
        {"forced.txt", QByteArray("a\0b", 3), VSSFLAG_BINTEXT, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(addFile(db, QStringLiteral("$/P"), QString::fromLatin1(c.name), c.content, c.flags)->IsBinaryFile(),
                  c.binary)
            << c.name;
}

TEST_P(FileOpsTest, StatusIsReadFreshFromAnotherSession)
{
    // A second session of the same user changes the file. The first session reads the new
    // check-out and version at once.
    auto other = open()->LookUpItem(QStringLiteral("$/P/a.txt"));
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    other->CheckOutFile(QString(), local(), 0);
    EXPECT_EQ(file->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
    writeFile(local(), "v2");
    other->CheckInFile(QString(), local(), 0);
    EXPECT_EQ(file->LatestVersion(), 2);
}

TEST_P(FileOpsTest, DiffersNoticesAnEditThatKeepsTheSize)
{
    QString path = local();
    file->FetchFile(path, VSSFLAG_USERRONO);
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
    // The pause lets the rewrite move the modification time past the one remembered at the get,
    // because a same-size edit cannot be seen from the size alone.
    QThread::msleep(5);
    writeFile(local(), "version 9\n"); // same size
    EXPECT_TRUE(file->DiffersFromWorkingFile(local()));
    // A missing local file always counts as different.
    QFile::remove(local());
    EXPECT_TRUE(file->DiffersFromWorkingFile(local()));
}

TEST_P(FileOpsTest, DiffersComparesAPinnedItemWithItsOwnVersion)
{
    checkInNewText("version 2\n");
    auto first = db->LookUpItem(QStringLiteral("$/P/a.txt;1"));
    const QString copy = work(QStringLiteral("copy/a.txt"));
    writeFile(copy, "version 1\n");
    // The pinned item compares with version 1's content and the unpinned one with the latest, so
    // each matches only its own text.
    EXPECT_FALSE(first->DiffersFromWorkingFile(copy));
    EXPECT_TRUE(file->DiffersFromWorkingFile(copy));
    EXPECT_FALSE(file->DiffersFromWorkingFile(local()));
    EXPECT_TRUE(first->DiffersFromWorkingFile(local()));
}

TEST_P(FileOpsTest, DiffersRefusesProjectsAndDestroyedItems)
{
    for (const QString &project : {QStringLiteral("$/"), QStringLiteral("$/P")}) {
        // The root and a project both fail the file check with ESS_WRONG_KIND.
        auto e = expectError([&] { db->LookUpItem(project)->DiffersFromWorkingFile(local()); });
        EXPECT_EQ(e.code(), ESS_WRONG_KIND) << project.toStdString();
    }
    file->DestroyPermanently();
    auto e = expectError([&] { file->DiffersFromWorkingFile(local()); });
    EXPECT_EQ(e.code(), ESS_ITEM_DESTROYED);
    // The failed calls left no transaction open: writing still works.
    EXPECT_NO_THROW(addFile(db, QStringLiteral("$/P"), QStringLiteral("b.txt"), "b\n"));
}

// Instantiates every FileOpsTest case once for each store.
QGT_ACROSS_STORES(FileOpsTest);

} // namespace qgt::ss::test
