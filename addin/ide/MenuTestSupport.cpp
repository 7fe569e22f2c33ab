#include "MenuTestSupport.h"

#include "ssengine/Admin.h"
#include "ssengine/DatabaseFolder.h"
#include "MainWindow.h"
#include "VersionControl.h"
#include "registry/Registry.h"
#include "vcl/IniFile.h"
#include "vcl/MenuItems.h"
#include "win/ComServer.h"
#include "win/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace qgt::menu::test {

namespace {

QString library(const QString &base) { return QDir(qgt::test::binDir()).filePath(qgt::win::libraryFileName(base)); }

QAction *findIn(const QList<QAction *> &items, const QString &name)
{
    for (QAction *item : items) {
        if (item->objectName() == name)
            return item;
        if (QAction *found = findIn(qgt::vcl::subItems(item), name))
            return found;
    }
    return nullptr;
}

const char DemoDpr[] = R"(program Demo;

uses
  Forms,
  Main in 'Main.pas' {FrmMain},
  Util in 'Util.pas';

begin
  Application.Run;
end.
)";

const char DemoBpr[] = R"(VERSION = BCB.01
PROJECT = Demo.exe
OBJFILES = Demo.obj Main.obj Util.obj
RESDEPEN = $(RESFILES) Main.dfm
)";

} // namespace

void AddinInIdeTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    installFolder = qgt::test::binDir();
    m_hadUser = qEnvironmentVariableIsSet("SSUSER");
    m_savedUser = qgetenv("SSUSER");
    qputenv("SSUSER", "Admin"); // the automatic login's account

    const auto location = qgt::ss::createDatabase(dir.filePath(u"db"_qs), QString());
    iniPath = location.iniPath;
    qgt::ss::registerDatabase(u"Demo"_qs, location.folder);
    qgt::ss::makeCurrentDatabase(location.folder);
    {
        qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
        ASSERT_TRUE(reg.openKey(u"Software\\Microsoft\\SourceSafe"_qs, true));
        reg.writeString(u"SCCServerPath"_qs, library(u"SSSCC"_qs));
    }
    qgt::win::registerInprocServer(CLSID_VSSDatabase.toString(QUuid::WithBraces).toUpper(), library(u"SSAPI"_qs));

    writeText(work(u"Demo.dpr"_qs), DemoDpr);
    writeText(work(u"Demo.bpr"_qs), DemoBpr);
    writeText(work(u"Main.pas"_qs), "unit Main;\n\ninterface\n\nimplementation\n\nend.\n");
    writeText(work(u"Main.dfm"_qs), "object FrmMain: TFrmMain\nend\n");
    writeText(work(u"Util.pas"_qs), "unit Util;\n\ninterface\n\nimplementation\n\nend.\n");
    writeText(work(u"sub/Extra.pas"_qs), "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
}

void AddinInIdeTest::TearDown()
{
    if (host)
        host->shutdown();
    host.reset();
    if (m_hadUser)
        qputenv("SSUSER", m_savedUser);
    else
        qunsetenv("SSUSER");
}

qgt::ide::IdeHost &AddinInIdeTest::startIde(const qgt::ide::Personality &personality)
{
    const QString ideKey = personality.ideKey();
    qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
    EXPECT_TRUE(reg.openKey(personality.versionControlKey(), true));
    const bool b3 = ideKey.startsWith(u"C++Builder"_qs);
    reg.writeString(u"VcsManager"_qs, library(b3 ? u"QGTB3"_qs : u"QGTD3"_qs));
    EXPECT_TRUE(reg.openKey(u"Software\\Tessaline\\Quillgate\\"_qs + ideKey, true));
    reg.writeString(u"Path"_qs, installFolder);
    reg.writeString(u"DllName"_qs, library(b3 ? u"VssB3"_qs : u"VssD3"_qs));
    // The tip after the first build is not what these tests are about.
    EXPECT_TRUE(reg.openKey(u"Software\\Tessaline\\Quillgate\\"_qs + ideKey + u"\\Tips"_qs, true));
    reg.writeInteger(u"ShowUpdateTip"_qs, 0);

    host = std::make_unique<qgt::ide::IdeHost>(personality);
    EXPECT_TRUE(host->loadVersionControl()) << host->versionControl()->lastError().toStdString();
    poll(); // builds the menu
    poll(); // and from now on refreshes it
    return *host;
}

QAction *AddinInIdeTest::item(const QString &name)
{
    QList<QAction *> roots;
    if (host->versionControl() && host->versionControl()->menuItem())
        roots << host->versionControl()->menuItem();
    roots << host->mainWindow()->menuBar()->actions();
    return findIn(roots, name);
}

void AddinInIdeTest::openSubMenu(const QString &name)
{
    QAction *parent = item(name);
    ASSERT_NE(parent, nullptr) << name.toStdString();
    ASSERT_NE(parent->menu(), nullptr) << name.toStdString();
    Q_EMIT parent->menu()->aboutToShow();
}

void AddinInIdeTest::poll()
{
    QApplication::processEvents();
    host->pollVersionControl();
}

void AddinInIdeTest::bind(const QString &projectFile, const QString &itemPath)
{
    qgt::vcl::IniFile file(QFileInfo(projectFile).absolutePath() + u"/vss.qgt"_qs);
    file.writeString(QFileInfo(projectFile).fileName(), u"SCPATH"_qs, itemPath);
    file.writeString(QFileInfo(projectFile).fileName(), u"SCDB"_qs, iniPath);
}

std::shared_ptr<IVSSDatabase> AddinInIdeTest::admin()
{
    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(iniPath, u"Admin"_qs, QString());
    return db;
}

void AddinInIdeTest::addToDatabase(const QString &project, const QString &localFile)
{
    auto db = admin();
    QString path = u"$"_qs;
    for (const QString &name : project.mid(2).split(u'/', Qt::SkipEmptyParts)) {
        const QString next = path + u'/' + name;
        try {
            db->LookUpItem(next);
        } catch (const EVSSAutomationError &) {
            db->LookUpItem(path == u"$"_qs ? u"$/"_qs : path)->CreateSubproject(name, QString());
        }
        path = next;
    }
    const QString scratch = dir.filePath(u"scratch/"_qs + QFileInfo(localFile).fileName());
    QDir().mkpath(QFileInfo(scratch).absolutePath());
    QFile::remove(scratch);
    QFile::copy(localFile, scratch);
    db->LookUpItem(project)->AddWorkingFile(scratch, u"added"_qs, 0);
    QFile::setPermissions(scratch, QFile::permissions(scratch) | QFile::WriteOwner);
    QFile::remove(scratch);
}

QString AddinInIdeTest::work(const QString &relative) const { return dir.filePath(u"work/"_qs + relative); }

void AddinInIdeTest::writeText(const QString &file, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
}

} // namespace qgt::menu::test
