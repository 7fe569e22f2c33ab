// Names and file system limits, letter case for every letter, temporary
// files of killed writers, file modes of a new database, atomic creation,
// and databases that fail to open.
#include "SsTestFixture.h"

#include "ssengine/Admin.h"
#include "ssengine/DatabaseFolder.h"
#include "Integrity.h"
#include "LocalFiles.h"
#include "Session.h"
#include "SqliteDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qgt::ss::test {

namespace {

// Masks with 07777 rather than 0777 so the setgid bit stays in the result; the expected folder
// mode 02770 depends on it. The stat result is checked but not fatal, so a missing file yields 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file gives an empty array, so a comparison against expected bytes
    // fails instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using SafetyTest = OneFileTest;

TEST_F(SafetyTest, ANameOf255BytesIsAddedAndGotAndOneOf256BytesIsRefused)
{
    // 85 three-byte letters: 255 bytes, the most a file name can have.
    const QString longest = QString(85, QChar(0x20AC));
    ASSERT_EQ(longest.toUtf8().size(), 255);
    // The fetched copy is written under the same 255-byte name in the work folder, so both the
    // database and the local file system must take the longest name.
    auto added = addFile(db, QStringLiteral("$/P"), longest, "euro\n");
    QString target = work(QStringLiteral("got/") + longest);
    added->FetchFile(target, 0);
    EXPECT_EQ(readFile(target), QByteArray("euro\n"));
    // A successful get leaves no temporary file beside the one it wrote.
    EXPECT_TRUE(temporaryFiles(workFolder).isEmpty());

    const QString tooLong = longest + QStringLiteral("x");
    const EVSSAutomationError e =
        expectError([&] { db->LookUpItem(QStringLiteral("$/P"))->CreateSubproject(tooLong, QString()); });
    EXPECT_EQ(e.code(), ESS_BAD_NAME);
    EXPECT_TRUE(e.message().contains(QStringLiteral("longer than 255 bytes"))) << e.message().toStdString();
    // $/P still holds exactly its two files, a.txt and the long name: the refused subproject was
    // not added.
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/P"))->ChildItems(false)->EntryCount(), 2);
}

TEST_F(SafetyTest, LabelsWithControlCharactersAreRefused)
{
    for (const QString &label : {QStringLiteral("two\nlines"), QStringLiteral("tab\there"), QStringLiteral("bell\a")}) {
        EXPECT_EQ(expectError([&] { file->AttachLabel(label, QString()); }).code(), ESS_BAD_NAME);
    }
    // A label with only a space and digits is accepted, so the refusal above is about control
    // characters alone.
    file->AttachLabel(QStringLiteral("Release 1"), QString());
    EXPECT_EQ(file->HistoryList(0)->EntryAt(1)->Label(), QStringLiteral("Release 1"));
}

TEST_F(SafetyTest, NamesThatDifferInTheCaseOfAnyLetterAreOneItem)
{
    // Letter case is folded for non-ASCII letters too: "Ä" and "ä" match, and the project name
    // "$/p" matches "$/P".
    auto apples = addFile(db, QStringLiteral("$/P"), QStringLiteral("Äpfel.txt"), "apples\n");
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/P/äPFEL.TXT"))->ItemPath(), QStringLiteral("$/P/Äpfel.txt"));
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/p/ÄPFEL.txt"))->ItemPath(), QStringLiteral("$/P/Äpfel.txt"));
    // Files and subprojects share one name space, so both a file and a subproject whose names
    // differ only in case are refused with ESS_EXISTS.
    const EVSSAutomationError e =
        expectError([&] { addFile(db, QStringLiteral("$/P"), QStringLiteral("äpfel.txt"), "x"); });
    EXPECT_EQ(e.code(), ESS_EXISTS);
    EXPECT_EQ(expectError([&] {
                  db->LookUpItem(QStringLiteral("$/P"))->CreateSubproject(QStringLiteral("ÄPFEL.TXT"), QString());
              }).code(),
              ESS_EXISTS);
}

TEST_F(SafetyTest, AnOlderDatabaseWithNamesThatNowCollideStillOpensAndCheckReportsThem)
{
    addFile(db, QStringLiteral("$/P"), QStringLiteral("Äpfel.txt"), "upper\n");
    // The test's own objects are released before the data file is changed through a raw
    // connection.
    db.reset();
    file.reset();
    {
        // A database of the previous format, where "Äpfel.txt" and
        // "äpfel.txt" were two names.
        Connection c(locateDatabase(dbFolder).dataFile, false);
        // Turns the database back into format 2: the folded-name column and its index go away, and
        // a second item 100 named 'äpfel.txt' is put in the project that holds a.txt, with a first
        // version copying a.txt's content.
        c.exec("DROP INDEX entries_folded; ALTER TABLE entries DROP COLUMN folded;"
               "UPDATE meta SET value = '2' WHERE key = 'schema';"
               "INSERT INTO items(id, kind, latest) VALUES (100, 1, 1);"
               "INSERT INTO entries(project, name, item) SELECT project, 'äpfel.txt', 100 "
               "FROM entries WHERE name = 'a.txt';"
               "INSERT INTO versions(item, version, user, date, action, content) SELECT 100, 1, "
               "'Admin', 0, 'Created', content FROM versions v JOIN entries e ON e.item = v.item "
               "WHERE e.name = 'a.txt';");
    }
    db = open();
    // Both old names still resolve, each to itself, so an exact-case match decides between them.
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/P/Äpfel.txt"))->ShortName(), QStringLiteral("Äpfel.txt"));
    EXPECT_EQ(db->LookUpItem(QStringLiteral("$/P/äpfel.txt"))->ShortName(), QStringLiteral("äpfel.txt"));
    auto session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
    const QStringList problems = checkIntegrity(*session->db);
    // The integrity check reports the pair exactly once.
    EXPECT_EQ(problems.filter(QStringLiteral("differ only in letter case")).size(), 1)
        << problems.join('\n').toStdString();
}

TEST_F(SafetyTest, TheTemporaryFileOfAKilledGetIsRemovedByTheNextGetOfThatFile)
{
    // Large and incompressible, so the get takes long enough to be killed.
    const QString big = work(QStringLiteral("add/big.bin"));
    ASSERT_TRUE(writeRandomFile(big, 160));
    auto item = db->LookUpItem(QStringLiteral("$/P"))->AddWorkingFile(big, QString(), 0);
    const QByteArray wanted = bytesOf(big);
    db.reset();
    file.reset();
    item.reset();
    // The database objects are dropped before the fork; the child opens its own database object.
    const QString folder = work(QStringLiteral("killed"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("big.bin"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            auto childDb = CreateVSSDatabaseObject();
            childDb->OpenDatabase(iniPath(), QStringLiteral("Admin"), QString());
            QString path = target;
            childDb->LookUpItem(QStringLiteral("$/P/big.bin"))->FetchFile(path, 0);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    // Killed once its temporary file holds a good part of the file.
    auto tempSize = [&] {
        const QStringList temps = temporaryFiles(folder);
        return temps.isEmpty() ? qint64(0) : QFileInfo(temps.first()).size();
    };
    // Polls every 5 ms for at most 6000 rounds, about 30 seconds, until the temporary file reaches
    // 24 << 20 = 25165824 bytes.
    for (int i = 0; i < 6000 && tempSize() < (24 << 20); ++i)
        QThread::msleep(5);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // WIFSIGNALED tells a killed child from one that finished or failed with _exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the get finished before it could be killed";
    ASSERT_EQ(temporaryFiles(folder).size(), 1) << "the killed get left its temporary file";
    // The get writes into a temporary file and only then gives it the target's name, so a killed
    // get leaves no partial target.
    EXPECT_FALSE(QFile::exists(target));

    auto again = open();
    QString path = target;
    again->LookUpItem(QStringLiteral("$/P/big.bin"))->FetchFile(path, 0);
    EXPECT_TRUE(bytesOf(target) == wanted);
    // The next get of the same file both writes the right bytes and removes the temporary file the
    // killed get left behind.
    EXPECT_TRUE(temporaryFiles(folder).isEmpty());
}

TEST_F(SafetyTest, ANewDatabaseIsSharedByItsGroupOnlyWhateverTheUmask)
{
    // Umasks 0, 022 and 077 cover none, the common and the strictest setting; every run must give
    // the same modes because createDatabase sets them with chmod and fchmod.
    for (const mode_t umaskValue : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(umaskValue);
        const mode_t previous = ::umask(umaskValue);
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("modes%1").arg(umaskValue));
        const DatabaseLocation loc = createDatabase(folder, QString());
        {
            auto s = Session::open(loc.iniPath, QStringLiteral("Admin"), QString());
            // A write makes SQLite create the -wal and -shm files, which take the mode of the data
            // file.
            s->db->exec("INSERT OR REPLACE INTO meta(key, value) VALUES ('probe', '1')");
            // Checked inside the block while the session is open, since SQLite removes its log
            // files when the last connection closes.
            EXPECT_EQ(modeOf(loc.dataFile + QStringLiteral("-wal")), mode_t(0660));
            EXPECT_EQ(modeOf(loc.dataFile + QStringLiteral("-shm")), mode_t(0660));
        }
        ::umask(previous);
        // 02770 is group-writable with setgid, so files made later in the folder get the folder's
        // group.
        EXPECT_EQ(modeOf(folder), mode_t(02770));
        EXPECT_EQ(modeOf(folder + QStringLiteral("/data")), mode_t(02770));
        EXPECT_EQ(modeOf(loc.iniPath), mode_t(0660));
        EXPECT_EQ(modeOf(loc.dataFile), mode_t(0660));
    }
}

TEST_F(SafetyTest, MkssThatFailsPartWayLeavesNothingAndARetryWorks)
{
    const QString parent = QDir(dir.path()).filePath(QStringLiteral("new"));
    const QString folder = QDir(parent).filePath(QStringLiteral("Team"));
    // A damaged hive refuses every write: registering the new database fails
    // after it was made.
    const QString hive = QDir(registry.path()).filePath(QStringLiteral("machine.reg"));
    {
        QFile f(hive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a hive\n");
    }
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(runMkss({folder}, o, e), ExitError);
    // The error stream is flushed so its text has reached err before it is searched.
    e.flush();
    EXPECT_TRUE(err.contains(QStringLiteral("machine.reg"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The parent must hold nothing, not even a hidden build folder, once the failed mkss is done.
    EXPECT_TRUE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();

    QFile::remove(hive);
    // The same streams are reused, so err still holds the first run's text when this one is
    // printed.
    EXPECT_EQ(runMkss({folder}, o, e), ExitOk) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/srcsafe.ini")));
    // The retry leaves only the finished folder, no build folder beside it.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Team")});
}

TEST_F(SafetyTest, ADatabaseThatFailsToOpenIsNeverWrittenAndTheMessageSpeaksOfSourceSafe)
{
    db.reset();
    file.reset();
    const QString data = locateDatabase(dbFolder).dataFile;
    const QByteArray good = bytesOf(data);
    // The file must span more than one 4096-byte page, or halving it to a page boundary would
    // leave nothing to test.
    ASSERT_GT(good.size(), 4096);
    struct Case {
        const char *what;
        std::function<QByteArray(QByteArray)> damage;
        const char *reason;
    } cases[] = {
        {"cut short", [](QByteArray b) { return b.left(b.size() / 2 + 100); }, "cut short"},
        {"cut to half its pages", [](QByteArray b) { return b.left(b.size() / 2 - (b.size() / 2) % 4096); },
         "cut short"},
        {"not a database",
         [](QByteArray b) {
             // Breaks the leading magic text, so the start of the header no longer matches.
             b.replace(0, 6, "Hello!");
             return b;
         },
         "not a SourceSafe data file"},
        {"a damaged page size",
         [](QByteArray b) {
             // The page size was 4096 = 0x1000 (byte 16 is 0x10, byte 17 is 0x00); setting byte 16
             // to 3 gives 0x0300 = 768, which is not a power of two.
             b[16] = char(3);
             return b;
         },
         "header of its data file is damaged"},
        {"empty", [](QByteArray) { return QByteArray(); }, "not a SourceSafe data file"},
        {"another SQLite database",
         [&](QByteArray) {
             // A valid SQLite file passes every header check, so this refusal is reached only once
             // its tables are looked at.
             const QString other = QDir(dir.path()).filePath(QStringLiteral("other.sqlite"));
             {
                 Connection c(other, true);
                 c.exec("CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES ('not SourceSafe')");
             }
             return bytesOf(other);
         },
         "holds no SourceSafe data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray damaged = c.damage(good);
        {
            QFile f(data);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        const EVSSAutomationError e = expectError([&] { open(); });
        EXPECT_EQ(e.code(), ESS_BAD_DATABASE);
        EXPECT_TRUE(e.message().startsWith(QDir::toNativeSeparators(dbFolder)
                                           + QStringLiteral(" does not hold a readable SourceSafe database")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
        // The damaged bytes must survive the failed open unchanged, and no write-ahead log may
        // appear beside them.
        EXPECT_TRUE(bytesOf(data) == damaged) << "the file was changed";
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("-wal")));
    }
}

} // namespace

} // namespace qgt::ss::test
