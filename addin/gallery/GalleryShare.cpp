// Gallery pictures of the share dialog and its confirmation, over a small
// database made for the picture: a project App with files and a sub-project,
// and the project Client the IDE project is bound to.
#include "Gallery.h"
#include "GallerySample.h"

#include "ssengine/DatabaseFolder.h"
#include "core/uQGTFactory.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmShare.h"
#include "dialogs/uFrmShareConfirm.h"
#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/uQGTProjects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// Builds App (with Common and four files), Client and Tools, then a project bound to Client.
class ShareSample : public TGallerySampleDatabase {
public:
    ShareSample()
    {
        auto root = database->LookUpItem(QStringLiteral("$/"));
        auto app = root->CreateSubproject(QStringLiteral("App"), QString());
        app->CreateSubproject(QStringLiteral("Common"), QString());
        auto client = root->CreateSubproject(QStringLiteral("Client"), QString());
        root->CreateSubproject(QStringLiteral("Tools"), QString());
        for (const char *name : {"Dates.pas", "Strings.pas", "Registry.pas", "Logging.pas"})
            Add(app, QString::fromLatin1(name), "unit sample;\n");
        // The project is built from the Client item and the database. It lives as long as the
        // sample, so anything handed project.get() must not outlive the sample.
        project = QGTFactory().CreateProjectFromItems(client, database);
    }

    std::unique_ptr<TQGTProject> project;
};

QImage shareDialog()
{
    ShareSample sample;
    // The form keeps a raw pointer to sample.project. Both stay alive until after the grab,
    // because the sample is destroyed only on return.
    auto form = TQGTFormFactory::_Instance().CreateShare(sample.database);
    form->SetProject(sample.project.get());
    form->SelectNode(form->FindNode(QStringLiteral("/App")));
    form->tvProjects->expandAll();
    for (const QString &name : {QStringLiteral("Dates.pas"), QStringLiteral("Strings.pas")}) {
        // indexOf returns -1 for a name not in the list. Such a name is skipped rather than
        // failing the render.
        const int row = int(form->lbFileList->RowTexts().indexOf(name));
        if (row >= 0)
            form->lbFileList->item(row)->setSelected(true);
    }
    return GalleryGrab(*form);
}

QImage confirmProject()
{
    // The first argument is true for the project confirmation and false for the files one,
    // matching the descriptions of the entries.
    auto form = TQGTFormFactory::_Instance().CreateShareConfirm(
        true, QStringLiteral("Do you want to share /App/Common/ with $/Client ?"));
    return GalleryGrab(*form);
}

QImage confirmFiles()
{
    auto form = TQGTFormFactory::_Instance().CreateShareConfirm(
        false, QStringLiteral("Do you want to share the 3 selected files with /Tools/ ?"));
    return GalleryGrab(*form);
}

std::vector<TGalleryEntry> shareEntries()
{
    return {
        {QStringLiteral("share"), QStringLiteral("TFrmShare: two files of App to share into the bound project"),
         shareDialog},
        {QStringLiteral("share-confirm-project"),
         QStringLiteral("TFrmShareConfirm: a project, sub-projects may go along"), confirmProject},
        {QStringLiteral("share-confirm-files"), QStringLiteral("TFrmShareConfirm: several files, one level only"),
         confirmFiles},
    };
}

// The entries are registered while this object is constructed, as in the other gallery files.
TGalleryRegistrar registrar(shareEntries);

} // namespace
