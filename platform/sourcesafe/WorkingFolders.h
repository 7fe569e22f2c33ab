// Per-user working folders of projects. A project without its own folder
// inherits the nearest ancestor's, extended by the project names below it;
// a file's working file is its project's folder + its name.
#pragma once

#include "Tree.h"

#include <QString>

namespace qgt::ss {

class Connection;

QString workingFolder(Connection &c, const QString &user, std::int64_t project); // empty when none
void setWorkingFolder(Connection &c, const QString &user, std::int64_t project, const QString &folder);
QString workingFilePath(Connection &c, const QString &user, const ItemRef &ref);

} // namespace qgt::ss
