// Gallery pictures of the project tree dialogs over a small database made
// for the picture: projects App (with Lib), Docs and Tools, and a few files
// of App, one checked out by another user and one by the logged-in user.
#include "Gallery.h"
#include "GallerySample.h"

#include "ssengine/DatabaseFolder.h"
#include "core/uQGTFactory.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmAddProject.h"
#include "dialogs/uFrmOpenFromVCS.h"
#include "dialogs/uFrmOtherFiles.h"
#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/uQGTProjects.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// A sample database with a few projects, two files checked out.
class SampleDatabase : public TGallerySampleDatabase {
public:
    // Adds a second user without a password, then the projects and six files of App. That user's
    // own session checks out Main.pas into a "joe" folder, and the Admin session checks out
    // About.pas with no folder given.
    SampleDatabase()
    {
        database->AddUser(QStringLiteral("Joe"), QString(), false);
        work = path(QStringLiteral("work"));
        auto root = database->LookUpItem(QStringLiteral("$/"));
        auto app = root->CreateSubproject(QStringLiteral("App"), QString());
        app->CreateSubproject(QStringLiteral("Lib"), QString());
        root->CreateSubproject(QStringLiteral("Docs"), QString());
        root->CreateSubproject(QStringLiteral("Tools"), QString());
        for (const char *name :
             {"About.pas", "About.dfm", "Main.pas", "Main.dfm", "Project1.dpr", "ReportGeneratorWithAVeryLongName.pas"})
            Add(app, QString::fromLatin1(name), "sample\n");
        // The other user's session is opened for this one call and dropped right after it.
        OpenAs(QStringLiteral("Joe"))
            ->LookUpItem(QStringLiteral("$/App/Main.pas"))
            ->CheckOutFile(QString(), path(QStringLiteral("joe/Main.pas")), 0);
        database->LookUpItem(QStringLiteral("$/App/About.pas"))->CheckOutFile(QString(), QString(), 0);
    }

    QString work;
};

// Clears the selection, then selects each row whose text matches a name exactly. Names not found
// are skipped.
void selectRows(TFrmTreeList &form, const QStringList &names)
{
    form.lbFileList->clearSelection();
    for (const QString &name : names) {
        const int row = int(form.lbFileList->RowTexts().indexOf(name));
        if (row >= 0)
            form.lbFileList->item(row)->setSelected(true);
    }
}

QImage addProject()
{
    SampleDatabase sample;
    // The project file lies under the root's working folder at App/Tools. That folder has no
    // project in the database, since App holds only Lib.
    const QString projectFile = QDir(sample.work).filePath(QStringLiteral("App/Tools/Tools.dpr"));
    // The project is declared before the form, so it is destroyed after the form that points at
    // it.
    std::unique_ptr<TQGTProject> project = QGTFactory().CreateProjectByName(projectFile);
    auto form = TQGTFormFactory::_Instance().CreateAddProject(sample.database);
    form->SetProject(project.get());
    form->tvProjects->expandAll();
    return GalleryGrab(*form);
}

QImage openFrom()
{
    SampleDatabase sample;
    auto form = TQGTFormFactory::_Instance().CreateOpenFromVCS(sample.database);
    form->SelectNode(form->FindNode(QStringLiteral("/App")));
    selectRows(*form, {QStringLiteral("Project1.dpr")});
    return GalleryGrab(*form);
}

QImage otherFiles()
{
    SampleDatabase sample;
    auto form = TQGTFormFactory::_Instance().CreateOtherFiles(sample.database);
    form->SelectNode(form->FindNode(QStringLiteral("/App")));
    selectRows(*form, {QStringLiteral("About.pas"), QStringLiteral("About.dfm")});
    // The box is ticked only so that the picture shows it ticked.
    form->chkbAlwaysAdd->setChecked(true);
    return GalleryGrab(*form);
}

std::vector<TGalleryEntry> treeEntries()
{
    return {
        {QStringLiteral("add-project"), QStringLiteral("TFrmAddProject: project proposed below the mirrored one"),
         addProject},
        {QStringLiteral("open-from"), QStringLiteral("TFrmOpenFromVCS: a project file selected, opens as a project"),
         openFrom},
        {QStringLiteral("other-files"), QStringLiteral("TFrmOtherFiles: files with their check-out states"),
         otherFiles},
    };
}

TGalleryRegistrar registrar(treeEntries);

} // namespace
