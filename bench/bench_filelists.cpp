// bench_filelists: the add-in's file-list dialogs as a user opens them, in
// the IDE host program with the real add-in (script mode, offscreen), on
// generated Delphi projects of growing size bound to a SourceSafe project
// that holds every file:
//
//   Get Latest Version > Files...   (everything checked in)
//   Check In > Files...             (everything checked out to the user)
//
// The time of one opening runs from the script line before the menu click
// to the moment the host reports the dialog (it is shown, then closed with
// Cancel); the project is opened before that and is not in the figure.
// Each figure is the median of --runs openings, each in its own host
// process. Printed per size: the time and the time per unit, then the growth
// from the middle size to the largest against the growth of the unit count
// (linear growth gives the same ratio).
//
// Targets: 2,000 units under 300 ms, 10,000 units under 1.5 s, and
// 10,000 / 2,000 at most 6x.
//
// usage: bench_filelists [--units 20,2000,10000] [--runs N] [--dir <scratch parent>] [--bin <build bin folder>]
// [--keep]
#include "BenchMain.h"
#include "BenchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <stdexcept>

using namespace qgt::bench;

namespace {

struct Options : BenchOptions {
    QList<int> units{20, 2000, 10000};
};

Options parseOptions(const QStringList &args)
{
    Options o;
    parseBenchOptions(args, TakesBin | TakesKeep,
                      "usage: bench_filelists [--units 20,2000,10000] [--runs N] [--dir <scratch parent>] "
                      "[--bin <build bin folder>] [--keep]",
                      o, [&o](const QStringList &all, int &i) {
                          if (all[i] != u"--units")
                              return false;
                          o.units.clear();
                          for (const QString &n : all.value(++i).split(u','))
                              if (const int v = n.toInt(); v > 0)
                                  o.units.append(v);
                          if (o.units.isEmpty())
                              throw std::runtime_error("--units takes a list of positive numbers: 20,2000,10000");
                          return true;
                      });
    return o;
}

void writeText(const QString &file, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw std::runtime_error("can not write " + file.toStdString());
}

class Bench {
public:
    Bench(const Options &o, const QString &scratch) : m_o(o), m_scratch(scratch)
    {
        for (const char *name : {"SS", "mkss", "ssadmin", "reg", "ide-host", "QGTD3.so", "VssD3.so", "SSAPI.so"})
            if (!QFileInfo::exists(program(QString::fromLatin1(name))))
                throw std::runtime_error(program(QString::fromLatin1(name)).toStdString()
                                         + " is missing: build ide-host QGTD3 VssD3 SS SSAPI mkss ssadmin reg first");
        qputenv("QGT_REGISTRY_DIR", path(QStringLiteral("registry")).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
        m_db = path(QStringLiteral("db"));
        qputenv("SSDIR", m_db.toLocal8Bit());
    }

    void run()
    {
        install();
        std::map<int, std::pair<double, double>> figures; // units -> (get, check in)
        for (int units : m_o.units) {
            const QString dpr = makeProject(units);
            std::vector<double> gets, checkIns;
            for (int r = 0; r < m_o.runs; ++r) {
                gets.push_back(openDialog(dpr, QStringLiteral("QGTMnuGetLatest"), QStringLiteral("QGTMnuGetFiles")));
                ss({QStringLiteral("Checkout"), project(units), QStringLiteral("-R"), QStringLiteral("-G-"),
                    QStringLiteral("-C-")});
                checkIns.push_back(
                    openDialog(dpr, QStringLiteral("QGTMnuCheckIn"), QStringLiteral("QGTMenuCheckInFiles")));
                ss({QStringLiteral("Undocheckout"), project(units), QStringLiteral("-R"), QStringLiteral("-G-")});
            }
            figures[units] = {median(gets), median(checkIns)};
            // The first opening follows the add, whose records of the working
            // files are too fresh to trust: it hashes every file once.
            say(QStringLiteral("Get Latest Files: %1 units, first opening after the add %2 ms (for information)")
                    .arg(units)
                    .arg(gets.front() * 1000, 0, 'f', 1));
            for (const auto &[what, seconds] : {std::pair{QStringLiteral("Get Latest Files"), median(gets)},
                                                std::pair{QStringLiteral("Check In Files"), median(checkIns)}})
                say(QStringLiteral("%1: %2 units, opens in %3 ms, %4 us per unit")
                        .arg(what)
                        .arg(units)
                        .arg(seconds * 1000, 0, 'f', 1)
                        .arg(seconds * 1e6 / units, 0, 'f', 1));
        }
        report(figures);
    }

private:
    QString path(const QString &name) const { return QDir(m_scratch).filePath(name); }
    QString program(const QString &name) const { return QDir(m_o.bin).filePath(name); }
    static QString project(int units) { return QStringLiteral("$/Big%1").arg(units); }

    void ss(const QStringList &args)
    {
        runTimed(program(QStringLiteral("SS")), args + QStringList{QStringLiteral("-I-")}, m_scratch);
    }

    // The add-in installed into the IDE host as Setup does it, and a current
    // SourceSafe database that logs Admin in without a password.
    void install()
    {
        runTimed(program(QStringLiteral("ssadmin")), {QStringLiteral("register"), m_o.bin});
        runTimed(program(QStringLiteral("mkss")),
                 {m_db, QStringLiteral("-name"), QStringLiteral("Bench"), QStringLiteral("-current")});
        const QString reg = program(QStringLiteral("reg"));
        const QString key = QStringLiteral("HKCU\\Software\\Tessaline\\Quillgate\\Delphi\\3.0");
        QDir().mkpath(path(QStringLiteral("Quillgate")));
        runTimed(reg, {QStringLiteral("add"), key, QStringLiteral("/v"), QStringLiteral("PATH"), QStringLiteral("/d"),
                       path(QStringLiteral("Quillgate")), QStringLiteral("/f")});
        runTimed(reg, {QStringLiteral("add"), key, QStringLiteral("/v"), QStringLiteral("DllName"),
                       QStringLiteral("/d"), program(QStringLiteral("VssD3.so")), QStringLiteral("/f")});
        runTimed(reg, {QStringLiteral("add"), QStringLiteral("HKCU\\Software\\Borland\\Delphi\\3.0\\Version Control"),
                       QStringLiteral("/v"), QStringLiteral("VcsManager"), QStringLiteral("/d"),
                       program(QStringLiteral("QGTD3.so")), QStringLiteral("/f")});
        runTimed(reg, {QStringLiteral("add"), key + QStringLiteral("\\Tips"), QStringLiteral("/v"),
                       QStringLiteral("ShowUpdateTip"), QStringLiteral("/t"), QStringLiteral("REG_DWORD"),
                       QStringLiteral("/d"), QStringLiteral("0"), QStringLiteral("/f")});
    }

    // A Delphi program of `units` units in folders of 100, every fifth unit
    // with a form; added to SourceSafe as $/Big<units> and bound to it.
    QString makeProject(int units)
    {
        const QString folder = path(QStringLiteral("Big%1").arg(units));
        const QString dpr = QDir(folder).filePath(QStringLiteral("Big%1.dpr").arg(units));
        QByteArray uses;
        for (int i = 0; i < units; ++i) {
            const QString name = QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0'));
            const QString rel = QStringLiteral("d%1/%2.pas").arg(i / 100, 3, 10, QLatin1Char('0')).arg(name);
            const bool form = i % 5 == 0;
            QByteArray unit = "unit " + name.toLatin1() + ";\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n";
            if (form)
                unit += "{$R *.DFM}\r\n\r\n";
            writeText(QDir(folder).filePath(rel), unit + "end.\r\n");
            if (form)
                writeText(QDir(folder).filePath(QString(rel).replace(QStringLiteral(".pas"), QStringLiteral(".dfm"))),
                          "object F" + name.toLatin1() + ": TF" + name.toLatin1() + "\r\n  Caption = 'x'\r\nend\r\n");
            uses += ",\r\n  " + name.toLatin1() + " in '" + QString(rel).replace(u'/', u'\\').toLatin1() + "'"
                    + (form ? " {F" + name.toLatin1() + "}" : QByteArray());
        }
        writeText(dpr, "program Big;\r\n\r\nuses\r\n  Forms" + uses
                           + ";\r\n\r\nbegin\r\n  Application.Initialize;\r\n"
                             "  Application.Run;\r\nend.\r\n");
        ss({QStringLiteral("CP"), QStringLiteral("$/")});
        const double added = timeIt([&] {
            ss({QStringLiteral("Add"), folder, QStringLiteral("-R"), QStringLiteral("-C-")});
        });
        writeText(QDir(folder).filePath(QStringLiteral("vss.qgt")),
                  QStringLiteral("[Big%1.dpr]\nSCPATH=%2\nSCDB=%3\n")
                      .arg(units)
                      .arg(project(units), QDir(m_db).filePath(QStringLiteral("srcsafe.ini")))
                      .toUtf8());
        say(QStringLiteral("project: %1 units in %2, added to %3 by SS Add -R in %4 s")
                .arg(units)
                .arg(QDir::toNativeSeparators(folder), project(units))
                .arg(added, 0, 'f', 2));
        return dpr;
    }

    // Opens the project in the IDE host, then the file list under menu
    // `top` > `item`, closing it with Cancel; the seconds until the host
    // reported the dialog.
    double openDialog(const QString &dpr, const QString &top, const QString &item)
    {
        const QString script = path(QStringLiteral("open.script"));
        writeText(
            script,
            QStringLiteral("open-project %1\npoll\necho go\ndialog-click btnCancel\nmenu %2\nmenu %3\nclose-project\n")
                .arg(dpr, top, item)
                .toUtf8());
        QProcess host;
        host.setWorkingDirectory(m_scratch);
        host.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        qint64 goAt = -1, dialogAt = -1;
        QByteArray out, pending;
        QObject::connect(&host, &QProcess::readyReadStandardOutput, [&] {
            pending += host.readAllStandardOutput();
            const qint64 now = clock.nsecsElapsed();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                out += line + '\n';
                if (line == "go" && goAt < 0)
                    goAt = now;
                else if (line.startsWith("dialog: ") && goAt >= 0 && dialogAt < 0)
                    dialogAt = now;
            }
        });
        clock.start();
        host.start(program(QStringLiteral("ide-host")), {QStringLiteral("--script"), script});
        if (!host.waitForStarted(-1) || !host.waitForFinished(-1))
            throw std::runtime_error("ide-host did not run");
        host.waitForReadyRead(0);
        if (host.exitCode() != 0 || goAt < 0 || dialogAt < 0)
            throw std::runtime_error(
                QStringLiteral("%1 > %2 did not open a file list:\n%3%4")
                    .arg(top, item, QString::fromUtf8(out + pending), QString::fromUtf8(host.readAllStandardError()))
                    .toStdString());
        return double(dialogAt - goAt) / 1e9;
    }

    void report(const std::map<int, std::pair<double, double>> &figures)
    {
        if (figures.count(2000))
            for (const auto &[what, seconds] : {std::pair{QStringLiteral("Get Latest Files"), figures.at(2000).first},
                                                std::pair{QStringLiteral("Check In Files"), figures.at(2000).second}})
                say(QStringLiteral("%1 on 2000 units: %2 ms (target < 300 ms, %3)")
                        .arg(what)
                        .arg(seconds * 1000, 0, 'f', 1)
                        .arg(seconds < 0.3 ? QStringLiteral("met") : QStringLiteral("MISSED")));
        if (figures.count(10000))
            for (const auto &[what, seconds] : {std::pair{QStringLiteral("Get Latest Files"), figures.at(10000).first},
                                                std::pair{QStringLiteral("Check In Files"), figures.at(10000).second}})
                say(QStringLiteral("%1 on 10000 units: %2 ms (target < 1500 ms, %3)")
                        .arg(what)
                        .arg(seconds * 1000, 0, 'f', 1)
                        .arg(seconds < 1.5 ? QStringLiteral("met") : QStringLiteral("MISSED")));
        if (figures.count(2000) && figures.count(10000)) {
            const auto &small = figures.at(2000);
            const auto &large = figures.at(10000);
            for (const auto &[what, ratio] : {std::pair{QStringLiteral("Get Latest Files"), large.first / small.first},
                                              std::pair{QStringLiteral("Check In Files"), large.second / small.second}})
                say(QStringLiteral("%1 growth 10000 / 2000 units: ratio %2 (units 5x; target <= 6, %3)")
                        .arg(what)
                        .arg(ratio, 0, 'f', 2)
                        .arg(ratio <= 6 ? QStringLiteral("met") : QStringLiteral("MISSED")));
        }
    }

    const Options &m_o;
    QString m_scratch;
    QString m_db;
};

} // namespace

int main(int argc, char **argv)
{
    return runBenchmark(argc, argv, "bench_filelists", [](const QStringList &args) {
        const Options o = parseOptions(args);
        const auto scratch = makeScratch(o);
        Bench(o, scratch->path()).run();
    });
}
