// bench_editor: what the editor integration costs on every paint of the
// editor. The real add-in runs in the real IDE host (offscreen) on a
// SourceSafe database of 10,000 files; one checked-in file of it is open in
// its editor window. The editor's text area is repainted --paints times with
// the add-in's hook in front of it (the IDE's painting, then the state read
// afresh from SourceSafe and written into the status panel), then as often
// again with the hook gone (the IDE's painting alone). The difference of the
// two medians is the refresh's cost per paint; the target is below 1 ms.
//
// usage: bench_editor [--files N] [--paints N]
#include "ssengine/Admin.h"
#include "ssengine/DatabaseFolder.h"
#include "EditWindow.h"
#include "HostModule.h"
#include "IdeHost.h"
#include "VersionControl.h"
#include "registry/Registry.h"
#include "SSAuto.h"
#include "vcl/StatusBar.h"
#include "win/ComServer.h"
#include "win/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr double TargetMs = 1.0;
constexpr int StatusPanelId = 3; // after the IDE's panels 0, 1 and 2

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString library(const QString &base)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(qgt::win::libraryFileName(base));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of each of `paints` synchronous repaints of the editor's text.
std::vector<double> timePaints(TEditWindow *window, int paints)
{
    std::vector<double> ms;
    ms.reserve(size_t(paints));
    QWidget *viewport = window->editControl()->viewport();
    for (int i = 0; i < paints; ++i) {
        QElapsedTimer t;
        t.start();
        viewport->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// $/Bench with `files` small units in folders of 100, added through the
// engine, the working folder on `root`, and a project file bound to it.
QString makeDatabase(const QString &root, const QString &dbFolder, int files)
{
    const auto location = qgt::ss::createDatabase(dbFolder, QString());
    qgt::ss::registerDatabase(QStringLiteral("Bench"), location.folder);
    qgt::ss::makeCurrentDatabase(location.folder);
    qgt::win::registerInprocServer(CLSID_VSSDatabase.toString(QUuid::WithBraces).toUpper(),
                                   library(QStringLiteral("SSAPI")));

    auto db = CreateVSSDatabaseObject();
    db->OpenDatabase(location.iniPath, QStringLiteral("Admin"), QString());
    auto bench = db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("Bench"), QString());
    std::shared_ptr<IVSSItem> folder;
    for (int i = 0; i < files; ++i) {
        const QString folderName = QStringLiteral("d%1").arg(i / 100, 3, 10, QLatin1Char('0'));
        if (i % 100 == 0)
            folder = bench->CreateSubproject(folderName, QString());
        const QString unit = QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString local = root + u'/' + folderName + u'/' + unit + QStringLiteral(".pas");
        writeFile(local,
                  QStringLiteral("unit %1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n").arg(unit).toUtf8());
        folder->AddWorkingFile(local, QString(), 0);
        // Checked in: the working copy is read-only, as a get leaves it.
        QFile::setPermissions(local, QFile::permissions(local) & ~(QFile::WriteOwner | QFile::WriteUser));
        if (i % 1000 == 999)
            out() << "  added " << (i + 1) << " files\n" << Qt::flush;
    }
    bench->SetWorkingFilePath(root);
    writeFile(root + QStringLiteral("/Bench.dpr"), "program Bench;\r\n\r\nbegin\r\nend.\r\n");
    writeFile(root + QStringLiteral("/vss.qgt"),
              (QStringLiteral("[Bench.dpr]\r\nSCPATH=$/Bench\r\nSCDB=") + location.iniPath + QStringLiteral("\r\n"))
                  .toUtf8());
    return location.iniPath;
}

// Installs the add-in for the host as Setup does.
void installAddin(const qgt::ide::Personality &personality)
{
    qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
    reg.openKey(personality.versionControlKey(), true);
    reg.writeString(QStringLiteral("VcsManager"), library(QStringLiteral("QGTD3")));
    const QString addinKey = QStringLiteral("Software\\Tessaline\\Quillgate\\") + personality.ideKey();
    reg.openKey(addinKey, true);
    reg.writeString(QStringLiteral("Path"), QCoreApplication::applicationDirPath());
    reg.writeString(QStringLiteral("DllName"), library(QStringLiteral("VssD3")));
    reg.openKey(addinKey + QStringLiteral("\\Tips"), true);
    reg.writeInteger(QStringLiteral("ShowUpdateTip"), 0);
}

int run(int files, int paints)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString root = dir.filePath(QStringLiteral("work"));
    out() << "database: " << files << " files\n" << Qt::flush;
    QElapsedTimer added;
    added.start();
    makeDatabase(root, dir.filePath(QStringLiteral("db")), files);
    out() << "  made in " << QString::number(double(added.elapsed()) / 1000, 'f', 1) << " s\n" << Qt::flush;

    const auto personality = qgt::ide::Personality::delphi3();
    installAddin(personality);
    qgt::ide::IdeHost host(personality);
    if (!host.loadVersionControl())
        throw std::runtime_error("the add-in did not load: " + host.versionControl()->lastError().toStdString());
    for (int i = 0; i < 2; ++i) {
        QApplication::processEvents();
        host.pollVersionControl();
    }
    if (!host.openProject(root + QStringLiteral("/Bench.dpr")))
        throw std::runtime_error("the project did not open");
    const int middle = files / 2;
    const QString file = root
                         + QStringLiteral("/d%1/U%2.pas")
                               .arg(middle / 100, 3, 10, QLatin1Char('0'))
                               .arg(middle, 5, 10, QLatin1Char('0'));
    qgt::ide::HostModule *module = host.openFile(file);
    if (!module)
        throw std::runtime_error("cannot open " + file.toStdString());
    TEditWindow *window = module->editWindow();
    host.activateEditor(module);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    QObject *hook = window->findChild<QObject *>(QStringLiteral("EditorHookComp"));
    if (!hook)
        throw std::runtime_error("the editor window has no hook");

    // Warm-up, and the check that the state is really read from SourceSafe.
    timePaints(window, 20);
    TStatusBar *bar = window->statusBar();
    const QString state = bar->panelText(bar->indexOfId(StatusPanelId));
    if (state != QStringLiteral("Checked in"))
        throw std::runtime_error("the status panel reads \"" + state.toStdString() + "\", not \"Checked in\"");

    const double withHook = median(timePaints(window, paints));
    delete hook;
    timePaints(window, 20);
    const double alone = median(timePaints(window, paints));
    const double refresh = std::max(0.0, withHook - alone);
    out() << QStringLiteral("paint with the state refresh: %1 ms, the editor's paint alone: %2 ms (medians of %3)\n")
                 .arg(withHook, 0, 'f', 3)
                 .arg(alone, 0, 'f', 3)
                 .arg(paints);
    out() << QStringLiteral("state refresh: %1 ms per paint, %2x the editor's own paint (target < %3 ms, %4)\n")
                 .arg(refresh, 0, 'f', 3)
                 .arg(alone > 0 ? refresh / alone : 0.0, 0, 'f', 2)
                 .arg(TargetMs, 0, 'f', 0)
                 .arg(refresh < TargetMs ? u"met"_qs : u"NOT met"_qs)
          << Qt::flush;
    host.shutdown();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir registry;
    // A private registry and the automatic login's account.
    qputenv("QGT_REGISTRY_DIR", registry.path().toLocal8Bit());
    qputenv("SSUSER", "Admin");
    QApplication app(argc, argv);
    int files = 10000, paints = 1000;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = false;
        const int n = args.value(i + 1).toInt(&ok);
        if ((args[i] == u"--files" || args[i] == u"--paints") && ok && n > 0) {
            (args[i] == u"--files" ? files : paints) = n;
            ++i;
        } else {
            std::fprintf(stderr, "usage: bench_editor [--files N] [--paints N]\n");
            return 2;
        }
    }
    try {
        return run(files, paints);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_editor: %s\n", error.what());
        return 1;
    }
}
