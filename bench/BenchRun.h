// Timing helpers of the benchmarks: wall-clock time of a piece of code or of
// a child program, medians, and the report line with its ratio.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <functional>
#include <vector>

namespace qgt::bench {

// Seconds `work` takes, by the monotonic clock.
double timeIt(const std::function<void()> &work);

struct ProcessResult {
    double seconds = 0;
    QByteArray output; // standard output
};

// Runs `program` with `args` in `workingDir` and waits for it; the time runs
// from the start request to its exit. Throws std::runtime_error when it does
// not start, fails, or exits with a status other than 0.
ProcessResult runTimed(const QString &program, const QStringList &args, const QString &workingDir = QString());
// The same for a program whose success is another exit code (SS Diff: 1 when
// something differs).
ProcessResult runTimed(const QString &program, const QStringList &args, const QString &workingDir, int expectedExit);

double median(std::vector<double> values);

// "get: 10000 files, SourceSafe 1.23 s, cp -r 0.51 s, ratio 2.41 (target <= 3, met)"
QString ratioLine(const QString &what, int files, double ours, const QString &referenceName, double reference,
                  double target);

// The report goes to standard output line by line, flushed at once: the
// benchmarks run for minutes.
QTextStream &out();
void say(const QString &line);

// The positive number after the option at args[i], advancing i past it;
// throws std::runtime_error naming the option otherwise.
int positiveNumberAfter(const QStringList &args, int &i);

// Removes a folder with everything in it, read-only files included.
void removeTree(const QString &path);

} // namespace qgt::bench
