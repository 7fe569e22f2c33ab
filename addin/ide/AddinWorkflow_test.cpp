// The whole loop a user goes through, in the IDE host program with the real
// add-in and a real database, driven by a script: open a project that is not
// in SourceSafe, add it (a new SourceSafe project, then its files, the unit
// in a sub-folder in a sub-project), check a unit out, edit it, check it in,
// get the latest versions.
#include "MenuTestSupport.h"

#include <QFile>
#include <QProcess>

namespace qgt::menu::test {
namespace {

class WorkflowTest : public AddinInIdeTest {
protected:
    // Runs the IDE host program on `script`; returns its output.
    QString runIde(const QString &script)
    {
        const QString file = dir.filePath(u"script.txt"_qs);
        writeText(file, script.toUtf8());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"QGT_REGISTRY_DIR"_qs, registry.path());
        env.insert(u"SSUSER"_qs, u"Admin"_qs);
        process.setProcessEnvironment(env);
        process.start(qgt::test::programPath(u"ide-host"_qs), {u"--script"_qs, file});
        EXPECT_TRUE(process.waitForFinished(180000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
        EXPECT_FALSE(err.contains(u"LeakSanitizer"_qs)) << err.toStdString();
        EXPECT_FALSE(err.contains(u"runtime error"_qs)) << err.toStdString();
        return out;
    }
};

TEST_F(WorkflowTest, AProjectIsAddedCheckedOutEditedCheckedInAndGot)
{
    writeText(work(u"Demo.dpr"_qs), "program Demo;\n\nuses\n  Forms,\n  Main in 'Main.pas' {FrmMain},\n"
                                    "  Util in 'Util.pas',\n  Extra in 'sub/Extra.pas';\n\nbegin\nend.\n");
    startIde(qgt::ide::Personality::delphi3()); // installs the add-in into the registry
    host->shutdown();
    host.reset();

    const QString shot = dir.filePath(u"add-files.png"_qs);
    const QString script = u"open-project "_qs + work(u"Demo.dpr"_qs) + uR"(
poll
dialog-text edProject Demo
dialog-click btnOk
dialog-next
dialog-screenshot )"_qs + shot
                           + uR"(
dialog-click chkbKeepCheckedOut
dialog-click btnOKToAll
answer yes
menu QGTMnuAddToControl
menu QGTMenuAddCurrent
poll
print-menu QGTMnuCheckOut
open )"_qs + work(u"Util.pas"_qs)
                           + uR"(
poll
print-status
dialog-text memoComment "Warmer"
dialog-click btnOKToAll
menu QGTMnuCheckOut
menu QGTMenuCheckOutCurrent
print-status
key Ctrl+End
type "{ edited }"
dialog-text memoComment "Warmer"
dialog-click btnOKToAll
menu QGTMnuCheckIn
menu QGTMenuCheckInCurrent
print-status
dialog-click btnSelectAll
dialog-click btnOKToAll
menu QGTMnuGetLatest
menu QGTMnuGetFiles
close-project
)"_qs;
    const QString out = runIde(script);
    EXPECT_TRUE(out.contains(u"message: Project /Demo does not exist. Would you like to create it?"_qs))
        << out.toStdString();
    EXPECT_TRUE(out.contains(u"dialog: TFrmAddProject\n"_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"dialog: TFrmFileListAdd\n"_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"dialog: TFrmFileListComment\n"_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"dialog: TFrmFileListCheckin\n"_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"dialog: TFrmFileListNoComment\n"_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"panel 2: Read Only\n"_qs)) << "before the check-out: " << out.toStdString();
    EXPECT_TRUE(out.contains(u"panel 2: Insert\n"_qs)) << "after the check-out: " << out.toStdString();
    EXPECT_TRUE(QFile::exists(shot));

    auto db = admin();
    for (const char *path :
         {"$/Demo/Demo.dpr", "$/Demo/Main.pas", "$/Demo/Main.dfm", "$/Demo/Util.pas", "$/Demo/sub/Extra.pas"}) {
        SCOPED_TRACE(path);
        std::shared_ptr<IVSSItem> added;
        ASSERT_NO_THROW(added = db->LookUpItem(QString::fromLatin1(path)));
        EXPECT_EQ(added->CheckoutStatus(), VSSFILE_NOTCHECKEDOUT);
    }
    auto util = db->LookUpItem(u"$/Demo/Util.pas"_qs);
    EXPECT_EQ(util->LatestVersion(), 2);
    EXPECT_EQ(util->HistoryList(0)->EntryAt(1)->Comment(), u"Warmer");
    QFile local(work(u"Util.pas"_qs));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_TRUE(local.readAll().contains("{ edited }"));
    EXPECT_FALSE(QFile::permissions(work(u"Util.pas"_qs)) & QFile::WriteOwner) << "checked in: read-only again";
}

} // namespace
} // namespace qgt::menu::test
