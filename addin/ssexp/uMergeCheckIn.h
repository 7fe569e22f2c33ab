// Check In in SSEXP, SourceSafe's Explorer: a check-out older than the
// file's latest version (someone checked in meanwhile) is merged in the
// merge window (uFrmMerge.h) instead of being refused.
//
// The texts come through the automation interface, as everything else the
// explorer shows: the version the check-out started from, the latest one and
// the working file. The automation interface has no merge, so the records go
// through SourceSafe's own program, as SS Diff does for the viewer: Save runs
// SS Merge on a copy of the working file (the check-out then counts from the
// latest version, its conflicts recorded as unresolved), writes the window's
// result over the working file and runs SS Checkin -MR with the comment,
// which marks the merge resolved and checks the file in.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class IVSSItem;
class TFrmExplorer;

// The user's check-out of a file as the automation interface shows it.
struct TMergeCheckout {
    int BaseVersion = 0;   // the version checked out; 0: no check-out of the user
    int LatestVersion = 0; // the file's latest version
    QString LocalPath;     // the working file
    bool NeedsMerge() const { return BaseVersion > 0 && LatestVersion > BaseVersion; }
};

TMergeCheckout MergeCheckoutOf(IVSSItem &item, const QString &user);

// What Save & Check In does once the user decided every conflict. `yours`
// is the working file as the window read it and `merged` the merge as the
// window started from it: SS Merge must agree with both, else nothing is
// written. `mergeRecorded` is set once SS Merge has recorded the merge, so
// that a check-in tried again does not merge again. Throws EQGTException with
// the reason (the latest version moved on, SS's refusal, a file not written);
// the working file then holds either what it held or the result.
void SaveMergedCheckIn(IVSSItem &item, const TMergeCheckout &checkout, const QByteArray &yours,
                       const QByteArray &merged, const QByteArray &result, const QString &comment, const QString &ssExe,
                       bool &mergeRecorded);

// Opens the merge window for the user's stale check-out of `item`; true when
// it was checked in. Problems (binary file, unreadable version) are shown in
// a message box.
bool MergeAndCheckIn(const std::shared_ptr<IVSSItem> &item, const TMergeCheckout &checkout);

// The explorer's Check In hook: merges the rows whose check-out is older
// than the latest version, and gives back the rows left for the ordinary
// check-in.
QList<int> MergeStaleCheckIns(TFrmExplorer &explorer, const QList<int> &rows);
