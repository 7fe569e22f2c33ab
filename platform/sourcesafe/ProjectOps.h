// Operations that change the project tree or mark history: sub-projects,
// shares, delete/recover, destroy, labels, working folders.
#pragma once

#include "Session.h"
#include "Tree.h"

namespace qgt::ss {

ItemRef createSubproject(Session &s, const ItemRef &project, const QString &name, const QString &comment);
void shareInto(Session &s, const ItemRef &target, const ItemRef &source, const QString &comment, int flags);
void markDeleted(Session &s, const ItemRef &ref, bool deleted);
void destroyPermanently(Session &s, const ItemRef &ref);
void attachLabel(Session &s, const ItemRef &ref, const QString &label, const QString &comment);
void setBinary(Session &s, const ItemRef &ref, bool binary);

} // namespace qgt::ss
