// What SS Checkin and SS Merge do about a check-out that another user's
// check-in made stale: the question, the merge of one file (the engine's
// CheckoutMerge.h) and what is said about it.
#pragma once

#include "SsContext.h"

#include <QSet>
#include <QStringList>

namespace qgt::ss {

// The answers to "Version N of <item> was checked in since your check-out.
// Merge its changes into <local path>?" for one command: -I-Y merges, -I-N
// and -I- do not; otherwise each file that needs a merge is asked about on
// the terminal before the command changes anything, so that no question
// waits while the command holds the database for writing. Without a
// terminal nothing is merged.
class MergeAnswers {
public:
    // Asks, where it has to, about the files `operands` stand for (a
    // project: the files in it checked out to the user; -R: in its
    // sub-projects too).
    MergeAnswers(SsContext &c, const QStringList &operands);
    bool merge(std::int64_t item) const;

private:
    void askAbout(SsContext &c, const QString &itemPath, const QString &localPath);

    SsOptions::Answer m_given;
    QSet<std::int64_t> m_yes; // items the user said yes for
};

// The check-in of one file by SS Checkin, before CheckInFile: with -MR
// (`markResolved`) a merge waiting on the check-out is marked resolved;
// then, when a newer version was checked in since the check-out and the
// answer is yes, it is merged into `local`. Returns the lines to say.
// Raises EVSSAutomationError when the merge leaves conflicts (naming the
// file and their count) or fails.
QStringList mergeBeforeCheckIn(SsContext &c, IVSSItem &file, const QString &local, const MergeAnswers &answers,
                               bool markResolved);

// SS Merge of one file: the line to say. Raises as mergeBeforeCheckIn.
QString mergeFile(SsContext &c, IVSSItem &file, const QString &local);

} // namespace qgt::ss
