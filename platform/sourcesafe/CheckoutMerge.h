// Bringing the versions checked in since a check-out into its working file.
//
// With several check-outs of one file, the user who checks in second holds
// a working file made from an older version (the base, the version the
// check-out counts from) than the latest one (theirs). Merging combines the
// changes base -> theirs with the changes base -> working file (yours) by
// the three-way line merge of diff/LineMerge.h and writes the result over
// the working file (MergedFile.h: whole or not at all). Then:
// - without conflicts, the check-out counts from the merged version: the
//   working file can be checked in;
// - with conflicts, the working file holds conflict blocks and the check-out
//   records the version merged as unresolved (Checkouts.h): no client can
//   check the file in until the user marks the merge resolved; from then on
//   the check-out counts from the merged version.
// Binary files (stored as binary, or any of the three texts holding a NUL
// byte) are never merged.
#pragma once

#include "Session.h"
#include "Tree.h"

#include <QByteArray>
#include <QString>

namespace qgt::ss {

// The user's check-out of a file as a merge sees it.
struct CheckoutMergeState {
    QString itemPath;
    QString localPath;       // the working file of the check-out
    int baseVersion = 0;     // the version the check-out counts from
    int latestVersion = 0;   // the file's latest version
    int unresolvedMerge = 0; // a merge up to this version waits to be resolved; 0 none
    bool binary = false;     // kept as binary: never merged
    bool needsMerge() const { return unresolvedMerge == 0 && latestVersion > baseVersion; }
};

// Throws ESS_NOT_CHECKED_OUT when the user has not checked the file out,
// and the errors of a changed file (a project, deleted, a pinned version).
CheckoutMergeState checkoutMergeState(Session &s, const ItemRef &ref);

// The texts a merge starts from, for a window that shows them.
struct MergeSources {
    CheckoutMergeState state;
    QByteArray base;   // version state.baseVersion
    QByteArray theirs; // version state.latestVersion
    QByteArray yours;  // the working file
};

// `localPath` empty: the check-out's working file. Throws as mergeCheckout.
MergeSources readMergeSources(Session &s, const ItemRef &ref, const QString &localPath);

struct CheckoutMergeResult {
    QString localPath;
    int baseVersion = 0;
    int mergedVersion = 0; // equal to baseVersion when there was nothing to merge
    int conflicts = 0;
    bool merged() const { return mergedVersion > baseVersion; }
};

// Merges the latest version into the working file (`localPath`, or the
// check-out's when empty) and records the outcome on the check-out, in one
// transaction. Nothing to merge (no newer version) changes nothing. Throws
// ESS_NOT_CHECKED_OUT, ESS_FILE_MISSING (no working file), ESS_GENERIC for
// a binary file or a merge still unresolved (unresolvedMergeMessage),
// ESS_IO, ESS_BAD_DATABASE for a damaged stored version; the working file is
// then left as it was.
CheckoutMergeResult mergeCheckout(Session &s, const ItemRef &ref, const QString &localPath);

// Marks the recorded merge resolved: the check-out counts from the version
// merged. Returns that version, 0 when no merge waited (nothing changes).
int resolveCheckoutMerge(Session &s, const ItemRef &ref);

// The refusal of a file whose merge up to `version` waits to be resolved.
QString unresolvedMergeMessage(const QString &itemPath, int version, const QString &localPath);

} // namespace qgt::ss
