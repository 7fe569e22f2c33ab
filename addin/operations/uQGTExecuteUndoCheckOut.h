// TQGTExecuteUndoCheckOut: gives up the user's check-outs. What becomes of
// the local copy (replaced, left, deleted) is the flag word's choice. Files
// are reloaded in the IDE afterwards with the make-writable step; a deleted
// local copy cannot be reloaded and is reported by the reload error box.
#pragma once

#include "operations/uQGTExecute.h"

class TQGTExecuteUndoCheckOut : public TQGTExecuteAndReload {
public:
    // The comment is not used.
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // Checked out by the user.
    bool Accepts(TQGTItem *item) override;
};
