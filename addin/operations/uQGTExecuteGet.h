// TQGTExecuteGet: Get Latest - copies SourceSafe's version of each file into
// its working path, making missing folders after asking and offering to
// replace a writable local copy. Every file got is reloaded in the IDE with
// the make-writable step. Each run asks afresh about writable copies; the
// folder answers hold for the operation's life.
#pragma once

#include "operations/uQGTExecute.h"
#include "operations/uQGTFetchAnswers.h"

class TQGTExecuteGet : public TQGTExecuteAndReload, public TQGTFetchAnswers {
public:
    void BeforeRun() override;
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // The item is in SourceSafe.
    bool Accepts(TQGTItem *item) override;
};
