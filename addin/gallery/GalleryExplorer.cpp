// Gallery picture of the project explorer over a small database made for the
// picture: projects App (with Lib and Tests) and Docs; in App one file
// checked out by two users, one by the logged-in user alone, one deleted and
// the rest checked in.
#include "Gallery.h"
#include "GallerySample.h"

#include "ssengine/DatabaseFolder.h"
#include "dialogs/uFrmExplorer.h"
#include "dialogs/uQGTFormFactory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <stdexcept>

namespace {

class ExplorerSample : public TGallerySampleDatabase {
public:
    ExplorerSample()
    {
        database->AddUser(QStringLiteral("Joe"), QString(), false);
        database->SetAllowMultipleCheckouts(true);
        auto root = database->LookUpItem(QStringLiteral("$/"));
        auto app = root->CreateSubproject(QStringLiteral("App"), QString());
        app->CreateSubproject(QStringLiteral("Lib"), QString());
        app->CreateSubproject(QStringLiteral("Tests"), QString());
        root->CreateSubproject(QStringLiteral("Docs"), QString());
        for (const char *name : {"About.dfm", "About.pas", "Main.dfm", "Main.pas", "Old.pas", "Project1.dpr"})
            Add(app, QString::fromLatin1(name), "sample\n", QStringLiteral("First version"));
        OpenAs(QStringLiteral("Joe"))
            ->LookUpItem(QStringLiteral("$/App/Main.pas"))
            ->CheckOutFile(QString(), path(QStringLiteral("joe/Main.pas")), 0);
        database->LookUpItem(QStringLiteral("$/App/Main.pas"))->CheckOutFile(QString(), QString(), 0);
        database->LookUpItem(QStringLiteral("$/App/About.pas"))->CheckOutFile(QString(), QString(), 0);
        database->LookUpItem(QStringLiteral("$/App/Old.pas"))->MarkDeleted(true);
    }
};

QImage explorer()
{
    ExplorerSample sample;
    TFrmExplorer *form = TQGTFormFactory::_Instance().CreateExplorer(sample.database, QStringLiteral("/"));
    form->SelectNode(form->FindNode(QStringLiteral("/App")));
    form->lvFileList->topLevelItem(0)->setSelected(true);
    const QImage image = GalleryGrab(*form);
    // The window frees itself when closed, as it does for the user.
    form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return image;
}

std::vector<TGalleryEntry> explorerEntries()
{
    return {
        {QStringLiteral("explorer"),
         QStringLiteral("TFrmExplorer: files checked out by two users, by me, deleted and checked in"), explorer},
    };
}

TGalleryRegistrar registrar(explorerEntries);

} // namespace
