#include "uQGTExecuteGet.h"

#include "SSAuto.h"
#include "sourcesafe/uQGTItems.h"

void TQGTExecuteGet::BeforeRun() { WritableAnswered = false; }

void TQGTExecuteGet::ExecuteOne(int index, const QString & /*comment*/, const TFlags &flags)
{
    TQGTItem *item = Files->ItemAt(index);
    const QString name = item->GetLocalName();
    auto ssItem = RequireSsItem(*item);
    EnsureFolderOf(name);
    CallReplacingWritable(name, flags, [&](int flagWord) {
        QString localPath = name;
        ssItem->FetchFile(localPath, flagWord);
    });
    ReloadList->AddItemCopy(item);
}

bool TQGTExecuteGet::Accepts(TQGTItem *item) { return item && item->IsInSourceSafe(); }
