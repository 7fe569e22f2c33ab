/*
 * Dispatches Setup by its arguments. Uninstall goes straight to RunUninstall with the two
 * remaining arguments. Anything else fills in TInstallPlaces, shows the installer form modally,
 * and returns 0 only if the form reports an installation.
 */
#include "uSetupMain.h"

#include "uFormMain.h"
#include "uRemove.h"

#include "vcl/Application.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"
#include "win/SystemFolders.h"

#include <QDir>

namespace qgt::setup {

SetupMode ModeOf(const QStringList &arguments)
{
    // toUpper makes "/u" equal to "/U", and the size check guarantees that arguments[1] and
    // arguments[2] exist when RunSetup reads them.
    return arguments.size() == 3 && arguments[0].toUpper() == u"/U" ? SetupMode::Uninstall : SetupMode::Install;
}

int RunSetup(const QStringList &arguments, const QString &sourceFolder)
{
    if (ModeOf(arguments) == SetupMode::Uninstall)
        return RunUninstall(arguments[1], arguments[2]);
    TInstallPlaces places;
    places.SourceFolder = sourceFolder;
    places.SetupProgram = QDir(sourceFolder).filePath(win::programFileName(u"Setup"_qs));
    try {
        places.WindowsDirectory = win::windowsDirectory();
    } catch (...) {
        vcl::Application::instance().showException(std::current_exception());
    }
    TFormMain form(places);
    vcl::showModal(&form);
    return form.Installed() ? 0 : 1;
}

} // namespace qgt::setup
