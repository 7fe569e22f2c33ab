// A project compared with a local folder, as SS Diff of a project shows it:
// the folder's files the project lacks, the project's files the folder
// lacks, and the files whose content differs from the project's latest
// version; with `recursive` each sub-project against the sub-folder of its
// name as well.
//
// Fast enough to run on every folder of a large tree: the tree and the
// remembered working files are read in one snapshot while a second thread
// lists the working folders and stats their files, and a file is hashed
// only when its remembered record no longer holds and its size matches the
// stored version's (see LocalFiles.h); new hashes are remembered. What the
// database says is kept in a snapshot of the user's cache and read from
// there while nothing was committed since (DiffSnapshot.h).
//
// Names are matched without letter case, as SourceSafe names are. Errors:
// automation errors of the tree (ESS_WRONG_KIND for a file, damaged trees).
#pragma once

#include "Session.h"
#include "Tree.h"

#include <QStringList>
#include <vector>

namespace qgt::ss {

struct FolderDifference {
    QString project;       // "$/A/B"
    QString folder;        // absolute local folder
    QStringList localOnly; // names, sorted
    QStringList projectOnly;
    QStringList different;
    bool isEmpty() const { return localOnly.isEmpty() && projectOnly.isEmpty() && different.isEmpty(); }
};

// One entry per project compared, the given one first, then its
// sub-projects depth first in name order.
std::vector<FolderDifference> diffProjectWithFolder(Session &s, const ItemRef &project, const QString &folder,
                                                    bool recursive);

} // namespace qgt::ss
