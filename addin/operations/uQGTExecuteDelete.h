// The operations on an item's existence in SourceSafe, none of which touch
// the local files or reload anything in the IDE:
// - TQGTExecuteRemoveFile marks each file deleted (it keeps its history and
//   can be recovered);
// - TQGTExecuteRecover clears that mark;
// - TQGTExecutePurge destroys each item with its history, for good.
// SourceSafe's refusals (rights, item gone) pass on as they are.
#pragma once

#include "operations/uQGTExecute.h"

class TQGTExecuteRemoveFile : public TQGTExecute {
public:
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // In SourceSafe.
    bool Accepts(TQGTItem *item) override;
};

class TQGTExecuteRecover : public TQGTExecute {
public:
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // In SourceSafe and marked deleted.
    bool Accepts(TQGTItem *item) override;
};

class TQGTExecutePurge : public TQGTExecute {
public:
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // In SourceSafe.
    bool Accepts(TQGTItem *item) override;
};
