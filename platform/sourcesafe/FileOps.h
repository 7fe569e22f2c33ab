// The file operations of the automation interface, on a session and an item
// reference. Each changing operation is one write transaction: a process
// killed in the middle leaves the old state or the new one. Local files are
// written after the database change is decided and before it commits, through
// temporary files and renames; an added file becomes read-only only after its
// add commits (with its batch, in a WriteBatch).
#pragma once

#include "Session.h"
#include "Tree.h"

namespace qgt::ss {

void fetchFile(Session &s, const ItemRef &ref, QString &localPath, int flags);
void checkOutFile(Session &s, const ItemRef &ref, const QString &comment, const QString &localPath, int flags);
void checkInFile(Session &s, const ItemRef &ref, const QString &comment, const QString &localPath, int flags);
void undoCheckOutFile(Session &s, const ItemRef &ref, const QString &localPath, int flags);
bool differsFromWorkingFile(Session &s, const ItemRef &ref, const QString &localPath);
ItemRef addWorkingFile(Session &s, const ItemRef &project, const QString &localPath, const QString &comment, int flags);

} // namespace qgt::ss
