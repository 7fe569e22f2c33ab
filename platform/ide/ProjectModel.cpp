/*
 * Builds the file lists once and a case-folded index over them, so hasUnitFile is a single hash
 * lookup.
 */
#include "ProjectModel.h"

#include <QDir>

namespace qgt::ide {

ProjectModel::ProjectModel(const QString &projectFile, QVector<ProjectEntry> units) : m_units(std::move(units))
{
    // Index 0 is the project file, so units start at 1; units without a form file add nothing to
    // m_formFiles.
    m_unitFiles.reserve(m_units.size() + 1);
    m_unitFiles.append(projectFile);
    for (const ProjectEntry &unit : m_units) {
        m_unitFiles.append(unit.fileName);
        if (!unit.formFile.isEmpty())
            m_formFiles.append(unit.formFile);
    }
    m_unitIndex.reserve(m_unitFiles.size());
    for (int i = 0; i < m_unitFiles.size(); ++i)
        m_unitIndex.insert(key(m_unitFiles[i]), i);
}

bool ProjectModel::hasUnitFile(const QString &file) const { return m_unitIndex.contains(key(file)); }

QString ProjectModel::key(const QString &file) { return QDir::cleanPath(file).toCaseFolded(); }

} // namespace qgt::ide
