// SS Annotate against git blame on the same history: a 10,000-line file with
// 200 versions by three users, checked in to a fresh SourceSafe database and
// committed to a git repository alike (neither timed). Then `SS Annotate` of
// the newest version and `git blame --porcelain` of the same file run in
// turns; each figure is the best of several runs. The two answers are
// compared line by line and the agreement printed.
//
// Run: bench_annotate [lines] [versions] [repetitions]
#include "AnnotateHistory.h"
#include "diffview/uAnnotation.h"
#include "ssengine/DatabaseFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

struct Timed {
    double ms = 0;
    QByteArray output;
};

Timed runTimed(const QString &program, const QStringList &args, const QString &folder, const QProcessEnvironment &env)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            QString(program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError())).toStdString());
    Timed r;
    r.output = p.readAllStandardOutput();
    r.ms = double(t.nsecsElapsed()) / 1e6;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 10000;
    const int count = argc > 2 ? atoi(argv[2]) : 200;
    const int repetitions = argc > 3 ? atoi(argv[3]) : 5;
    try {
        QTemporaryDir dir;
        const QString work = dir.filePath(QStringLiteral("work")), db = dir.filePath(QStringLiteral("db"));
        const QString repository = dir.filePath(QStringLiteral("git"));
        QDir().mkpath(work);
        const QString password = QStringLiteral("bench");
        qputenv("QGT_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toLocal8Bit());
        qgt::ss::createDatabase(db, password);
        const auto versions = annotatecheck::randomHistory(
            17, count, lines, {QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cy")});
        annotatecheck::checkInHistory(QDir(db).filePath(QStringLiteral("srcsafe.ini")), password,
                                      QStringLiteral("unit.pas"), work, versions);
        const QStringList commits = annotatecheck::commitHistory(repository, QStringLiteral("unit.pas"), versions);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SSDIR"), db);
        env.insert(QStringLiteral("SSUSER"), QStringLiteral("Admin"));
        env.insert(QStringLiteral("SSPWD"), password);
        const QString ss = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("SS"));

        double ssBest = 1e30, gitBest = 1e30, loginBest = 1e30;
        QByteArray ssOut, gitOut;
        for (int i = 0; i < repetitions; ++i) {
            const Timed a = runTimed(ss, {QStringLiteral("Annotate"), QStringLiteral("$/unit.pas")}, work, env);
            const Timed g = runTimed(QStringLiteral("git"),
                                     annotatecheck::gitBlameArguments(QStringLiteral("unit.pas")), repository, env);
            // Every SS run logs in first, which checks the password hash (made
            // slow on purpose): timed on its own for information.
            loginBest = std::min(loginBest, runTimed(ss, {QStringLiteral("Whoami")}, work, env).ms);
            ssBest = std::min(ssBest, a.ms);
            gitBest = std::min(gitBest, g.ms);
            ssOut = a.output;
            gitOut = g.output;
        }
        const auto annotated = ParseAnnotation(ssOut);
        const auto blamed = annotatecheck::blameOrigins(gitOut, commits);
        int agree = 0;
        for (size_t i = 0; i < std::min(annotated.size(), blamed.size()); ++i)
            agree += blamed[i] == annotated[i].Version - 1;
        const double ratio = ssBest / gitBest;
        std::printf("file: %zu lines, %d versions; lines agreeing with git blame: %d of %zu (%.2f%%)\n",
                    annotated.size(), count, agree, blamed.size(),
                    100.0 * agree / double(std::max<size_t>(1, blamed.size())));
        std::printf("SS Annotate:   %8.1f ms\n", ssBest);
        std::printf("  of which starting SS and logging in (SS Whoami, info): %.1f ms\n", loginBest);
        std::printf("git blame:     %8.1f ms\n", gitBest);
        std::printf("ratio SS Annotate / git blame: %.2f (target <= 2, %s)\n", ratio, ratio <= 2 ? "met" : "NOT met");
        return annotated.size() == blamed.size() ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_annotate: %s\n", e.what());
        return 1;
    }
}
