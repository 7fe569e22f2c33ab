// SS Get of a project tree, fast: the stored files are read on the
// command's thread while two writing threads unpack, check and write each
// one (unpacking and writing are most of a get's work, and a machine has at
// least two cores). A file is remembered, and its line printed, only after
// it has its name, so the write batch keeps its crash
// guarantee (see WriteBatch.h): a killed get leaves every file old or new
// and the database as of its last commit.
//
// Files the fast way does not cover are got through their item objects as
// before, in the same order: a local copy that exists already (writable
// copies, comparison with the copy), a version without content, contents
// of more than one chunk, time options.
#pragma once

#include "SsContext.h"
#include "WriteBatch.h"

namespace qgt::ss {

// Gets the files of `project` into `folder` (absolute), with -R its
// sub-projects into sub-folders of their names. `flags` as for FetchFile.
// Each file got prints "Getting <local path>" once its batch committed; a
// file or sub-project that fails is reported on the error stream and the
// others go on. Returns false when anything failed. A project that can not
// be read at all raises EVSSAutomationError.
bool getProjectTree(SsContext &c, WriteBatch &batch, IVSSItem &project, const QString &folder, int flags);

} // namespace qgt::ss
