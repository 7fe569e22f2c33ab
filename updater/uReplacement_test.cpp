// The journaled replacement: an installation is wholly the old build or,
// once the journal is written, made wholly the new one, whatever stops the
// update half-way; what cannot be restored is named.
#include "UpdateTestSupport.h"
#include "uReplacement.h"

#include "registry/Registry.h"
#include "win/VersionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qgt::updtest;
using namespace qgt::vcl;
using qgt::win::fileVersionString;
using TKind = TReplacementOutcome::TKind;

namespace {

// The IDE key every replacement and repair here uses; storedSequence reads the registry key that
// belongs to it.
const QString DelphiKey = QStringLiteral("Delphi\\3.0");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // "(missing)" stands for an absent file, so a single comparison checks both content and
    // presence.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The UpdateSequence value a completed replacement stores for this IDE, or nullopt when the key or
// the value is absent.
std::optional<qint32> storedSequence()
{
    qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
    if (!registry.openKeyReadOnly(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"))
        || !registry.valueExists(QStringLiteral("UpdateSequence")))
        return std::nullopt;
    return registry.readInteger(QStringLiteral("UpdateSequence"));
}

// An install folder with two files, and the new contents of both plus a
// third that is new altogether.
class Replacement : public ::testing::Test {
protected:
    Replacement()
    {
        // VssD3.so and Syntax.Ini are installed. The new sources under new/ hold "new " plus the
        // name, and Notes.txt has no installed counterpart, so it stands for a file an update
        // adds.
        folder = dir.filePath(QStringLiteral("install"));
        QDir().mkpath(folder);
        UpdateFixture::writeFile(in(QStringLiteral("VssD3.so")), "old library");
        UpdateFixture::writeFile(in(QStringLiteral("Syntax.Ini")), "old syntax");
        for (const char *name : {"VssD3.so", "Syntax.Ini", "Notes.txt"}) {
            const QString source = dir.filePath(QStringLiteral("new/") + QLatin1String(name));
            UpdateFixture::writeFile(source, "new " + QByteArray(name));
            files.append({QLatin1String(name), source});
        }
    }
    QString in(const QString &name) const { return folder + QLatin1Char('/') + name; }
    // Staged copies, restore copies and the journal: what a finished commit or repair must not
    // leave behind.
    QStringList leftovers() const
    {
        return QDir(folder).entryList(
            {QStringLiteral("*.qgtnew"), QStringLiteral("*.qgtold"), QStringLiteral("QGTUpd.journal")}, QDir::Files);
    }
    // The journal and files a commit leaves when it stops after the first
    // rename (VssD3.so new; Syntax.Ini and Notes.txt staged).
    void interruptedAfterFirstRename()
    {
        TReplacement replacement(folder, DelphiKey, QStringLiteral("1.4.0.8"), 5);
        // The retry always gives up, so staging must succeed at the first try.
        ASSERT_TRUE(replacement.Stage(files, [](const QString &) { return false; }));
        TInstallJournal journal;
        journal.IdeKey = DelphiKey;
        journal.Build = QStringLiteral("1.4.0.8");
        journal.Sequence = 5;
        // Builds by hand the journal Commit would write, with an empty OldHash for Notes.txt,
        // which did not exist.
        for (const auto &file : files)
            journal.Entries.append({file.Name, FileHash(file.Source),
                                    QFileInfo::exists(in(file.Name)) ? FileHash(in(file.Name)) : QByteArray()});
        journal.WriteTo(folder);
        // QFile::rename does not overwrite, so the old library goes first; the rename then does
        // what Commit's first rename would.
        QFile::remove(in(QStringLiteral("VssD3.so")));
        ASSERT_TRUE(QFile::rename(in(QStringLiteral("VssD3.so.qgtnew")), in(QStringLiteral("VssD3.so"))));
    }

    qgt::test::TempRegistry registry;
    QTemporaryDir dir;
    QString folder;
    QList<TReplacement::TFile> files;
};

} // namespace

TEST_F(Replacement, ACommitReplacesEveryFileKeepsBackupsAndLeavesNothingBehind)
{
    TReplacement replacement(folder, DelphiKey, QStringLiteral("1.4.0.8"), 5);
    ASSERT_TRUE(replacement.Stage(files, [](const QString &) { return false; }));
    // Staging touches no installed file.
    EXPECT_EQ(readAll(in(QStringLiteral("VssD3.so"))), "old library");
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Notes.txt"))));
    // The retry gives up at once, so Completed here means no step failed.
    EXPECT_EQ(replacement.Commit([](const QString &) { return false; }).Kind, TKind::Completed);
    EXPECT_EQ(readAll(in(QStringLiteral("VssD3.so"))), "new VssD3.so");
    EXPECT_EQ(readAll(in(QStringLiteral("Syntax.Ini"))), "new Syntax.Ini");
    EXPECT_EQ(readAll(in(QStringLiteral("Notes.txt"))), "new Notes.txt");
    // The replaced files are kept as backups beside the new ones.
    EXPECT_EQ(readAll(in(QStringLiteral("VssD3old.so"))), "old library");
    EXPECT_EQ(readAll(in(QStringLiteral("Syntaxold.Ini"))), "old syntax");
    // The journal and every staged copy are gone after a completed commit.
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(storedSequence(), 5);
}

TEST_F(Replacement, GivingUpAtARenameRestoresWhatWasReplacedAndNamesWhatCouldNotBe)
{
    // Runs twice in one folder: once with the backups intact, once with the library's backup
    // removed from inside the retry, just before the rollback.
    for (const bool backupLost : {false, true}) {
        SCOPED_TRACE(backupLost ? "the backup is lost" : "the backups are there");
        // Gives both passes the same installed library.
        UpdateFixture::writeFile(in(QStringLiteral("VssD3.so")), "old library");
        TReplacement replacement(folder, DelphiKey, QStringLiteral("1.4.0.8"), 5);
        ASSERT_TRUE(replacement.Stage(files, [](const QString &) { return false; }));
        // Syntax.Ini's staged file goes after staging: its rename fails.
        QFile::remove(in(QStringLiteral("Syntax.Ini.qgtnew")));
        QStringList failures;
        const TReplacementOutcome outcome = replacement.Commit([&](const QString &failure) {
            failures << failure;
            if (backupLost)
                QFile::remove(in(QStringLiteral("VssD3old.so")));
            return false;
        });
        // The retry is asked only once, because its false answer ends the commit at the first
        // failure.
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Cannot replace ") + in(QStringLiteral("Syntax.Ini"))))
            << failures[0].toStdString();
        if (backupLost) {
            EXPECT_EQ(outcome.Kind, TKind::Failed);
            // Without a backup that matches the recorded hash, VssD3.so cannot be restored, so it
            // is named.
            EXPECT_EQ(outcome.NotRestored, QStringList{QStringLiteral("VssD3.so")});
            EXPECT_EQ(RepairReport(outcome, DelphiKey),
                      QStringLiteral("The update was not completed, and these files could not be restored: VssD3.so. "
                                     "The next start of the IDE tries again (or run: QGTUpd --repair Delphi\\3.0)."));
            EXPECT_EQ(readAll(in(QStringLiteral("VssD3.so"))), "new VssD3.so"); // said, not hidden
            // The journal stays for the next repair.
            EXPECT_TRUE(TInstallJournal::ExistsIn(folder));
        } else {
            EXPECT_EQ(outcome.Kind, TKind::RolledBack);
            EXPECT_EQ(readAll(in(QStringLiteral("VssD3.so"))), "old library");
            EXPECT_FALSE(TInstallJournal::ExistsIn(folder));
        }
        // Notes.txt was never renamed in, and the rollback removed its staged copy.
        EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Notes.txt"))));
        EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Notes.txt.qgtnew"))));
        EXPECT_EQ(readAll(in(QStringLiteral("Syntax.Ini"))), "old syntax");
        // No sequence is stored unless the replacement completes.
        EXPECT_FALSE(storedSequence().has_value());
        // Clears the journal the failed pass left before the next pass begins.
        TInstallJournal::RemoveFrom(folder);
    }
}

TEST_F(Replacement, RepairRollsForwardWhenEveryNewFileIsThereAndBackOtherwise)
{
    struct Case {
        const char *what;
        std::function<void()> damage;
        TKind kind;
        const char *library; // VssD3.so afterwards
        const char *notes;   // Notes.txt afterwards
    };
    // Each case starts from a commit stopped after its first rename and then damages it. With no
    // damage it rolls forward. A lost staged copy of the added file, or a rewritten staged
    // Syntax.Ini, gives a staged hash that differs, so it rolls back. A lost staged copy together
    // with a library backup of other content makes the rollback fail for VssD3.so.
    const Case cases[] = {
        {"killed after the first rename", [] {}, TKind::Completed, "new VssD3.so", "new Notes.txt"},
        {"a staged file lost", [this] { QFile::remove(in(QStringLiteral("Notes.txt.qgtnew"))); }, TKind::RolledBack,
         "old library", "(missing)"},
        {"a staged file damaged", [this] { UpdateFixture::writeFile(in(QStringLiteral("Syntax.Ini.qgtnew")), "half"); },
         TKind::RolledBack, "old library", "(missing)"},
        {"a staged file and the library's backup lost",
         [this] {
             QFile::remove(in(QStringLiteral("Notes.txt.qgtnew")));
             UpdateFixture::writeFile(in(QStringLiteral("VssD3old.so")), "something else");
         },
         TKind::Failed, "new VssD3.so", "(missing)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Folder and registry are reset so every case starts alike and no sequence from an earlier
        // case remains.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        UpdateFixture::writeFile(in(QStringLiteral("VssD3.so")), "old library");
        UpdateFixture::writeFile(in(QStringLiteral("Syntax.Ini")), "old syntax");
        qgt::reg::Registry(qgt::reg::Hive::CurrentUser).deleteKey(QStringLiteral("Software\\Tessaline"));
        interruptedAfterFirstRename();
        c.damage();
        const TReplacementOutcome outcome = TReplacement::Repair(folder, DelphiKey);
        EXPECT_EQ(outcome.Kind, c.kind);
        EXPECT_EQ(readAll(in(QStringLiteral("VssD3.so"))), QByteArray(c.library));
        EXPECT_EQ(readAll(in(QStringLiteral("Notes.txt"))), QByteArray(c.notes));
        // Completed: Syntax.Ini came from its staged copy, and the journal's sequence 5 was
        // stored.
        if (c.kind == TKind::Completed) {
            EXPECT_EQ(readAll(in(QStringLiteral("Syntax.Ini"))), "new Syntax.Ini");
            EXPECT_EQ(storedSequence(), 5);
            EXPECT_EQ(RepairReport(outcome, DelphiKey),
                      QStringLiteral("Quillgate's interrupted update to build 1.4.0.8 was completed."));
        } else {
            // Otherwise Syntax.Ini was never replaced and stays old, and no sequence is stored.
            EXPECT_EQ(readAll(in(QStringLiteral("Syntax.Ini"))), "old syntax");
            EXPECT_FALSE(storedSequence().has_value());
        }
        if (c.kind == TKind::Failed) {
            // The backup no longer matches the library's OldHash, so only VssD3.so stays new.
            EXPECT_EQ(outcome.NotRestored, QStringList{QStringLiteral("VssD3.so")});
            EXPECT_EQ(leftovers(), QStringList{QStringLiteral("QGTUpd.journal")}); // tried again next time
        } else {
            EXPECT_EQ(leftovers(), QStringList());
        }
    }
}

TEST_F(Replacement, AJournalThatCannotBeTrustedIsNotActedOn)
{
    interruptedAfterFirstRename();
    // With another IDE's key, Repair refuses and changes nothing.
    EXPECT_EQ(TReplacement::Repair(folder, QStringLiteral("C++Builder\\3.0")).Kind, TKind::Failed);
    // Overwrites the journal with text Repair cannot read, so it must refuse rather than act on
    // it.
    UpdateFixture::writeFile(TInstallJournal::PathIn(folder), "QGTUpd journal 1\nfile zz - ../x\n");
    const TReplacementOutcome outcome = TReplacement::Repair(folder, DelphiKey);
    EXPECT_EQ(outcome.Kind, TKind::Failed);
    EXPECT_TRUE(RepairReport(outcome, DelphiKey).contains(QStringLiteral("is not a journal QGTUpd can read")));
    // Neither refusal touched the files: the library is still new and the staged copy is still
    // there.
    EXPECT_EQ(readAll(in(QStringLiteral("VssD3.so"))), "new VssD3.so");
    EXPECT_TRUE(QFileInfo::exists(in(QStringLiteral("Syntax.Ini.qgtnew"))));
    // A folder with no journal needs no repair.
    EXPECT_EQ(TReplacement::Repair(dir.filePath(QStringLiteral("elsewhere")), DelphiKey).Kind, TKind::Nothing);
}

// ---------------------------------------------------------------------------
// The real program, killed half-way through an update.

class KilledUpdate : public UpdateFixture {
protected:
    // QGTUpd installing build 1.4.0.8 dies right after its first rename.
    void killAfterFirstRename()
    {
        publishThreeFiles();
        QProcessEnvironment kill;
        // Passed to the real program: with 1, it kills itself right after the first rename of its
        // commit.
        kill.insert(QStringLiteral("QGT_UPDATE_TEST_KILL_AFTER_RENAME"), QStringLiteral("1"));
        const ProgramRun run = runProgram(prepareProgram(), {QStringLiteral("Delphi\\3.0"), QStringLiteral("0")},
                                          "dialog-click BtnYes\nanswer ok\n", kill);
        // The test expects exit code -1 for the run the signal ended.
        ASSERT_EQ(run.exitCode, -1) << run.out.toStdString();
        // Mixed: the library is new, the other files are not yet.
        ASSERT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
        ASSERT_EQ(fileText(installed(QStringLiteral("Syntax.Ini"))), QStringLiteral("installed Syntax.Ini"));
        ASSERT_TRUE(TInstallJournal::ExistsIn(installFolder));
    }
    // New content in every file, the old Syntax.Ini kept as its backup, no staged copy or journal
    // left, and sequence 1 stored.
    void expectWhollyNew()
    {
        EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
        EXPECT_EQ(fileText(installed(QStringLiteral("Syntax.Ini"))), QStringLiteral("[Pascal]\r\nnew"));
        EXPECT_EQ(fileText(installed(QStringLiteral("Quill.html"))), QStringLiteral("<p>new manual"));
        EXPECT_EQ(fileText(installed(QStringLiteral("Syntaxold.Ini"))), QStringLiteral("installed Syntax.Ini"));
        EXPECT_EQ(QDir(installFolder).entryList({QStringLiteral("*.qgtnew"), QStringLiteral("QGTUpd.journal")}),
                  QStringList());
        EXPECT_EQ(storedSequence(), 1);
    }
};

TEST_F(KilledUpdate, TheNextCheckCompletesItBeforeItSaysUpToDate)
{
    killAfterFirstRename();
    ui->answer(mrOk);
    // The next check finds the journal and completes the update, so its single message is the
    // up-to-date one.
    runChecker({QStringLiteral("Delphi\\3.0"), QStringLiteral("0")});
    EXPECT_EQ(ui->messageTexts(), QStringList{QStringLiteral("Quillgate is updated.")});
    expectWhollyNew();
}

TEST_F(KilledUpdate, RepairCompletesItAndSaysSo)
{
    killAfterFirstRename();
    // --repair with the IDE key repairs that installation and prints its report.
    const ProgramRun run = runProgram(programFolder + QStringLiteral("/QGTUpd"),
                                      {QStringLiteral("--repair"), QStringLiteral("Delphi\\3.0")}, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              QStringLiteral("message: Auto Update: Quillgate's interrupted update to build 1.4.0.8 was completed.\n"));
    expectWhollyNew();
    // Nothing more to do the second time, and nothing said.
    const ProgramRun again = runProgram(programFolder + QStringLiteral("/QGTUpd"),
                                        {QStringLiteral("--repair"), QStringLiteral("Delphi\\3.0")}, "");
    // The journal is gone, so a second repair finds nothing to do and prints nothing.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, QString());
}

TEST_F(KilledUpdate, RepairUndoesItWhenANewFileIsGoneAndFailsLoudlyWhenTheOldOneIsToo)
{
    killAfterFirstRename();
    // With the manual's staged copy gone the repair must roll back, and with the library's backup
    // gone it cannot restore VssD3.so.
    QFile::remove(installed(QStringLiteral("Quill.html.qgtnew")));
    QFile::remove(installed(QStringLiteral("VssD3old.so")));
    const QString program = programFolder + QStringLiteral("/QGTUpd");
    const QStringList repair{QStringLiteral("--repair"), QStringLiteral("Delphi\\3.0")};
    ProgramRun run = runProgram(program, repair, "");
    // Exit code 1 for a repair that leaves files unrestored.
    EXPECT_EQ(run.exitCode, 1);
    // Printed as one line, a backslash doubled.
    EXPECT_EQ(run.out, QStringLiteral("message: Auto Update: The update was not completed, and these files could not "
                                      "be restored: VssD3.so. The next start of the IDE tries again (or run: QGTUpd "
                                      "--repair Delphi\\\\3.0).\n"));
    // The journal stays so the next repair can try again.
    EXPECT_TRUE(TInstallJournal::ExistsIn(installFolder));

    // The backup comes back (from the user's own copy): the next repair undoes it.
    restamped(fixtureLibrary(), QStringLiteral("1.4.0.7"), root.filePath(QStringLiteral("copy")));
    // Rollback accepts this backup only because it matches the hash recorded for the replaced
    // library.
    QFile::copy(root.filePath(QStringLiteral("copy/VssD3.so")), installed(QStringLiteral("VssD3old.so")));
    run = runProgram(program, repair, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("message: Auto Update: Quillgate's interrupted update to build 1.4.0.8 was "
                                      "undone: the previous build is in place again.\n"));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Syntax.Ini"))), QStringLiteral("installed Syntax.Ini"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Quill.html"))), QStringLiteral("installed Quill.html"));
    EXPECT_EQ(
        QDir(installFolder)
            .entryList({QStringLiteral("*.qgtnew"), QStringLiteral("*.qgtold"), QStringLiteral("QGTUpd.journal")}),
        QStringList());
    // Rolled back, so no sequence is stored.
    EXPECT_FALSE(storedSequence().has_value());
}
