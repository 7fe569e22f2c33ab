// A fresh stand-in database for the gallery's pictures: made in a temporary
// folder (removed with the object), opened as Admin, the root's working
// folder "work" in that folder. Each picture's sample builds its projects
// and files on top.
#pragma once

#include "SSAuto.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TGallerySampleDatabase {
public:
    TGallerySampleDatabase(); // throws std::runtime_error when the folder can not be made

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // The same database opened by another user (no password).
    std::shared_ptr<IVSSDatabase> OpenAs(const QString &user) const;
    // Adds a file `name` holding `content` to `project` with `comment`.
    void Add(const std::shared_ptr<IVSSItem> &project, const QString &name, const QByteArray &content,
             const QString &comment = QString());

    std::shared_ptr<IVSSDatabase> database;

private:
    QTemporaryDir m_dir;
    QString m_iniPath;
};
