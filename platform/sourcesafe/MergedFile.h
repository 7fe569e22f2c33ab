// Writing the result of a merge over the working file it was made from.
//
// The working file holds the user's own changes, which exist nowhere else:
// it is replaced whole or not at all. The merged text goes into a temporary
// file in the same folder (".~ss" + 16 hex digits + ".mrg", skipped by Add
// and by project differences like the engine's other temporary files), is
// flushed to the disk, gets the working file's mode, and is renamed over
// it. A merge killed at any moment leaves the working file as it was or
// fully merged; a temporary file it left is taken over by the next merge of
// the same file. Two merges of one file take turns on the temporary file's
// lock.
#pragma once

#include <QByteArray>
#include <QString>

namespace qgt::ss {

// Replaces the existing file `path` by `bytes`. Throws ESS_IO naming the file
// (then `path` is left as it was).
void replaceWithMerged(const QString &path, const QByteArray &bytes);

// A deterministic kill point for the tests of a killed merge: when the
// environment variable QGT_TEST_KILL_MERGE names `point`, the process kills
// itself (SIGKILL) here. Points: "half-written" (half of the merged text in
// the temporary file), "renamed" (the working file merged, nothing recorded).
void mergeKillPoint(const char *point);

} // namespace qgt::ss
