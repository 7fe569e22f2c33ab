// Gallery pictures of the history window, its details window and the label
// dialog, over a small database made for the picture: $/App with Main.pas
// in three versions (the second labelled "Beta") and a label "Release 1" on
// the project, and Util.pas checked out by the logged-in user.
#include "Gallery.h"

#include "ssengine/DatabaseFolder.h"
#include "core/uQGTFactory.h"
#include "dialogs/uFrmHistory.h"
#include "dialogs/uFrmHistoryDetails.h"
#include "dialogs/uFrmLabel.h"
#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// A throwaway database in a temporary folder, with a working folder beside it, filled in the
// constructor. The constructor can run because every member, including m_dir, is already built
// when its body starts.
class HistoryDatabase {
public:
    HistoryDatabase()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("Cannot make a temporary folder for the sample database");
        const auto location = qgt::ss::createDatabase(m_dir.filePath(QStringLiteral("db")), QString());
        database = CreateVSSDatabaseObject();
        // The database is opened as Admin with an empty password.
        database->OpenDatabase(location.iniPath, QStringLiteral("Admin"), QString());
        work = m_dir.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
        auto root = database->LookUpItem(QStringLiteral("$/"));
        // Setting the root's working folder makes every project's files map under work, which is
        // where write puts them.
        root->SetWorkingFilePath(work);
        auto app = root->CreateSubproject(QStringLiteral("App"), QString());
        const QString main = write(QStringLiteral("App/Main.pas"), "unit Main;\n");
        app->AddWorkingFile(main, QStringLiteral("First cut"), 0);
        auto mainItem = database->LookUpItem(QStringLiteral("$/App/Main.pas"));
        // Two check-out, edit and check-in rounds bring Main.pas to versions 2 and 3.
        // LatestVersion is 2 only after the first round, so "Beta" labels version 2 alone.
        for (const char *text : {"unit Main;\n{ form }\n", "unit Main;\n{ form and menu }\n"}) {
            mainItem->CheckOutFile(QString(), main, 0);
            write(QStringLiteral("App/Main.pas"), text);
            mainItem->CheckInFile(QStringLiteral("Menu added"), main, 0);
            if (mainItem->LatestVersion() == 2)
                mainItem->AttachLabel(QStringLiteral("Beta"), QStringLiteral("For the testers"));
        }
        app->AttachLabel(QStringLiteral("Release 1"), QStringLiteral("Shipped"));
        // Util.pas is added at version 1, then checked out by the logged-in Admin and left that
        // way.
        app->AddWorkingFile(write(QStringLiteral("App/Util.pas"), "unit Util;\n"), QString(), 0);
        database->LookUpItem(QStringLiteral("$/App/Util.pas"))->CheckOutFile(QString(), QString(), 0);
    }

    // Builds an item list of the two sample files; the history window reads its rows from it.
    std::unique_ptr<TQGTItems> files()
    {
        auto items = QGTFactory().CreateItems();
        for (const char *path : {"$/App/Main.pas", "$/App/Util.pas"})
            items->TakeItem(
                QGTFactory().CreateItemFromItems(database->LookUpItem(QString::fromLatin1(path)), database));
        return items;
    }

    std::shared_ptr<IVSSDatabase> database;
    QString work;

private:
    QString write(const QString &relative, const QByteArray &text)
    {
        const QString file = QDir(work).filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        // Owner read and write are set before the open, so a sample file that already exists is
        // made writable before it is rewritten.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("Cannot write a sample file");
        f.write(text);
        return file;
    }

    QTemporaryDir m_dir;
};

// sample is declared first, so it is built before, and destroyed after, the project and form that
// use its database.
struct OpenHistory {
    HistoryDatabase sample;
    std::unique_ptr<TQGTProject> project;
    TQGTFormPtr<TFrmHistory> form;

    OpenHistory()
    {
        project = QGTFactory().CreateProjectByName(QDir(sample.work).filePath(QStringLiteral("App/App.dpr")));
        form = TQGTFormFactory::_Instance().CreateHistory();
        form->setWindowTitle(QStringLiteral("Show History"));
        auto files = sample.files();
        form->SetFiles(files.get(), project.get());
        form->SelectFile(files.get());
        // The third history row is selected, so the picture shows a selection.
        form->lvHistory->topLevelItem(2)->setSelected(true);
    }
};

QImage history()
{
    OpenHistory open;
    return GalleryGrab(*open.form);
}

QImage historyDetails()
{
    OpenHistory open;
    // The details window is made for the open history form and grabbed while that form and its
    // database are still alive.
    auto details = TQGTFormFactory::_Instance().CreateHistoryDetails(open.form.get());
    return GalleryGrab(*details);
}

QImage label()
{
    HistoryDatabase sample;
    // The label dialog opens on the $/App project; a label name and comment are then typed in for
    // the picture.
    auto form =
        TQGTFormFactory::_Instance().CreateLabel(sample.database->LookUpItem(QStringLiteral("$/App")), sample.database);
    form->edLabel->setText(QStringLiteral("Release 2"));
    form->memoComment->setPlainText(QStringLiteral("Second public build"));
    return GalleryGrab(*form);
}

std::vector<TGalleryEntry> historyEntries()
{
    return {
        {QStringLiteral("history"), QStringLiteral("TFrmHistory: versions newest first, labels marked"), history},
        {QStringLiteral("history-details"), QStringLiteral("TFrmHistoryDetails: one version in full"), historyDetails},
        {QStringLiteral("label"), QStringLiteral("TFrmLabel: a label typed for a project"), label},
    };
}

TGalleryRegistrar registrar(historyEntries);

} // namespace
