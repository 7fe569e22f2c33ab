// The registry shared between processes: concurrent writers, changes made by
// another process, and hive files that do not parse.
#include "registry/Registry.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qgt::reg;

namespace {

// Each of the two child processes writes this many values, so the key must end with twice as many.
constexpr int ChildValueCount = 200;

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Unlike the helper in the limits test, this one does not kill a child that times out. It reports
// -1 both for a timeout and for an abnormal exit.
RunResult runReg(const QStringList &arguments)
{
    QProcess process;
    process.start(qgt::test::programPath("reg"), arguments);
    RunResult result;
    if (!process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

class RegistryProcessTest : public ::testing::Test {
protected:
    qgt::test::TempRegistry tempRegistry;

    QString userHive() const { return QDir(tempRegistry.path()).filePath("user.reg"); }

    QByteArray userHiveBytes() const
    {
        QFile file(userHive());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // WriteOnly truncates the existing file and keeps its inode, which the in-place rewrite test
    // relies on.
    void writeUserHive(const QByteArray &bytes) const
    {
        QFile file(userHive());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
};

// Run only as a child of the concurrency test below: waits for the start
// signal, then adds its values one write at a time.
TEST(RegistryChildProcess, DISABLED_AddsNumberedValues)
{
    const QString prefix = qEnvironmentVariable("QGT_TEST_CHILD_PREFIX");
    const QString startSignal = qEnvironmentVariable("QGT_TEST_CHILD_START");
    // Without both variables the test skips, so running disabled tests alone does nothing here.
    if (prefix.isEmpty() || startSignal.isEmpty())
        GTEST_SKIP() << "started by TwoProcessesAddingTwoHundredValuesEachToOneKeyLoseNone only";
    // Polls about once a millisecond for up to 60000 tries, then writes whether or not the signal
    // file has appeared.
    for (int waited = 0; !QFile::exists(startSignal) && waited < 60000; ++waited)
        QThread::msleep(1);
    for (int i = 0; i < ChildValueCount; ++i) {
        // A fresh accessor each time makes every write a separate open followed by a separate
        // locked write.
        Registry reg;
        ASSERT_TRUE(reg.openKey("Software\\Race", true));
        reg.writeString(prefix + QString::number(i), QString::number(i));
    }
}

TEST_F(RegistryProcessTest, TwoProcessesAddingTwoHundredValuesEachToOneKeyLoseNone)
{
    // Starts two copies of this test binary, each filtered to the child test with its own prefix.
    // The merged channels let a failing child's whole output be shown at the exit-code check. The
    // signal file is created only after both have started, so their writes overlap.
    QTemporaryDir signalDir;
    const QString startSignal = signalDir.filePath("start");
    QProcess children[2];
    const QString prefixes[2] = {"first", "second"};
    for (int c = 0; c < 2; ++c) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QGT_TEST_CHILD_PREFIX", prefixes[c]);
        environment.insert("QGT_TEST_CHILD_START", startSignal);
        children[c].setProcessEnvironment(environment);
        children[c].setProcessChannelMode(QProcess::MergedChannels);
        children[c].start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_filter=RegistryChildProcess.DISABLED_AddsNumberedValues", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(children[c].waitForStarted());
    }
    QFile signal(startSignal);
    ASSERT_TRUE(signal.open(QIODevice::WriteOnly)); // both go at once
    signal.close();
    for (QProcess &child : children) {
        ASSERT_TRUE(child.waitForFinished(240000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }

    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Race", false));
    EXPECT_EQ(reg.valueNames().size(), 2 * ChildValueCount);
    for (const QString &prefix : prefixes)
        for (int i = 0; i < ChildValueCount; ++i)
            EXPECT_EQ(reg.readString(prefix + QString::number(i)), QString::number(i)) << prefix.toStdString() << i;
}

TEST_F(RegistryProcessTest, RegProcessesAddingToOneKeyAtTheSameTimeLoseNone)
{
    constexpr int Pairs = 15;
    // Fifteen rounds, each starting two reg add processes at once with distinct names v0_i and
    // v1_i. The key must end with 30 DWORD values, each equal to its round number.
    for (int i = 0; i < Pairs; ++i) {
        QProcess pair[2];
        for (int c = 0; c < 2; ++c)
            pair[c].start(qgt::test::programPath("reg"),
                          {"add", "HKCU\\Software\\RegRace", "/v", QStringLiteral("v%1_%2").arg(c).arg(i), "/t",
                           "REG_DWORD", "/d", QString::number(i)});
        for (QProcess &process : pair) {
            ASSERT_TRUE(process.waitForFinished(120000));
            ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        }
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\RegRace", false));
    EXPECT_EQ(reg.valueNames().size(), 2 * Pairs);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Pairs; ++i)
            EXPECT_EQ(reg.readInteger(QStringLiteral("v%1_%2").arg(c).arg(i)), i);
}

TEST_F(RegistryProcessTest, AChangeMadeByAnotherProcessIsSeenAtTheNextOpen)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Shared", true));
    reg.writeString("Value", "1");
    // Same length each time, and well within one second.
    for (const char *next : {"2", "3", "4"}) {
        ASSERT_EQ(runReg({"add", "HKCU\\Software\\Shared", "/v", "Value", "/d", next, "/f"}).exitCode, 0);
        ASSERT_TRUE(reg.openKey("Software\\Shared", false));
        EXPECT_EQ(reg.readString("Value"), next);
    }
    // A sub-key added by reg must show up through keyExists. Deleting the key with /f must then
    // make openKey return false.
    ASSERT_EQ(runReg({"add", "HKCU\\Software\\Shared\\New"}).exitCode, 0);
    EXPECT_TRUE(reg.keyExists("Software\\Shared\\New"));
    ASSERT_EQ(runReg({"delete", "HKCU\\Software\\Shared", "/f"}).exitCode, 0);
    EXPECT_FALSE(reg.openKey("Software\\Shared", false));
}

TEST_F(RegistryProcessTest, AFileReplacedWithTheSameSizeAndTimeIsSeenByItsNewInode)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Stamp", true));
    reg.writeString("Value", "1");
    struct stat before {};
    // The replacement keeps the original size (only "1" becomes "2") and gets the original access
    // and modification times via utimensat. It is then renamed over the hive, so only its inode
    // and change time differ.
    ASSERT_EQ(::stat(QFile::encodeName(userHive()).constData(), &before), 0);

    QByteArray changed = userHiveBytes();
    changed.replace("\"Value\"=\"1\"", "\"Value\"=\"2\"");
    const QString replacement = userHive() + ".other";
    {
        QFile file(replacement);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(changed);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(replacement).constData(), times, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(userHive()).constData()), 0);

    ASSERT_TRUE(reg.openKey("Software\\Stamp", false));
    EXPECT_EQ(reg.readString("Value"), "2");
}

TEST_F(RegistryProcessTest, AFileRewrittenInPlaceWithinOneSecondIsSeenByItsNanoseconds)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Stamp", true));
    reg.writeString("Value", "1");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(userHive()).constData(), &before), 0);

    QByteArray changed = userHiveBytes();
    changed.replace("\"Value\"=\"1\"", "\"Value\"=\"2\"");
    // This rewrite is done in place and keeps the same inode. The modification time is then set
    // exactly one nanosecond after the old one.
    writeUserHive(changed);
    timespec modified = before.st_mtim;
    // Carries the nanosecond into the seconds: tv_nsec 999999999 becomes 0 and tv_sec grows by
    // one.
    modified.tv_nsec = modified.tv_nsec == 999999999 ? 0 : modified.tv_nsec + 1;
    if (modified.tv_nsec == 0)
        ++modified.tv_sec;
    const timespec times[2] = {before.st_atim, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(userHive()).constData(), times, 0), 0);

    ASSERT_TRUE(reg.openKey("Software\\Stamp", false));
    EXPECT_EQ(reg.readString("Value"), "2");
}

// One damaged hive, the 1-based line where the error must be reported, and a fragment of the
// reason.
struct CorruptCase {
    const char *what;
    QByteArray content;
    int line;
    const char *reason; // part of the message after "line N: "
};

// Makes gtest print a failing case by its description rather than by its bytes.
void PrintTo(const CorruptCase &c, std::ostream *os) { *os << c.what; }

class CorruptHiveTest : public RegistryProcessTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptHiveTest, ReadsFailNamingFileAndLineAndWritesLeaveTheFileAsItWas)
{
    const CorruptCase &c = GetParam();
    writeUserHive(c.content);
    const QString expectedStart = QStringLiteral("%1, line %2: ").arg(userHive()).arg(c.line);

    Registry reg;
    try {
        reg.openKey("Software\\Anything", false);
        ADD_FAILURE() << "opening a key of a corrupt hive succeeded";
    } catch (const RegistryError &error) {
        EXPECT_TRUE(error.message().startsWith(expectedStart)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QLatin1StringView(c.reason))) << error.message().toStdString();
    }
    // Every key operation reads the file, so each one throws; keyExists does not fall back to
    // false.
    EXPECT_THROW(reg.openKey("Software\\Anything", true), RegistryError);
    EXPECT_THROW(reg.createKey("Software\\New"), RegistryError);
    EXPECT_THROW(reg.deleteKey("Software\\A"), RegistryError);
    EXPECT_THROW(reg.keyExists("Software"), RegistryError);

    // The reg tool must exit with code 1 and print "ERROR: " followed by the same file-and-line
    // message.
    const RunResult tool = runReg({"add", "HKCU\\Software\\Tool", "/v", "x", "/d", "y"});
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_TRUE(tool.err.startsWith("ERROR: " + expectedStart)) << tool.err.toStdString();

    // The damaged bytes must be unchanged, and no ".tmp" file may be left beside the hive.
    EXPECT_EQ(userHiveBytes(), c.content);
    EXPECT_FALSE(QFile::exists(userHive() + ".tmp"));

    // The other hive is not affected.
    Registry machine(Hive::LocalMachine);
    ASSERT_TRUE(machine.openKey("Software\\Fine", true));
    machine.writeString("ok", "yes");
    EXPECT_EQ(machine.readString("ok"), "yes");
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfDamage, CorruptHiveTest,
    ::testing::Values(
        CorruptCase{"no header", "[HKEY_CURRENT_USER\\A]\n", 1, "the first line must be \"REGEDIT4\""},
        CorruptCase{"bad dword", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"n\"=dword:xyz\n", 4, "dword:"},
        CorruptCase{"dword too long", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"n\"=dword:123456789\n", 4, "dword:"},
        CorruptCase{"unterminated string", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=\"abc\n", 3,
                    "missing closing quote"},
        CorruptCase{"unknown escape", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=\"a\\qb\"\n", 3, "unknown escape"},
        CorruptCase{"value before any key", "REGEDIT4\n\"n\"=\"v\"\n", 2, "before the first [key]"},
        CorruptCase{"key of the other hive", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n", 3, "is not in HKEY_CURRENT_USER"},
        CorruptCase{"invalid UTF-8", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"n\"=\"\xff\xfe\"\n", 4, "UTF-8"},
        CorruptCase{"a deletion", "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n", 2, "cannot delete"},
        CorruptCase{"missing bracket", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2, "missing \"]\""},
        CorruptCase{"bad hex byte", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"b\"=hex:01,0\n", 3, "hex:"},
        CorruptCase{"stray text", "REGEDIT4\n[HKEY_CURRENT_USER]\n\n\nhello\n", 5, "expected a [key] line"},
        CorruptCase{"text after a string", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=\"b\" c\n", 3, "unexpected text"},
        CorruptCase{"unsupported type", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=hex(7):00\n", 3,
                    "unsupported value type"}),
    [](const ::testing::TestParamInfo<CorruptCase> &testCase) {
        // Turns the description into a test name: spaces become underscores and hyphens are
        // dropped, so "no header" becomes "no_header".
        QString name = QString::fromLatin1(testCase.param.what);
        name.replace(u' ', u'_').remove(u'-');
        return name.toStdString();
    });

TEST_F(RegistryProcessTest, AKeyOpenedBeforeTheHiveWasDamagedCannotWriteEither)
{
    // The key is opened while the hive is still sound. The later write and deleteValue must still
    // throw and leave the damaged bytes untouched.
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Open", true));
    reg.writeString("before", "1");
    QByteArray damaged = userHiveBytes() + "this line is damage\n";
    writeUserHive(damaged);
    EXPECT_THROW(reg.writeString("after", "2"), RegistryError);
    EXPECT_THROW(reg.deleteValue("before"), RegistryError);
    EXPECT_EQ(userHiveBytes(), damaged);
}

TEST_F(RegistryProcessTest, ARepairedHiveIsUsedAgain)
{
    // "zz" is not valid hex, so the first open throws. After the file is rewritten with dword
    // 0000000a, the same accessor opens it and reads 10. Writing 11 then appears as 0000000b.
    writeUserHive("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=dword:zz\n");
    Registry reg;
    EXPECT_THROW(reg.openKey("A", false), RegistryError);
    writeUserHive("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=dword:0000000a\n");
    ASSERT_TRUE(reg.openKey("A", false));
    EXPECT_EQ(reg.readInteger("n"), 10);
    reg.writeInteger("m", 11);
    EXPECT_TRUE(userHiveBytes().contains("\"m\"=dword:0000000b"));
}

TEST_F(RegistryProcessTest, AnEmptyOrMissingHiveFileIsAnEmptyHive)
{
    Registry reg;
    // A missing file and an empty file both read as an empty hive. After the file is removed,
    // openKey returns false rather than throwing.
    EXPECT_FALSE(reg.keyExists("Software"));
    writeUserHive(QByteArray());
    EXPECT_FALSE(reg.keyExists("Software"));
    ASSERT_TRUE(reg.openKey("Software", true));
    QFile::remove(userHive());
    EXPECT_FALSE(reg.openKey("Software", false));
}

TEST_F(RegistryProcessTest, HandWrittenFilesWithCommentsCrLfAndAByteOrderMarkAreRead)
{
    // Covers a byte order mark, CRLF line ends, a ";" comment, spaces around "=", and a hex list
    // continued after a trailing backslash. dword:FFFFFFFF reads back as -1 through the signed
    // qint32.
    writeUserHive("\xEF\xBB\xBFREGEDIT4\r\n; written by hand\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Hand]\r\n"
                  "  \"Name\" = \"value\"\r\n"
                  "\"Bytes\"=hex:01,02,\\\r\n   03\r\n"
                  "\"Number\"=dword:FFFFFFFF\r\n");
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Hand", false));
    EXPECT_EQ(reg.readString("Name"), "value");
    EXPECT_EQ(reg.readBinary("Bytes"), QByteArray("\x01\x02\x03"));
    EXPECT_EQ(reg.readInteger("Number"), -1);
}

} // namespace
