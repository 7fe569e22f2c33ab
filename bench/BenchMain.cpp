#include "BenchMain.h"

#include "BenchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <stdexcept>

namespace qgt::bench {

void parseBenchOptions(const QStringList &args, int extras, const char *usage, BenchOptions &options,
                       const OwnOption &own)
{
    options.scratchParent = QDir::tempPath();
    options.bin = QCoreApplication::applicationDirPath();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == u"--runs")
            options.runs = positiveNumberAfter(args, i);
        else if (a == u"--dir")
            options.scratchParent = args.value(++i);
        else if (a == u"--bin" && (extras & TakesBin))
            options.bin = args.value(++i);
        else if (a == u"--keep" && (extras & TakesKeep))
            options.keep = true;
        else if (!own || !own(args, i))
            throw std::runtime_error(usage);
    }
}

std::unique_ptr<QTemporaryDir> makeScratch(const BenchOptions &options)
{
    auto scratch =
        std::make_unique<QTemporaryDir>(QDir(options.scratchParent).filePath(QStringLiteral("qgt-bench-XXXXXX")));
    if (!scratch->isValid())
        throw std::runtime_error("can not create a scratch folder in " + options.scratchParent.toStdString());
    scratch->setAutoRemove(!options.keep);
    say(QStringLiteral("scratch: %1%2").arg(scratch->path(), options.keep ? QStringLiteral(" (kept)") : QString()));
    return scratch;
}

int runBenchmark(int argc, char **argv, const char *name, const std::function<void(const QStringList &args)> &body)
{
    QCoreApplication app(argc, argv);
    try {
        body(app.arguments());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
    }
    return 1;
}

} // namespace qgt::bench
