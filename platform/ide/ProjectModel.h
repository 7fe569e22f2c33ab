// The open project as the IDE's services report it: its units parsed from the
// project's text once, with the project file, unit and form file lists the
// add-in reads one index at a time. The host keeps one and makes it anew only
// when the project's text (or, for C++Builder, the form names in the
// project's source) changes, so each lookup is constant time however large
// the project.
#pragma once

#include "ProjectSource.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace qgt::ide {

class ProjectModel {
public:
    ProjectModel() = default;
    ProjectModel(const QString &projectFile, QVector<ProjectEntry> units);

    const QVector<ProjectEntry> &units() const { return m_units; }
    const QStringList &unitFiles() const { return m_unitFiles; } // the project file, then each unit
    const QStringList &formFiles() const { return m_formFiles; }
    // True when `file` is the project file or one of its units (compared as
    // sameFile does: cleaned, letter case ignored).
    bool hasUnitFile(const QString &file) const;

private:
    static QString key(const QString &file);

    QVector<ProjectEntry> m_units;
    QStringList m_unitFiles;
    QStringList m_formFiles;
    QHash<QString, int> m_unitIndex; // key() -> index in m_unitFiles
};

} // namespace qgt::ide
