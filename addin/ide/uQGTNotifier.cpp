#include "uQGTNotifier.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "ide/uQGTCommandsFactory.h"
#include "ide/uQGTModuleNotifier.h"
#include "operations/uQGTFilesCommands.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Application.h"
#include "vcl/Ui.h"

#include <QAction>
#include <QWidget>

QAction *FindLockItem()
{
    QWidget *mainForm = qgt::vcl::Application::instance().mainForm();
    if (!mainForm)
        return nullptr;
    for (QAction *action : mainForm->findChildren<QAction *>())
        if (action->objectName().compare(QStringLiteral("EditLockControlsItem"), Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

TQGTNotifier::TQGTNotifier(TQGTActiveProjects *activeProjects, TQGTActiveFiles *activeFiles)
    : ActiveProjects(activeProjects), ActiveFiles(activeFiles), Options(QGTRegFactory().CreateOptionsSettings()),
      FilesCommands(QGTCommandsFactory().CreateFilesCommands()), LockItem(FindLockItem())
{
}

TQGTNotifier::~TQGTNotifier() = default;

QString TQGTNotifier::RemoveQuestion()
{
    return QStringLiteral("Would you like to remove this file from ") + QGTGlobals().SourceSafeName
           + QStringLiteral("?");
}

void TQGTNotifier::FileNotification(TFileNotification code, const QString &fileName, bool &cancel)
{
    try {
        switch (code) {
        case fnFileOpened:
            cancel = false;
            OnFileOpened(fileName);
            break;
        case fnProjectOpened:
            cancel = false;
            OnProjectOpened(fileName);
            break;
        case fnProjectClosing:
            cancel = false;
            OnProjectClosing();
            break;
        case fnRemovedFromProject:
            cancel = false;
            OnFileRemoved(fileName);
            break;
        default:
            break;
        }
    } catch (...) {
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
}

void TQGTNotifier::EventNotification(TEventNotification /*code*/, bool & /*cancel*/) {}

void TQGTNotifier::OnFileOpened(const QString &fileName)
{
    TIToolServices *services = QGTGlobals().Services;
    if (!services)
        return;
    TInterfacePtr<TIModuleInterface> module(services->ModuleOfFile(fileName));
    if (!module)
        return;
    // Only a form needs guarding: modules without one get no notifier.
    TInterfacePtr<TIFormInterface> formView(module->ModuleFormView());
    if (!formView)
        return;
    std::unique_ptr<TQGTItem> item =
        QGTFactory().CreateItemByName(formView->FormViewFileName(), ActiveProjects->ActiveProject());
    // The notifier holds its own reference to the module; this handler's
    // goes when the handler ends.
    module->AddRef();
    TQGTModuleNotifier *notifier = QGTFactory().CreateModuleNotifier(module.get(), std::move(item), LockItem);
    if (!module->AttachModuleNotifier(notifier))
        notifier->Release();
}

void TQGTNotifier::OnProjectOpened(const QString &projectFile)
{
    const int index = ActiveProjects->AddProject(QGTFactory().CreateProjectByName(projectFile));
    TQGTProject *project = index >= 0 ? ActiveProjects->ProjectAt(index) : nullptr;
    if (!project || !Options->ReadSyncOnOpen() || !project->IsBound())
        return;
    FilesCommands->SetProject(project);
    FilesCommands->SyncOnOpen();
}

void TQGTNotifier::OnProjectClosing()
{
    if (!Options->ReadSyncOnClose())
        return;
    TQGTProject *project = ActiveProjects->ActiveProject();
    if (!project || !project->IsBound())
        return;
    FilesCommands->SetProject(project);
    FilesCommands->SyncOnClose();
}

void TQGTNotifier::OnFileRemoved(const QString &fileName)
{
    TQGTProject *project = ActiveProjects->ActiveProject();
    std::unique_ptr<TQGTItem> item = QGTFactory().CreateItemByName(fileName, project);
    if (!item->IsInSourceSafe())
        return;
    const TQGTGlobals &globals = QGTGlobals();
    if (qgt::vcl::messageBox(RemoveQuestion(), globals.ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION)
        != qgt::vcl::mrYes)
        return;
    FilesCommands->SetProject(project);
    FilesCommands->SetCurrentItem(item.get());
    FilesCommands->RemoveCurrentFile(true);
}
