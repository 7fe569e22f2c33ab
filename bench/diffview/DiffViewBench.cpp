// Times the difference viewer the way the add-in opens it: RunSourceSafeDiff
// (the real SS program writing its listing), then the viewer window built -
// both files loaded into rows, the listing applied, every row tokenised for
// the syntax colours - against GNU diff --side-by-side of the same pair, in
// the same run. Each figure is the best of several repetitions, the two
// alternating. The time until the built window has painted once is printed
// as well, for information.
#include "DiffPair.h"
#include "core/uQGTGlobals.h"
#include "core/uSingleton.h"
#include "diffview/uFrmFileDiff.h"
#include "diffview/uSSDiffRunner.h"
#include "diffview/uSyntaxLines.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time used so far, in ms: this process's own, and that of its
// children that have ended (SS, GNU diff). On a busy machine wall-clock
// figures wander with the load; processor time hardly does.
double ownCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto msOf = [](const timeval &v) { return double(v.tv_sec) * 1e3 + double(v.tv_usec) / 1e3; };
    return msOf(u.ru_utime) + msOf(u.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // A private registry: where SS is, and the add-in's install folder (for
    // Syntax.ini), as an installed copy has them.
    qputenv("QGT_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toLocal8Bit());
    QApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 100000;
    const double percent = argc > 2 ? atof(argv[2]) : 1.0;
    const int repetitions = argc > 3 ? atoi(argv[3]) : 5;

    const QString bin = QCoreApplication::applicationDirPath();
    QGTRegFactory().CreateSourceSafeSettings()->SetSourceSafeDir(bin);
    {
        qgt::reg::Registry r;
        r.openKey(QGTGlobals().RegKey, true);
        r.writeString(QStringLiteral("PATH"), bin);
    }

    const DiffPair pair = makeDiffPair(lines, percent);
    const QByteArray &left = pair.left, &right = pair.right;
    const int changed = pair.changed;
    const QString l = dir.filePath(QStringLiteral("left.pas")), r = dir.filePath(QStringLiteral("right.pas"));
    const QString listing = dir.filePath(QStringLiteral("Diff.txt"));
    writeFile(l, left);
    writeFile(r, right);

    double viewerBest = 1e30, paintBest = 1e30, diffBest = 1e30, ssBest = 1e30;
    double viewerCpuBest = 1e30, diffCpuBest = 1e30;
    int differences = 0, rows = 0;
    try {
        for (int i = 0; i < repetitions; ++i) {
            QElapsedTimer t;
            const double own0 = ownCpuMs(), children0 = childrenCpuMs();
            t.start();
            RunSourceSafeDiff(l, r, listing, false);
            const double ssMs = ms(t);
            auto viewer = TQGTFormFactory::_Instance().CreateFileDiff(l, r, listing, l, r);
            const double readyMs = ms(t);
            viewerCpuBest = std::min(viewerCpuBest, ownCpuMs() - own0 + childrenCpuMs() - children0);
            viewer->show();
            QApplication::processEvents();
            viewer->repaint();
            const double paintedMs = ms(t);
            differences = viewer->DifferenceCount();
            rows = viewer->LeftRows().Count();
            viewer.reset();
            ssBest = std::min(ssBest, ssMs);
            viewerBest = std::min(viewerBest, readyMs);
            paintBest = std::min(paintBest, paintedMs);

            QProcess diff;
            diff.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer d;
            const double diffChildren0 = childrenCpuMs();
            d.start();
            diff.start(QStringLiteral("diff"), {QStringLiteral("--side-by-side"), l, r});
            if (!diff.waitForFinished(-1) || diff.exitCode() != 1)
                throw std::runtime_error("GNU diff did not report differences");
            diffBest = std::min(diffBest, ms(d));
            diffCpuBest = std::min(diffCpuBest, childrenCpuMs() - diffChildren0);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_diffview: %s\n", e.what());
        FinalizeSingletons();
        return 1;
    }
    // Where the viewer's time goes, each step once more on its own (info).
    {
        QElapsedTimer t;
        t.start();
        TDiffSideList leftRows, rightRows;
        LoadNumberedRows(l, leftRows);
        LoadNumberedRows(r, rightRows);
        const double loadMs = ms(t);
        int count = 0;
        ApplyDifferenceListing(listing, leftRows, rightRows, TDiffMarkers::Default(), count, {});
        const double applyMs = ms(t) - loadMs;
        TTextStyle comment, reserved, identifier;
        TSyntaxLines::ReadIdeStyles(comment, reserved, identifier);
        const auto syntax = TSyntaxLines::MakePair(l, leftRows, r, rightRows, TSyntaxLines::DefaultSyntaxIni(), comment,
                                                   reserved, identifier);
        const double syntaxMs = ms(t) - loadMs - applyMs;
        std::printf("  steps: load %.1f ms, listing %.1f ms, tokens %.1f ms (info)\n", loadMs, applyMs, syntaxMs);
    }
    const double ratio = viewerBest / diffBest;
    std::printf("files: %d lines, %d changed lines (%.1f%%); viewer: %d rows, %d differences\n", lines, changed,
                percent, rows, differences);
    std::printf("SS Diff alone:                     %8.1f ms\n", ssBest);
    std::printf("SS Diff to viewer ready to show:   %8.1f ms\n", viewerBest);
    std::printf("  ... and painted once (info):     %8.1f ms\n", paintBest);
    std::printf("GNU diff --side-by-side:           %8.1f ms\n", diffBest);
    std::printf("ratio viewer / GNU diff: %.2f (target <= 3, %s; under 500 ms: %s)\n", ratio,
                ratio <= 3 ? "met" : "NOT met", viewerBest < 500 ? "met" : "NOT met");
    std::printf("processor time (info): viewer %.1f ms (SS and this process), GNU diff %.1f ms, ratio %.2f\n",
                viewerCpuBest, diffCpuBest, viewerCpuBest / std::max(0.1, diffCpuBest));
    FinalizeSingletons();
    return differences > 0 ? 0 : 1;
}
