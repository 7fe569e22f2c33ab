// Times "SS Diff" (as the add-in's viewer calls it, listing to a file)
// against GNU diff on the same pair of files, in the same run, and prints the
// ratio. Both are whole-process timings (start, read, compare, write), the
// best of several repetitions, so the comparison is like for like.
#include "DiffPair.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double bestOf(int repetitions, const QString &program, const QStringList &args, int &exitCode)
{
    double best = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        p.waitForFinished(-1);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        exitCode = p.exitCode();
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 100000;
    const double percent = argc > 2 ? atof(argv[2]) : 1.0;
    const int repetitions = argc > 3 ? atoi(argv[3]) : 7;

    QTemporaryDir dir;
    const DiffPair pair = makeDiffPair(lines, percent);
    const QByteArray &left = pair.left, &right = pair.right;
    const int changed = pair.changed;
    const QString l = dir.filePath("left.pas"), r = dir.filePath("right.pas"), listing = dir.filePath("Diff.txt");
    for (auto [path, bytes] : {std::pair{l, left}, std::pair{r, right}}) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    const QString ss = QDir(QCoreApplication::applicationDirPath()).filePath("SS");
    int ssCode = -1, diffCode = -1;
    const double ssMs = bestOf(repetitions, ss, {"Diff", l, r, "-I-", "-Ds", "-O&" + listing, "-O@" + listing}, ssCode);
    const double diffMs = bestOf(repetitions, "diff", {l, r}, diffCode);
    std::printf("files: %d lines, %d changed lines (%.1f%%)\n", lines, changed, percent);
    std::printf("SS Diff:   %8.2f ms (exit %d)\n", ssMs, ssCode);
    std::printf("GNU diff:  %8.2f ms (exit %d)\n", diffMs, diffCode);
    std::printf("ratio SS Diff / GNU diff: %.2f (target <= 2.00)\n", ssMs / diffMs);
    return ssCode == 1 && diffCode == 1 ? 0 : 1;
}
