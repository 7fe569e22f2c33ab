#include "uQGTClient.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "ide/uIDEHook.h"
#include "ide/uQGTMenu.h"
#include "ide/uQGTNotifier.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegTips.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Ui.h"

#include <QDebug>

TQGTClient::TQGTClient()
{
    MenuBuilt = false;
    QGTFactory();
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
    // The general commands (CheckForUpdates, quiet) start the update checker
    // and store today as the last check. Until they join the add-in an update
    // check that is due does not run, and "LastCheck" stays as it was, so the
    // first start that has them checks.
    qDebug() << "Quillgate: an automatic update check is due; the update checker is not part of this build";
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
    std::unique_ptr<TRegOptions> options = QGTRegFactory().CreateOptionsSettings();
    if (options->UpdateCheckDue())
        CheckForUpdatesQuietly();
}
