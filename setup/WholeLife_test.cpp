// The whole life of an installation, as one story told through the real
// programs: both IDEs installed side by side from their archives with the
// defaults, work in each through the installed add-in, a newer build
// published and the update through Help > Check Updates (a tampered file, a
// name with "../" and an update killed half-way on the way, repaired by the
// next start of the IDE), an older build replayed, one IDE uninstalled with
// its registered command, the other still working.
#include "WholeLifeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tuple>

namespace qgt::setup::test {
namespace {

using qgt::reg::Hive;

// The build the distributions ship, and the name the newer build is stamped with.
const QString Build = QStringLiteral(QGT_BUILD_VERSION);
const QString NewBuild = QStringLiteral(QGT_BUILD_VERSION "-update1");

// QGTUpd's answers for a user who wants the update: Yes to the details, OK
// to each request to close the IDE (asked again while it is still ending).
const QString Agree = u"dialog-click BtnYes\nanswer ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok\n"_qs;

// Polls once, then chooses the Check Updates item of the Help menu.
const QString CheckUpdates = u"poll\nmenu QGTMnuHelpCheckUpdate\n"_qs;

// Checks a unit out, types into it and checks it in, with `comment`.
QString checkOutEditCheckIn(const QString &unit, const QString &comment)
{
    // %1 is the unit and %2 the comment. The comment is also typed at the end of the file as "{
    // comment }" after Ctrl+End, so the check-in has a change. Callers look in the print-status
    // output for "panel 2: Insert".
    return uR"(open %1
poll
dialog-text memoComment "%2"
dialog-click btnOKToAll
menu QGTMnuCheckOut
menu QGTMenuCheckOutCurrent
print-status
key Ctrl+End
type "{ %2 }"
dialog-text memoComment "%2"
dialog-click btnOKToAll
menu QGTMnuCheckIn
menu QGTMenuCheckInCurrent
print-status
)"_qs.arg(unit, comment);
}

// Opens the project and adds it to SourceSafe as $/<ssProject>, its files
// checked in.
QString addProject(const QString &project, const QString &ssProject)
{
    // %1 is the project file and %2 the project name in the database. Keeping files checked out is
    // switched by clicking its box, and the closing yes answers the confirmation.
    return uR"(open-project %1
poll
dialog-text edProject %2
dialog-click btnOk
dialog-next
dialog-click chkbKeepCheckedOut
dialog-click btnOKToAll
answer yes
menu QGTMnuAddToControl
menu QGTMenuAddCurrent
poll
)"_qs.arg(project, ssProject);
}

class WholeLife : public WholeLifeFixture {
protected:
    void writeProjects()
    {
        // Each project names the units the IDE opens and binds: Util.pas for one, Demo.cpp and
        // Main.cpp for the other.
        writeFile(work(u"d3/Demo.dpr"_qs), "program Demo;\n\nuses\n  Forms,\n  Util in 'Util.pas';\n\nbegin\nend.\n");
        writeFile(work(u"d3/Util.pas"_qs), "unit Util;\n\ninterface\n\nimplementation\n\nend.\n");
        writeFile(work(u"b3/Demo.bpr"_qs), "VERSION = BCB.01\nPROJECT = Demo.exe\nOBJFILES = Demo.obj Main.obj\n");
        writeFile(work(u"b3/Demo.cpp"_qs), "#include <vcl.h>\n");
        writeFile(work(u"b3/Main.cpp"_qs), "#include \"Main.h\"\n");
        writeFile(work(u"b3/Main.h"_qs), "#pragma once\n");
    }
    QString work(const QString &name) const { return places.path(u"work/"_qs + name); }

    // What SourceSafe's own command line says about a file's history.
    QString history(const QString &ssPath)
    {
        // The SS command line is run with the same account and database as the host. -I- keeps it
        // from asking for input, and its output is the history text.
        QProcessEnvironment env;
        env.insert(u"SSUSER"_qs, u"Admin"_qs);
        env.insert(u"SSDIR"_qs, database());
        return run(qgt::test::programPath(u"SS"_qs), {u"History"_qs, ssPath, u"-I-"_qs}, places.root(), env).out;
    }

    // Works in the IDE: check out, edit and check in a unit; the check-in
    // reaches SourceSafe. Returns what the IDE printed.
    QString expectWorkSucceeds(const Ide &ide, const QString &project, const QString &unit, const QString &ssPath,
                               const QString &comment)
    {
        // Opening the project reuses its binding from the earlier run. Nothing in the script adds
        // it again.
        const ProgramRun run = host(ide, u"open-project "_qs + project + u"\npoll\n"_qs
                                             + checkOutEditCheckIn(unit, comment) + u"close-project\n"_qs);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(u"panel 2: Insert\n"_qs)) << "checked out: " << run.out.toStdString();
        // history is run a second time only for the failure message.
        EXPECT_TRUE(history(ssPath).contains(comment)) << history(ssPath).toStdString();
        // A checked-in unit has lost its owner's write permission.
        EXPECT_FALSE(QFile::permissions(unit) & QFile::WriteOwner) << "checked in: read-only again";
        return run.out;
    }

    // Nothing of an update was written into the installation.
    void expectUntouched(const QStringList &before) const
    {
        // Includes hidden files, so a journal or partial file left by the updater would also show
        // up as a difference.
        EXPECT_EQ(QDir(installFolder(Delphi3)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  before);
        EXPECT_EQ(versionOf(installed(Delphi3, u"VssD3.so"_qs)), Build);
    }
};

TEST_F(WholeLife, InstallWorkUpdateRepairRefuseUninstall)
{
    SCOPED_TRACE("The publisher ships both distributions with the update key and each IDE's channel");
    // Both archives are unpacked before anything is stamped or published.
    const QString d3Dist = unpack(Delphi3), b3Dist = unpack(CBuilder3);
    for (const auto &[ide, dist] : {std::pair{Delphi3, d3Dist}, std::pair{CBuilder3, b3Dist}}) {
        stampPublisherKey(dist);
        // The build they ship, in their channels: nothing newer yet.
        publish(ide, {dist + u'/' + QLatin1String(ide.entry)}, {u"--build"_qs, Build}, dist + u"/QGTUpd.dat"_qs);
    }
    // A copy of the Delphi channel at its first sequence is kept for the replay later.
    const QString firstUpdate = places.path(u"earlier-d3"_qs);
    ASSERT_EQ(run(u"cp"_qs, {u"-r"_qs, channel(Delphi3), firstUpdate}, places.root()).exitCode, 0);

    SCOPED_TRACE("Both IDEs installed side by side from their archives with the defaults");
    for (const QString &dist : {d3Dist, b3Dist}) {
        const ProgramRun installation = setup(dist, u"dialog-click btnOk\n"_qs);
        EXPECT_EQ(installation.exitCode, 0) << installation.out.toStdString();
        EXPECT_TRUE(installation.out.contains(u"message: Setup: Installation Completed\n"_qs));
    }
    for (const Ide &ide : {Delphi3, CBuilder3}) {
        EXPECT_EQ(versionOf(installed(ide, QLatin1String(ide.library))), Build);
        EXPECT_EQ(
            readValue(Hive::CurrentUser, u"Software\\Tessaline\\Quillgate\\"_qs + QLatin1String(ide.key), u"Path"_qs),
            installFolder(ide));
    }

    SCOPED_TRACE("Work in each IDE: add the project, check out, edit, check in");
    // Registers the bin folder with ssadmin, then makes the database named Demo with mkss. Both
    // must succeed before any host uses SSDIR.
    ASSERT_EQ(run(qgt::test::programPath(u"ssadmin"_qs), {u"register"_qs, qgt::test::binDir()}, places.root()).exitCode,
              0);
    ASSERT_EQ(
        run(qgt::test::programPath(u"mkss"_qs), {database(), u"-name"_qs, u"Demo"_qs, u"-current"_qs}, places.root())
            .exitCode,
        0);
    writeProjects();
    for (const auto &[ide, project, unit, ssProject] :
         {std::tuple{Delphi3, work(u"d3/Demo.dpr"_qs), work(u"d3/Util.pas"_qs), u"D3Demo"_qs},
          std::tuple{CBuilder3, work(u"b3/Demo.bpr"_qs), work(u"b3/Main.cpp"_qs), u"B3Demo"_qs}}) {
        // One host run adds the project under the given name and then does a first check-out, edit
        // and check-in with "First".
        const ProgramRun work =
            host(ide, addProject(project, ssProject) + checkOutEditCheckIn(unit, u"First"_qs) + u"close-project\n"_qs);
        EXPECT_EQ(work.exitCode, 0) << work.out.toStdString();
        EXPECT_TRUE(work.out.contains(u"dialog: TFrmFileListAdd\n"_qs)) << work.out.toStdString();
        EXPECT_TRUE(work.out.contains(u"panel 2: Insert\n"_qs)) << work.out.toStdString();
        EXPECT_TRUE(history(u"$/"_qs + ssProject + u'/' + QFileInfo(unit).fileName()).contains(u"First"_qs));
    }

    SCOPED_TRACE("A newer build, made without rebuilding, published to Delphi's channel");
    const QString newer = places.path(u"build-new"_qs);
    QDir().mkpath(newer);
    // The version text with a terminating NUL, the form the version section takes.
    writeFile(places.path(u"publisher/version"_qs), NewBuild.toUtf8() + QByteArray(1, '\0'));
    for (const char *library : {"VssD3.so", "QGTD3.so"}) {
        const QString copy = newer + u'/' + QLatin1String(library);
        // The newer build is the installed libraries with only their .qgt_version section
        // replaced, so versionOf tells the builds apart while nothing is rebuilt.
        ASSERT_TRUE(QFile::copy(installed(Delphi3, QLatin1String(library)), copy));
        ASSERT_EQ(run(u"objcopy"_qs,
                      {u"--update-section"_qs, u".qgt_version="_qs + places.path(u"publisher/version"_qs), copy},
                      places.root())
                      .exitCode,
                  0);
    }
    publish(Delphi3, {newer + u"/VssD3.so"_qs, newer + u"/QGTD3.so"_qs}); // sequence 2
    // The folder's entries before any update attempt; expectUntouched compares against this.
    const QStringList before =
        QDir(installFolder(Delphi3)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    SCOPED_TRACE("A flipped byte: refused, nothing written");
    {
        const QString file = channel(Delphi3) + u"/VssD3.so.z"_qs;
        QFile z(file);
        ASSERT_TRUE(z.open(QIODevice::ReadWrite));
        // Flips the lowest bit of the middle byte of the compressed library, which changes the
        // content but not the size.
        const qint64 at = z.size() / 2;
        z.seek(at);
        const char byte = z.read(1).at(0);
        z.seek(at);
        z.write(QByteArray(1, char(byte ^ 0x01)));
        z.close();
        const ProgramRun check = host(Delphi3, CheckUpdates, Agree);
        EXPECT_TRUE(check.out.contains(u"message: Auto Update: The file \"VssD3.so.z\" from the update server failed "
                                       u"the authenticity check: the signature does not match the file's content."_qs))
            << check.out.toStdString();
        expectUntouched(before);
        // The original byte is written back so later steps see the genuine file; the QFile closes
        // at the end of the block.
        ASSERT_TRUE(z.open(QIODevice::ReadWrite));
        z.seek(at);
        z.write(QByteArray(1, byte));
    }

    SCOPED_TRACE("A genuinely signed name with \"../\": refused before anything is fetched");
    {
        const QString ini = channel(Delphi3) + u"/Update.ini"_qs;
        const QString original = fileText(ini), originalSignature = fileText(ini + u".minisig"_qs);
        // The file is re-signed with the publisher's key and a trusted comment of the same form,
        // so only the path check can reject it.
        writeFile(ini, QString(original).replace(u"CFile_1=QGTD3.so"_qs, u"CFile_1=../QGTD3.so"_qs).toUtf8());
        sign(ini, u"file:Update.ini build:"_qs + NewBuild + u" ide:Delphi\\3.0"_qs);
        const ProgramRun check = host(Delphi3, CheckUpdates, Agree);
        EXPECT_TRUE(check.out.contains(u"\"../QGTD3.so\" as CFile_1; only a file name without a folder is allowed"_qs))
            << check.out.toStdString();
        expectUntouched(before);
        // Nothing landed one folder up from the installation.
        EXPECT_FALSE(QFileInfo::exists(places.programFiles() + u"/QGTD3.so"_qs));
        // The original file and its signature are both restored.
        writeFile(ini, original.toUtf8());
        writeFile(ini + u".minisig"_qs, originalSignature.toUtf8());
    }

    SCOPED_TRACE("The update through Check Updates, killed after its first rename");
    {
        QProcessEnvironment kill;
        // The variable makes the updater die after its first rename, leaving the installation half
        // done with a journal behind.
        kill.insert(u"QGT_UPDATE_TEST_KILL_AFTER_RENAME"_qs, u"1"_qs);
        const ProgramRun check = host(Delphi3, CheckUpdates, Agree, kill);
        EXPECT_TRUE(check.out.contains(u"dialog: TFrmUpdateDetails\n"_qs)) << check.out.toStdString();
        EXPECT_FALSE(check.out.contains(u"Quillgate is now updated!"_qs));
        // Half the old build, half the new one.
        EXPECT_EQ(versionOf(installed(Delphi3, u"VssD3.so"_qs)), NewBuild);
        // The entry library has not yet been replaced.
        EXPECT_NE(hashOf(installed(Delphi3, u"QGTD3.so"_qs)), hashOf(newer + u"/QGTD3.so"_qs));
        EXPECT_TRUE(QFileInfo::exists(installed(Delphi3, u"QGTUpd.journal"_qs)));
    }

    SCOPED_TRACE("The next start of the IDE completes it; the project is still bound");
    // Running the host again, with ordinary work in it, is what completes the update. Its output
    // must report the completion.
    const QString restarted = expectWorkSucceeds(Delphi3, work(u"d3/Demo.dpr"_qs), work(u"d3/Util.pas"_qs),
                                                 u"$/D3Demo/Util.pas"_qs, u"After the update"_qs);
    EXPECT_TRUE(restarted.contains(u"message: Auto Update: Quillgate's interrupted update to build "_qs + NewBuild
                                   + u" was completed.\n"_qs))
        << restarted.toStdString();
    EXPECT_EQ(versionOf(installed(Delphi3, u"VssD3.so"_qs)), NewBuild);
    EXPECT_EQ(hashOf(installed(Delphi3, u"QGTD3.so"_qs)), hashOf(newer + u"/QGTD3.so"_qs));
    // The previous libraries stay beside the new ones with "old" added to their names.
    EXPECT_EQ(versionOf(installed(Delphi3, u"VssD3old.so"_qs)), Build);
    EXPECT_EQ(hashOf(installed(Delphi3, u"QGTD3old.so"_qs)), hashOf(d3Dist + u"/QGTD3.so"_qs));
    // Completion leaves no .qgtnew file and no journal.
    EXPECT_EQ(QDir(installFolder(Delphi3)).entryList({u"*.qgtnew"_qs, u"QGTUpd.journal"_qs}), QStringList());
    {
        const ProgramRun check = host(Delphi3, CheckUpdates, Agree);
        EXPECT_TRUE(check.out.contains(u"message: Auto Update: Quillgate is updated.\n"_qs)) << check.out.toStdString();
    }

    SCOPED_TRACE("The earlier update replayed: not newer, not installed");
    {
        // The channel is replaced wholesale by the copy from its first sequence.
        ASSERT_EQ(run(u"rm"_qs, {u"-rf"_qs, channel(Delphi3)}, places.root()).exitCode, 0);
        ASSERT_EQ(run(u"cp"_qs, {u"-r"_qs, firstUpdate, channel(Delphi3)}, places.root()).exitCode, 0);
        // The build shipped first, genuinely signed, under its old sequence:
        // installing it would be a downgrade.
        const ProgramRun check = host(Delphi3, CheckUpdates, Agree);
        EXPECT_TRUE(check.out.contains(u"message: Auto Update: The update server offers build "_qs + Build
                                       + u" (update 1), which is not newer than the update installed last (update "
                                         u"2). It was not installed.\n"_qs))
            << check.out.toStdString();
        // The refused replay leaves the newer build installed.
        EXPECT_EQ(versionOf(installed(Delphi3, u"VssD3.so"_qs)), NewBuild);
    }

    SCOPED_TRACE("C++Builder's channel is its own: nothing new there, nothing of Delphi's taken");
    {
        // The other IDE's channel still offers only what it shipped with.
        const ProgramRun check = host(CBuilder3, CheckUpdates, Agree);
        EXPECT_TRUE(check.out.contains(u"message: Auto Update: Quillgate is updated.\n"_qs)) << check.out.toStdString();
        EXPECT_EQ(versionOf(installed(CBuilder3, u"VssB3.so"_qs)), Build);
    }

    SCOPED_TRACE("Delphi uninstalled with its registered command, twice");
    const QString command =
        readValue(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate13"_qs,
                  u"UninstallString"_qs)
            .value_or(QString());
    const QString uninstaller = places.windowsDir() + u"/QuillUnins"_qs;
    ASSERT_TRUE(command.startsWith(uninstaller + u' ')) << command.toStdString();
    const QString answers = places.path(u"scripts/uninstall-answers.txt"_qs);
    writeFile(answers, "answer yes\n");
    QProcessEnvironment unattended;
    unattended.insert(u"QGT_SETUP_ANSWERS"_qs, answers);
    // Two removals in a row. Both must end with the completion message, and endsWith allows the
    // confirmation question before it.
    for (int time = 0; time < 2; ++time) {
        const ProgramRun removal =
            run(uninstaller, command.mid(uninstaller.size() + 1).split(u' '), places.root(), unattended);
        EXPECT_EQ(removal.exitCode, 0) << removal.out.toStdString();
        EXPECT_TRUE(removal.out.endsWith(u"message: Uninstall: Uninstall Completed\n"_qs)) << removal.out.toStdString();
    }
    // Removal also takes the "old" copies the update left.
    for (const char *gone : {"VssD3.so", "QGTD3.so", "VssD3.map", "VssD3old.so", "QGTD3old.so"})
        EXPECT_FALSE(QFileInfo::exists(installed(Delphi3, QLatin1String(gone)))) << gone;
    {
        const ProgramRun ide = host(Delphi3, u"poll\nprint-menu\n"_qs);
        EXPECT_FALSE(ide.out.contains(u"[QGTMenuSS]"_qs)) << ide.out.toStdString();
    }

    SCOPED_TRACE("C++Builder still works");
    // The other installation still works end to end after the removal.
    expectWorkSucceeds(CBuilder3, work(u"b3/Demo.bpr"_qs), work(u"b3/Main.cpp"_qs), u"$/B3Demo/Main.cpp"_qs,
                       u"After Delphi went"_qs);
}

} // namespace
} // namespace qgt::setup::test
