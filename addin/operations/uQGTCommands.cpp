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
#include "win/FileNames.h"
#include "vcl/Ui.h"
#include "win/Processes.h"

#include <QCoreApplication>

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
    qgt::vcl::messageBox(QStringLiteral("The SourceSafe Explorer is not available yet."), QGTGlobals().ProductName,
                         qgt::vcl::MB_ICONINFORMATION);
}
