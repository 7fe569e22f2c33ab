// The clients of the writers benchmark: each a user with a working folder
// and files of its own, checking them in one after another while the other
// clients do the same, each on a thread of its own that starts SS processes.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <vector>

namespace qgt::bench {

struct WriterClient {
    QString user;                    // SSUSER
    QString project;                 // "$/W/d000": the client's files, checked out to it
    QString workFolder;              // the project's working folder for this user
    QStringList files;               // file names in project and working folder
    QProcessEnvironment environment; // SSDIR, SSUSER, SSPWD and its own registry and cache
};

// How the server store's writers lock: per item (as shipped) or the whole
// database for every writer (QGT_PG_SINGLE_WRITER=1).
enum class WriterMode { SideBySide = 0, SingleLock = 1 };

struct CommandOutcome {
    int exitCode = -1; // -1: did not start or crashed
    QString message;   // standard error, else standard output, trimmed
    double seconds = 0;
};

// Runs SS with `args` (and -I-) in `environment`, waiting for it.
CommandOutcome runSs(const QString &ss, const QProcessEnvironment &environment, const QStringList &args,
                     const QString &workingDir);

struct WriterRun {
    double wall = 0;                    // from the common start to the last client's end
    std::vector<double> checkinSeconds; // every check-in that succeeded
    double slowest = 0;
    QStringList failures; // "w3: SS Checkin $/W/d002/f00010.pas -K: exit code 100: <message>"
};

// Every client at once: for each of its files, a line naming `run` and the
// mode appended, then `SS Checkin <file> -K`. A failed check-in is recorded
// and the client goes on with its next file.
WriterRun runWriters(const QString &ss, const std::vector<WriterClient> &clients, WriterMode mode, int run,
                     const QString &workingDir);

} // namespace qgt::bench
