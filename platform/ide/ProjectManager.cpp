/*
 * Shows one project's units in a three-column list and turns activating a row into a request to
 * open that unit's file. Each row keeps the full file name under Qt::UserRole in column 0, so
 * openRequested carries the whole path even though column 2 shows only the directory.
 */
#include "ProjectManager.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

TProjectManager::TProjectManager()
{
    setObjectName(QStringLiteral("ProjectManager"));
    setWindowTitle(QStringLiteral("Project Manager"));
    resize(480, 260);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvUnits"));
    m_list->setHeaderLabels({QStringLiteral("Unit"), QStringLiteral("Form"), QStringLiteral("Path")});
    m_list->setRootIsDecorated(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item, int) { Q_EMIT openRequested(item->data(0, Qt::UserRole).toString()); });
    // Starts empty with the plain title, the same state showProject gives for an empty project
    // file name.
    showProject(QString(), {});
}

void TProjectManager::showProject(const QString &projectFile, const QVector<qgt::ide::ProjectEntry> &units)
{
    // Rows are rebuilt on every call, so the list mirrors only the units last passed in.
    m_list->clear();
    setWindowTitle(projectFile.isEmpty() ? QStringLiteral("Project Manager")
                                         : QStringLiteral("Project Manager - ") + QFileInfo(projectFile).fileName());
    for (const auto &unit : units) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, unit.unitName);
        item->setText(1, unit.formName);
        item->setText(2, QFileInfo(unit.fileName).absolutePath());
        item->setData(0, Qt::UserRole, unit.fileName);
    }
}
