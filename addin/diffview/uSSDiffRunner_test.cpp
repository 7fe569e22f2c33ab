// SS is started directly (no shell) with the viewer's arguments and the
// process environment; its exit codes and a hanging run become the three
// error texts. A small stand-in program (a shell script) records what it was
// given and exits as told.
#include "diffview/uSSDiffRunner.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTException.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"
#include "win/Environment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets a fresh temporary folder `dir` holding the script SS and the args.txt it writes;
// makeSS must run before recorded() can find anything.
class SSDiffRunnerTest : public FreshSingletonsTest {
protected:
    // A program named SS in the folder that prints its arguments, one a line,
    // and SSUSER/SSPWD/SSDIR into args.txt, then runs `tail` (shell text).
    QString makeSS(const QString &tail)
    {
        // The script is named SS so that TheProgramIsSSInTheSourceSafeFolder can expect the runner
        // to pick it from the SourceSafe folder setting.
        const QString path = dir.filePath(QStringLiteral("SS"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script empties args.txt, appends each argument on its own line, then one "env
        // <user>/<pwd>/<dir>" line; `tail` runs last, so its exit code is the one the runner sees.
        f.write(("#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n: > \"$out\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                 "printf 'env %s/%s/%s\\n' \"$SSUSER\" \"$SSPWD\" \"$SSDIR\" >> \"$out\"\n"
                 + tail + "\n")
                    .toUtf8());
        f.close();
        // Without the owner-execute bit QProcess could not start the script and every test would
        // get the cannot-start error instead.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Reads args.txt back as lines, or "<not run>" when the script never wrote it; SkipEmptyParts
    // drops the empty piece after the final newline.
    QStringList recorded()
    {
        QFile f(dir.filePath(QStringLiteral("args.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not run>")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Returns the exception message, or "<no error>" when the run counts as success; the default
    // limit is the header's shared 8000 ms.
    QString errorOf(const QString &ss, int waitMs = 8000)
    {
        try {
            RunSourceSafeDiffWith(ss, waitMs, QStringLiteral("a.pas"), QStringLiteral("b.pas"),
                                  QStringLiteral("Diff.txt"), false);
        } catch (const EQGTException &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir dir;
};

// The left name holds a blank and stays one list entry; with ignoreWhiteSpace true, -IW goes
// between -I- and -Ds.
TEST(SourceSafeDiffArguments, AreTheViewersCommandLineAsAList)
{
    EXPECT_EQ(SourceSafeDiffArguments(QStringLiteral("/a b/l.pas"), QStringLiteral("r.pas"),
                                      QStringLiteral("/t/Diff.txt"), false),
              (QStringList{"Diff", "/a b/l.pas", "r.pas", "-I-", "-Ds", "-O&/t/Diff.txt", "-O@/t/Diff.txt"}));
    EXPECT_EQ(SourceSafeDiffArguments(QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("d"), true),
              (QStringList{"Diff", "l", "r", "-I-", "-IW", "-Ds", "-O&d", "-O@d"}));
}

TEST_F(SSDiffRunnerTest, FileNamesWithBlanksAndShellCharactersStaySingleArguments)
{
    const QString ss = makeSS(QStringLiteral("exit 1"));
    // With these set, the script's last line reads "env Ann/secret//db": the doubled slash is the
    // separator followed by SSDIR's own leading '/'.
    qgt::win::setEnvironmentVariable(QStringLiteral("SSUSER"), QStringLiteral("Ann"));
    qgt::win::setEnvironmentVariable(QStringLiteral("SSPWD"), QStringLiteral("secret"));
    qgt::win::setEnvironmentVariable(QStringLiteral("SSDIR"), QStringLiteral("/db"));
    // If a shell saw this name, `$(touch pwned)` would run and create a file named pwned.
    const QString left = dir.filePath(QStringLiteral("my unit $(touch pwned).pas"));
    const QString listing = dir.filePath(QStringLiteral("Diff 1.txt"));
    // The script exits 1, which counts as success, so this call must not throw.
    RunSourceSafeDiffWith(ss, 8000, left, QStringLiteral("r;x.pas"), listing, true);
    EXPECT_EQ(recorded(), (QStringList{"Diff", left, "r;x.pas", "-I-", "-IW", "-Ds", "-O&" + listing, "-O@" + listing,
                                       "env Ann/secret//db"}));
    // Both the working folder and the temporary folder are checked, since a shell could have run
    // touch in either.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned"))) << "no shell saw the name";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    // EXPECT failures do not end the test, so these lines always run and later tests do not
    // inherit the login variables.
    qgt::win::unsetEnvironmentVariable(QStringLiteral("SSUSER"));
    qgt::win::unsetEnvironmentVariable(QStringLiteral("SSPWD"));
    qgt::win::unsetEnvironmentVariable(QStringLiteral("SSDIR"));
}

// Each case rewrites SS with a different exit; 1 and 7 show that only 50 and 100 raise.
TEST_F(SSDiffRunnerTest, ExitCodesBecomeTheErrorTexts)
{
    struct Case {
        const char *tail;
        const char *error;
    } cases[] = {
        {"exit 0", "<no error>"},
        {"exit 1", "<no error>"}, // the files differ
        {"exit 7", "<no error>"}, // any other code counts as success
        {"exit 50", "' - Possibly wrong password"},
        {"exit 100", "' (100)"},
    };
    for (const Case &c : cases) {
        const QString ss = makeSS(QString::fromLatin1(c.tail));
        // An entry starting with '<' is the whole expected result; any other is the text after
        // "Can not run '<path of SS>".
        const QString expected = QString::fromLatin1(c.error).startsWith(QLatin1Char('<'))
                                     ? QString::fromLatin1(c.error)
                                     : QStringLiteral("Can not run '") + ss + QString::fromLatin1(c.error);
        EXPECT_EQ(errorOf(ss), expected) << c.tail;
    }
}

// exec replaces the shell with sleep, so the process the runner kills after 300 ms is sleep itself
// and the test does not wait out the 30 s.
TEST_F(SSDiffRunnerTest, ARunThatDoesNotEndInTimeIsStoppedAndCountsAsAWrongPassword)
{
    // SS waiting at the console for a password looks like this.
    const QString ss = makeSS(QStringLiteral("exec sleep 30"));
    EXPECT_EQ(errorOf(ss, 300), QStringLiteral("Can not run '") + ss + QStringLiteral("' - Possibly wrong password"));
}

TEST_F(SSDiffRunnerTest, AProgramThatCannotStartIsNamedInTheError)
{
    // The path names a folder that does not exist, so the start fails.
    const QString missing = dir.filePath(QStringLiteral("no such/SS"));
    const QString error = errorOf(missing);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not run '") + missing + QStringLiteral("' - ")))
        << error.toStdString();
    // The text after " - " must be non-empty: the runner appends the system's error string there.
    EXPECT_GT(error.size(), (QStringLiteral("Can not run '") + missing + QStringLiteral("' - ")).size());
}

TEST_F(SSDiffRunnerTest, TheProgramIsSSInTheSourceSafeFolder)
{
    // The script is written as dir/SS; with dir stored as the SourceSafe folder, the expected
    // message shows RunSourceSafeDiff started exactly that file.
    makeSS(QStringLiteral("exit 100"));
    QGTRegFactory().CreateSourceSafeSettings()->SetSourceSafeDir(dir.path());
    try {
        RunSourceSafeDiff(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), false);
        FAIL() << "exit code 100 must raise";
    } catch (const EQGTException &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Can not run '") + dir.filePath(QStringLiteral("SS")) + QStringLiteral("' (100)"));
    }
    // value(0) gives an empty string for an empty list, and "<not run>" would show the script
    // never ran.
    EXPECT_EQ(recorded().value(0), QStringLiteral("Diff"));
}

} // namespace
