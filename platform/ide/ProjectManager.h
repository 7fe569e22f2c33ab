// The project manager window (class TProjectManager): the current project's
// units with their forms and paths, refreshed whenever the project changes.
#pragma once

#include <QVector>
#include <QWidget>

#include "ProjectSource.h"

class QTreeWidget;

class TProjectManager : public QWidget {
    Q_OBJECT
public:
    TProjectManager();

    void showProject(const QString &projectFile, const QVector<qgt::ide::ProjectEntry> &units);
    QTreeWidget *list() const { return m_list; }

Q_SIGNALS:
    void openRequested(const QString &fileName);

private:
    QTreeWidget *m_list = nullptr;
};
