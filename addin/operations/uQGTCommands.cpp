#include "uQGTCommands.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uFrmAbout.h"
#include "dialogs/uFrmOptions.h"
#include "dialogs/uQGTFormFactory.h"
#include "operations/uQGTSettingsChanged.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegQGT.h"
#include "settings/uRegVSS.h"
#include "win/FileNames.h"
#include "vcl/Ui.h"
#include "win/Processes.h"
#include "win/TitledWindow.h"
#include "vcl/Hourglass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// How long a running Explorer has to answer, and how often a starting one
// is looked for.
constexpr int kExplorerAnswerMs = 1000;
constexpr unsigned long kExplorerPollMs = 20;

} // namespace

void TQGTCommands::ShowOptions()
{
    {
        TQGTFormPtr<TFrmOptions> dialog = TQGTFormFactory::_Instance().CreateOptions();
        dialog->ShowModal();
    }
    PostSettingsChanged();
}

void TQGTCommands::ShowAbout()
{
    TQGTFormPtr<TFrmAbout> about = TQGTFormFactory::_Instance().CreateAbout();
    about->ShowModal();
}

void TQGTCommands::CheckForUpdates(bool quiet)
{
    const QString installPath = QGTRegFactory().CreateProductSettings()->InstallPath();
    const QString program = qgt::win::joinPath(installPath, qgt::win::programFileName(QStringLiteral("QGTUpd.exe")));
    // Without an install folder the bare name would run whatever QGTUpd the
    // search path finds first.
    if (installPath.isEmpty())
        throw EQGTException(QStringLiteral("Can not run '") + program
                            + QStringLiteral("' - the installation folder of Quillgate is not known"));
    QStringList arguments{QGTGlobals().IdeKey, QString::number(QCoreApplication::applicationPid())};
    if (quiet)
        arguments << QStringLiteral("Quiet");
    try {
        qgt::win::startProgram(program, arguments);
    } catch (const qgt::win::ProcessStartError &e) {
        throw EQGTException(QStringLiteral("Can not run '") + program + QStringLiteral("' - ") + e.message());
    }
    if (quiet)
        QGTRegFactory().CreateOptionsSettings()->WriteLastCheck();
}

QString TQGTCommands::ManualFile()
{
    return qgt::win::joinPath(QGTRegFactory().CreateProductSettings()->InstallPath(), QStringLiteral("Quill.html"));
}

void TQGTCommands::ShowHelp()
{
    // As with the help program it stands for, a viewer that cannot be
    // started is not reported.
    try {
        qgt::win::openWithDefaultApplication(ManualFile());
    } catch (const qgt::win::ProcessStartError &) {
    }
}

void TQGTCommands::RunSourceSafeExplorer()
{
    qgt::vcl::HourglassGuard hourglass;
    const QString title = QGTGlobals().ExplorerTitle;
    // A running Explorer of this user comes to the front; only when none
    // answers is another one started.
    if (qgt::win::raiseTitledWindow(title, kExplorerAnswerMs) != 0)
        return;
    const QString folder = QGTRegFactory().CreateSourceSafeSettings()->SourceSafeDir();
    // Without SourceSafe's folder the bare name would run whatever the search
    // path finds first; as any start failure, that is not reported.
    if (folder.isEmpty())
        return;
    const QString program = qgt::win::joinPath(folder, qgt::win::programFileName(QGTGlobals().ExplorerExe));
    qint64 pid = 0;
    try {
        pid = qgt::win::startProgram(program, {});
    } catch (const qgt::win::ProcessStartError &) {
        return;
    }
    // Ready for the user once it listens for requests; it may also end
    // (another one took over) or take longer than the wait limit.
    const QDeadlineTimer deadline(QGTGlobals().IdleWaitMs);
    while (!deadline.hasExpired() && qgt::win::processRunning(pid)
           && !qgt::win::titledWindowListening(title, kExplorerAnswerMs))
        QThread::msleep(kExplorerPollMs);
}
