/*
 * Builds a throwaway database inside the object's temporary folder. The constructor checks that
 * the folder exists, creates the database under "db", opens it as Admin and sets the root's
 * working folder to "work". OpenAs opens more sessions on the same ini file, and Add writes each
 * file under "scratch" before adding it to a project.
 */
#include "GallerySample.h"

#include "ssengine/DatabaseFolder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

TGallerySampleDatabase::TGallerySampleDatabase()
{
    if (!m_dir.isValid())
        throw std::runtime_error("Cannot make a temporary folder for the sample database");
    m_iniPath = qgt::ss::createDatabase(path(QStringLiteral("db")), QString()).iniPath;
    database = OpenAs(QStringLiteral("Admin"));
    database->LookUpItem(QStringLiteral("$/"))->SetWorkingFilePath(path(QStringLiteral("work")));
}

std::shared_ptr<IVSSDatabase> TGallerySampleDatabase::OpenAs(const QString &user) const
{
    auto opened = CreateVSSDatabaseObject();
    opened->OpenDatabase(m_iniPath, user, QString());
    return opened;
}

void TGallerySampleDatabase::Add(const std::shared_ptr<IVSSItem> &project, const QString &name,
                                 const QByteArray &content, const QString &comment)
{
    QDir().mkpath(path(QStringLiteral("scratch")));
    QFile file(path(QStringLiteral("scratch/") + name));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write a sample file");
    file.write(content);
    file.close();
    project->AddWorkingFile(file.fileName(), comment, 0);
}
