// The frame every whole-program benchmark shares: the options each takes
// (--runs, --dir, --bin, --keep) beside its own, the application object, a
// scratch folder, and a failure told on standard error under the program's
// name.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace qgt::bench {

struct BenchOptions {
    int runs = 3;
    QString scratchParent; // where the scratch folder goes; the system's temporary folder
    QString bin;           // folder of the programs measured; the benchmark's own
    bool keep = false;     // leave the scratch folder for a look afterwards
};

// Which of the optional options a benchmark takes.
enum BenchExtras { TakesBin = 1, TakesKeep = 2 };

// Reads one option of the benchmark's own at args[i], advancing i past its
// value; false when the option is not one of its own.
using OwnOption = std::function<bool(const QStringList &args, int &i)>;

// --runs N, --dir FOLDER, and --bin FOLDER / --keep where `extras` says so,
// into `options`; every other option goes to `own`. Throws
// std::runtime_error with `usage` for an option nobody takes.
void parseBenchOptions(const QStringList &args, int extras, const char *usage, BenchOptions &options,
                       const OwnOption &own = {});

// "qgt-bench-XXXXXX" under `options.scratchParent`, said on the report and
// removed at the end unless `options.keep`. Throws std::runtime_error when
// it can not be made.
std::unique_ptr<QTemporaryDir> makeScratch(const BenchOptions &options);

// Runs `body` with the program's arguments under a QCoreApplication, and
// returns main's exit code: 0, or 1 once the error `body` threw is told as
// "<name>: <message>".
int runBenchmark(int argc, char **argv, const char *name, const std::function<void(const QStringList &args)> &body);

} // namespace qgt::bench
