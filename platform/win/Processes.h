// Processes as the add-in and the update checker need them: start a program
// without a shell and without waiting for it, ask whether a process (by its
// identifier) still runs, wait for it to end up to a limit, and open a file
// with the desktop's default application.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qgt::win {

class ProcessStartError : public std::runtime_error {
public:
    explicit ProcessStartError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Starts `program` with `arguments`, detached, and returns once it has
// started (the analogue of "until it is ready for input"). The arguments
// reach the program as they are; no shell sees them. Returns the process
// identifier; throws ProcessStartError with the system's text when the
// program cannot be started.
qint64 startProgram(const QString &program, const QStringList &arguments);

// True while a process with this identifier exists and has not ended. A
// process that has ended but not been reaped (a zombie), an identifier that
// is gone, and one that cannot be examined all count as ended.
bool processRunning(qint64 pid);

// Waits until the process `pid` has ended or `waitMs` have passed; true when
// it ended. The process is left running when the time is up.
bool waitForProcessEnd(qint64 pid, int waitMs);

// Opens `file` with the desktop's default application for its type
// (xdg-open, found on the search path), started without a shell; returns once
// the opener has started. Throws ProcessStartError with the system's text.
qint64 openWithDefaultApplication(const QString &file);

} // namespace qgt::win
