// qgt-diffview LEFT RIGHT [--captions LEFT-CAPTION RIGHT-CAPTION] [--screenshot FILE]
//
// Compares two files with SourceSafe's SS (found, logged in and told to
// ignore white space or not through the registry and environment, exactly as
// the add-in does) and shows the difference viewer on them. With
// --screenshot the window is drawn off screen into a PNG and the program
// ends; otherwise it is shown until closed.
#include "core/uSingleton.h"
#include "diffview/uFrmFileDiff.h"
#include "diffview/uSSDiffRunner.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegDiffView.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <string_view>

namespace {

int run(const QStringList &args)
{
    QString left, right, leftCaption, rightCaption, screenshot;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (args[i] == QLatin1String("--captions") && i + 2 < args.size()) {
            leftCaption = args[++i];
            rightCaption = args[++i];
        } else if (left.isEmpty()) {
            left = args[i];
        } else if (right.isEmpty()) {
            right = args[i];
        } else {
            left.clear();
            break;
        }
    }
    if (left.isEmpty() || right.isEmpty()) {
        std::fprintf(stderr, "usage: qgt-diffview LEFT RIGHT [--captions LEFT-CAPTION RIGHT-CAPTION] "
                             "[--screenshot FILE]\n");
        return 2;
    }
    // SS takes a relative name for a SourceSafe path; the files are local.
    left = QFileInfo(left).absoluteFilePath();
    right = QFileInfo(right).absoluteFilePath();
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString listing = scratch.filePath(QStringLiteral("Diff.txt"));
    RunSourceSafeDiff(left, right, listing, QGTRegFactory().CreateDiffViewSettings()->ReadIgnoreSpaces());
    auto viewer =
        TQGTFormFactory::_Instance().CreateFileDiff(left, right, listing, leftCaption.isEmpty() ? left : leftCaption,
                                                    rightCaption.isEmpty() ? right : rightCaption);
    std::printf("%d difference(s)\n", viewer->DifferenceCount());
    if (screenshot.isEmpty()) {
        viewer->ShowModal();
        return 0;
    }
    viewer->show();
    QApplication::processEvents();
    if (!viewer->grab().save(screenshot))
        throw std::runtime_error("cannot write " + screenshot.toStdString());
    std::printf("%s\n", qPrintable(screenshot));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // A picture needs no screen: draw it off screen unless told otherwise.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--screenshot" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int status = 1;
    try {
        status = run(app.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qgt-diffview: %s\n", e.what());
    }
    FinalizeSingletons();
    return status;
}
