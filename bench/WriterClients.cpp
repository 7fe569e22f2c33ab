#include "WriterClients.h"

#include "BenchRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <latch>
#include <thread>

namespace qgt::bench {

CommandOutcome runSs(const QString &ss, const QProcessEnvironment &environment, const QStringList &args,
                     const QString &workingDir)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(workingDir);
    CommandOutcome o;
    o.seconds = timeIt([&] {
        p.start(ss, args + QStringList{QStringLiteral("-I-")});
        if (p.waitForStarted(-1))
            p.waitForFinished(-1);
    });
    if (p.error() == QProcess::FailedToStart) {
        o.message = p.errorString();
        return o;
    }
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QByteArray err = p.readAllStandardError().trimmed();
    o.message = QString::fromLocal8Bit(err.isEmpty() ? p.readAllStandardOutput().trimmed() : err);
    return o;
}

namespace {

struct ClientResult {
    std::vector<double> seconds;
    QStringList failures;
};

void runClient(const QString &ss, const WriterClient &c, WriterMode mode, int run, const QString &workingDir,
               std::latch &start, ClientResult &result)
{
    QProcessEnvironment environment = c.environment;
    if (mode == WriterMode::SingleLock)
        environment.insert(QStringLiteral("QGT_PG_SINGLE_WRITER"), QStringLiteral("1"));
    const QByteArray line = QStringLiteral("// %1, run %2, %3\r\n")
                                .arg(c.user)
                                .arg(run + 1)
                                .arg(mode == WriterMode::SideBySide ? u"side by side" : u"single lock")
                                .toUtf8();
    start.arrive_and_wait();
    for (const QString &name : c.files) {
        QFile f(QDir(c.workFolder).filePath(name));
        if (!f.open(QIODevice::Append) || f.write(line) != line.size()) {
            result.failures << QStringLiteral("%1: can not change %2").arg(c.user, f.fileName());
            continue;
        }
        f.close();
        const QStringList args{QStringLiteral("Checkin"), c.project + u'/' + name, QStringLiteral("-K"),
                               QStringLiteral("-C-")};
        const CommandOutcome o = runSs(ss, environment, args, workingDir);
        if (o.exitCode == 0)
            result.seconds.push_back(o.seconds);
        else
            result.failures << QStringLiteral("%1: SS %2: exit code %3 after %4 s: %5")
                                   .arg(c.user, args.join(u' '))
                                   .arg(o.exitCode)
                                   .arg(o.seconds, 0, 'f', 3)
                                   .arg(o.message);
    }
}

} // namespace

WriterRun runWriters(const QString &ss, const std::vector<WriterClient> &clients, WriterMode mode, int run,
                     const QString &workingDir)
{
    std::vector<ClientResult> results(clients.size());
    std::latch start(std::ptrdiff_t(clients.size()) + 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clients.size(); ++i)
        threads.emplace_back(runClient, std::cref(ss), std::cref(clients[i]), mode, run, std::cref(workingDir),
                             std::ref(start), std::ref(results[i]));
    WriterRun total;
    total.wall = timeIt([&] {
        start.arrive_and_wait();
        for (std::thread &t : threads)
            t.join();
    });
    for (const ClientResult &r : results) {
        total.checkinSeconds.insert(total.checkinSeconds.end(), r.seconds.begin(), r.seconds.end());
        total.failures += r.failures;
    }
    if (!total.checkinSeconds.empty())
        total.slowest = *std::max_element(total.checkinSeconds.begin(), total.checkinSeconds.end());
    return total;
}

} // namespace qgt::bench
