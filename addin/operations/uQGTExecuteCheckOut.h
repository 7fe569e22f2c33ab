// TQGTExecuteCheckOut: checks each file out to the logged-in user. A file
// another user holds is checked out only after the user agreed; missing
// folders and writable local copies are handled as Get Latest handles them.
// Files checked out are reloaded in the IDE as they are (SourceSafe has made
// them writable), also when the operation is freed with reloads pending.
#pragma once

#include "operations/uQGTExecute.h"
#include "operations/uQGTFetchAnswers.h"

class TQGTExecuteCheckOut : public TQGTExecuteAndReload, public TQGTFetchAnswers {
public:
    // Runs the pending reloads by this operation's rule.
    ~TQGTExecuteCheckOut() override;

    void AfterEachFile() override;
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // In SourceSafe and not checked out by the user already.
    bool Accepts(TQGTItem *item) override;
};
