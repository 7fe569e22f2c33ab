#include "uQGTProjectCommands.h"

#include "core/uQGTFactory.h"
#include "dialogs/uFrmAddProject.h"
#include "dialogs/uFrmExplorer.h"
#include "dialogs/uFrmOpenFromVCS.h"
#include "dialogs/uFrmShare.h"
#include "dialogs/uQGTFormFactory.h"
#include "ide/uQGTCommandsFactory.h"
#include "operations/uQGTFilesCommands.h"
#include "sourcesafe/uQGTLogin.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Hourglass.h"

#include <QDialog>

TQGTProjectCommands::TQGTProjectCommands() : Forms(&TQGTFormFactory::_Instance()) {}

std::shared_ptr<IVSSDatabase> TQGTProjectCommands::LoginToCurrentDatabase()
{
    std::unique_ptr<TQGTLogin> login = QGTFactory().CreateLogin();
    return login->Login(QString());
}

std::shared_ptr<IVSSDatabase> TQGTProjectCommands::DatabaseOf(TQGTProject *project)
{
    if (project)
        if (std::shared_ptr<IVSSDatabase> database = project->GetProjectDatabase())
            return database;
    return LoginToCurrentDatabase();
}

bool TQGTProjectCommands::AddProjectToSourceSafe(TQGTProject *project)
{
    std::shared_ptr<IVSSDatabase> database;
    {
        qgt::vcl::HourglassGuard hourglass;
        database = LoginToCurrentDatabase();
    }
    if (!database || !project)
        return false;
    TQGTFormPtr<TFrmAddProject> dialog = Forms->CreateAddProject(database);
    dialog->SetProject(project);
    if (dialog->ShowModal() != QDialog::Accepted)
        return false;
    dialog.reset();
    std::unique_ptr<TQGTFilesCommands> files = QGTCommandsFactory().CreateFilesCommands();
    files->SetProject(project);
    files->SetSelectionMode(TQGTFilesCommands::smAll);
    files->AddAllFiles(true);
    return true;
}

void TQGTProjectCommands::ShareFiles(TQGTProject *project)
{
    if (!project)
        return;
    std::shared_ptr<IVSSDatabase> database;
    {
        qgt::vcl::HourglassGuard hourglass;
        database = DatabaseOf(project);
    }
    if (!database)
        return;
    TQGTFormPtr<TFrmShare> dialog = Forms->CreateShare(database);
    dialog->SetProject(project);
    dialog->ShowModal();
}

void TQGTProjectCommands::OpenFromSourceSafe(TQGTProject *project)
{
    std::shared_ptr<IVSSDatabase> database;
    {
        qgt::vcl::HourglassGuard hourglass;
        database = DatabaseOf(project);
    }
    if (!database)
        return;
    TQGTFormPtr<TFrmOpenFromVCS> dialog = Forms->CreateOpenFromVCS(database);
    dialog->ShowModal();
}

void TQGTProjectCommands::ShowExplorer(TQGTProject *project)
{
    std::shared_ptr<IVSSDatabase> database;
    QString startPath = QStringLiteral("/");
    {
        qgt::vcl::HourglassGuard hourglass;
        if (project)
            database = project->GetProjectDatabase();
        if (database) {
            if (std::shared_ptr<IVSSItem> item = project->GetProjectItem())
                startPath = item->ItemPath();
        } else {
            database = LoginToCurrentDatabase();
        }
    }
    if (!database)
        return;
    TFrmExplorer *explorer = Forms->CreateExplorer(database, startPath);
    if (explorer->isMinimized())
        explorer->showNormal();
    else
        explorer->show();
    explorer->raise();
    explorer->activateWindow();
}
