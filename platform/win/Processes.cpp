#include "win/Processes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QProcess>

#include <cerrno>
#include <csignal>

namespace qgt::win {

qint64 startProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        throw ProcessStartError(process.errorString());
    return pid;
}

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0)
        return false; // gone, or not ours to examine
    // /proc/<pid>/stat: "pid (name) S ..."; the name may hold blanks and
    // parentheses, so the state is the first field after the last ')'.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true; // exists, but /proc says no more
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

bool waitForProcessEnd(qint64 pid, int waitMs)
{
    // A detached program is not our child, so there is nothing to wait on:
    // look at it every few milliseconds until it is gone or the time is up.
    QDeadlineTimer deadline(waitMs);
    while (processRunning(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

qint64 openWithDefaultApplication(const QString &file) { return startProgram(QStringLiteral("xdg-open"), {file}); }

} // namespace qgt::win
