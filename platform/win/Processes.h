// Processes as the update checker needs them: start a program without
// waiting for it, and ask whether a process (by its identifier) still runs.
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

} // namespace qgt::win
