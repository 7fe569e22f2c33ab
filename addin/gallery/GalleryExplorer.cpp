// Gallery picture of the project explorer over a small database made for the
// picture: projects App (with Lib and Tests) and Docs; in App one file
// checked out by two users, one by the logged-in user alone, one deleted and
// the rest checked in.
#include "Gallery.h"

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

class ExplorerSample {
public:
    ExplorerSample()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("Cannot make a temporary folder for the sample database");
        const auto location = qgt::ss::createDatabase(m_dir.filePath(QStringLiteral("db")), QString());
        database = CreateVSSDatabaseObject();
        database->OpenDatabase(location.iniPath, QStringLiteral("Admin"), QString());
        database->AddUser(QStringLiteral("Joe"), QString(), false);
        database->SetAllowMultipleCheckouts(true);
        auto root = database->LookUpItem(QStringLiteral("$/"));
        root->SetWorkingFilePath(m_dir.filePath(QStringLiteral("work")));
        auto app = root->CreateSubproject(QStringLiteral("App"), QString());
        app->CreateSubproject(QStringLiteral("Lib"), QString());
        app->CreateSubproject(QStringLiteral("Tests"), QString());
        root->CreateSubproject(QStringLiteral("Docs"), QString());
        for (const char *name : {"About.dfm", "About.pas", "Main.dfm", "Main.pas", "Old.pas", "Project1.dpr"})
            add(app, QString::fromLatin1(name));
        auto joe = CreateVSSDatabaseObject();
        joe->OpenDatabase(location.iniPath, QStringLiteral("Joe"), QString());
        joe->LookUpItem(QStringLiteral("$/App/Main.pas"))
            ->CheckOutFile(QString(), m_dir.filePath(QStringLiteral("joe/Main.pas")), 0);
        database->LookUpItem(QStringLiteral("$/App/Main.pas"))->CheckOutFile(QString(), QString(), 0);
        database->LookUpItem(QStringLiteral("$/App/About.pas"))->CheckOutFile(QString(), QString(), 0);
        database->LookUpItem(QStringLiteral("$/App/Old.pas"))->MarkDeleted(true);
    }

    std::shared_ptr<IVSSDatabase> database;

private:
    void add(const std::shared_ptr<IVSSItem> &project, const QString &name)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("scratch")));
        const QString file = m_dir.filePath(QStringLiteral("scratch/") + name);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("Cannot write a sample file");
        f.write("sample\n");
        f.close();
        project->AddWorkingFile(file, QStringLiteral("First version"), 0);
    }

    QTemporaryDir m_dir;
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
