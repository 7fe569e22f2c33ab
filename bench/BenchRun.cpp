#include "BenchRun.h"

#include <QDir>
#include <QProcess>
#include <algorithm>
#include <stdexcept>

namespace qgt::bench {

double timeIt(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ProcessResult runTimed(const QString &program, const QStringList &args, const QString &workingDir)
{
    return runTimed(program, args, workingDir, 0);
}

ProcessResult runTimed(const QString &program, const QStringList &args, const QString &workingDir, int expectedExit)
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    ProcessResult result;
    result.seconds = timeIt([&] {
        p.start(program, args);
        if (!p.waitForStarted(-1))
            throw std::runtime_error(program.toStdString() + " did not start");
        p.waitForFinished(-1);
    });
    result.output = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != expectedExit)
        throw std::runtime_error(QString(program + u' ' + args.join(u' ')).toStdString()
                                 + " failed: " + p.readAllStandardError().toStdString());
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString ratioLine(const QString &what, int files, double ours, const QString &referenceName, double reference,
                  double target)
{
    const double ratio = reference > 0 ? ours / reference : 0;
    return QStringLiteral("%1: %2 files, SourceSafe %3 s, %4 %5 s, ratio %6 (target <= %7, %8)")
        .arg(what)
        .arg(files)
        .arg(ours, 0, 'f', 3)
        .arg(referenceName)
        .arg(reference, 0, 'f', 3)
        .arg(ratio, 0, 'f', 2)
        .arg(target)
        .arg(ratio <= target ? QStringLiteral("met") : QStringLiteral("MISSED"));
}

void removeTree(const QString &path)
{
    // Deleting a read-only file needs only a writable folder, which every
    // folder here is.
    QDir dir(path);
    if (dir.exists() && !dir.removeRecursively())
        throw std::runtime_error("can not remove " + path.toStdString());
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

void say(const QString &line) { out() << line << Qt::endl; }

int positiveNumberAfter(const QStringList &args, int &i)
{
    const QString option = args.value(i);
    bool ok = false;
    const int n = args.value(++i).toInt(&ok);
    if (!ok || n < 1)
        throw std::runtime_error(option.toStdString() + " takes a positive number");
    return n;
}

} // namespace qgt::bench
