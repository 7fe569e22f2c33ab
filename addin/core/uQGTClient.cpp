#include "uQGTClient.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "dialogs/uFrmExplorer.h"
#include "dialogs/uFrmSplash.h"
#include "ide/uIDEHook.h"
#include "ide/uQGTCommandsFactory.h"
#include "ide/uQGTMenu.h"
#include "ide/uQGTNotifier.h"
#include "operations/uQGTCommands.h"
#include "operations/uQGTViewCopies.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegTips.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Ui.h"
#include "win/BuildVersion.h"
#include "win/VersionResource.h"

// The library's version string, which the update checker reads from the
// installed file and compares with the build on the server.
QGT_FILE_VERSION_RESOURCE(QGT_BUILD_VERSION);

TQGTClient::TQGTClient()
{
    MenuBuilt = false;
    QGTFactory();
    // What a crashed instance left of its view copies goes now; a running
    // one keeps its own.
    QGTViewCopies().RemoveLeftovers();
    Services = QGTGlobals().Services;
    ActiveProjects = QGTFactory().CreateActiveProjects();
    ActiveFiles = QGTFactory().CreateActiveFiles(ActiveProjects.get());
    Menu = QGTFactory().CreateMenu(ActiveProjects.get(), ActiveFiles.get());
    Notifier.reset(QGTFactory().CreateNotifier(ActiveProjects.get(), ActiveFiles.get()));
    IdeHook = QGTFactory().CreateIdeHook(ActiveFiles.get(), ActiveProjects.get());
    if (Services)
        Services->AttachNotifier(Notifier.get());
    AutomaticUpdateCheck();
}

TQGTClient::~TQGTClient()
{
    if (Notifier && Services)
        Services->DetachNotifier(Notifier.get());
    Notifier.reset();
    Menu.reset();
    IdeHook.reset();
    ActiveFiles.reset();
    ActiveProjects.reset();
    // The splash belongs to the IDE's main window and the explorer is a
    // window of its own, but the code of both goes with this library.
    TFrmSplash::CloseSplash();
    TFrmExplorer::CloseExplorer();
}

QString TQGTClient::QueryIdent() { return Ident(); }

void TQGTClient::RunVerb(int /*index*/) {}

QString TQGTClient::QueryMenuName() { return QGTGlobals().MenuName; }

QString TQGTClient::QueryVerbText(int /*index*/) { return QString(); }

int TQGTClient::QueryVerbState(int /*index*/) { return 0; }

int TQGTClient::QueryVerbCount()
{
    if (!Services)
        return 0;
    try {
        if (MenuBuilt) {
            RefreshMenu();
        } else if (BuildMenu()) {
            MenuBuilt = true;
            ShowUpdateTip();
        }
    } catch (...) {
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
    return 0;
}

void TQGTClient::NotifyProjectChanged()
{
    if (!Services)
        return;
    try {
        // Opening a project is the notifier's business; only "none open any
        // more" changes anything here.
        if (Services->CurrentProjectName().isEmpty()) {
            ClearActiveLists();
            RefreshMenu();
        }
    } catch (...) {
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
}

bool TQGTClient::BuildMenu() { return Menu && Menu->Build(); }

void TQGTClient::RefreshMenu()
{
    if (Menu)
        Menu->Refresh();
}

void TQGTClient::ClearActiveLists()
{
    ActiveFiles->ClearItems();
    ActiveProjects->ClearProjects();
}

void TQGTClient::CheckForUpdatesQuietly()
{
    // Starts the update checker quietly and stores today as the last check.
    std::unique_ptr<TQGTCommands> commands = QGTCommandsFactory().CreateCommands();
    commands->CheckForUpdates(true);
}

void TQGTClient::ShowUpdateTip()
{
    std::unique_ptr<TRegTips> tips = QGTRegFactory().CreateTipsSettings();
    if (!tips->ReadShowUpdateTip())
        return;
    const TQGTGlobals &globals = QGTGlobals();
    qgt::vcl::messageBox(u"Tip: You can automatically update "_qs + globals.ProductName + u"\r"_qs
                             + u" by selecting "_qs + globals.SourceSafeName + u"|Help |Check Updates "_qs,
                         globals.ProductName, qgt::vcl::MB_ICONINFORMATION);
    tips->WriteShowUpdateTip(false);
}

void TQGTClient::AutomaticUpdateCheck()
{
    // A check that cannot start (no QGTUpd installed) is logged and must not
    // cost the IDE its add-in: the client is made all the same.
    try {
        std::unique_ptr<TRegOptions> options = QGTRegFactory().CreateOptionsSettings();
        if (options->UpdateCheckDue())
            CheckForUpdatesQuietly();
    } catch (...) {
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
}
