// TQGTExecuteCheckIn: checks the user's checked-out files back in with the
// run's comment. The IDE saves each file first; a file someone else has
// checked in a newer version of since the user's check-out needs a merge,
// which is left to SourceSafe's own tools, so it is refused. Files checked
// in are reloaded in the IDE with the make-writable step (SourceSafe leaves
// them read-only). Names matching the exclusion masks are never offered.
//
// Errors: EQGTException "File must be saved" and the merge refusal; every
// SourceSafe failure passes on as it is.
#pragma once

#include "operations/uQGTExecute.h"

class TQGTDontCheckIn;

class TQGTExecuteCheckIn : public TQGTExecuteAndReload {
public:
    TQGTExecuteCheckIn();
    ~TQGTExecuteCheckIn() override;

    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // Checked out by the user and not excluded by name.
    bool Accepts(TQGTItem *item) override;

    std::unique_ptr<TQGTDontCheckIn> Exclusions; // read when the operation is made
};

// "The file can not be merged using <product>. Please use SourceSafe to check it in"
QString MergeRefusalText();
