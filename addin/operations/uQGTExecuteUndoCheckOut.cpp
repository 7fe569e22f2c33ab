#include "uQGTExecuteUndoCheckOut.h"

#include "operations/uQGTFetchAnswers.h"
#include "settings/uFlags.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTItems.h"

void TQGTExecuteUndoCheckOut::ExecuteOne(int index, const QString & /*comment*/, const TFlags &flags)
{
    TQGTItem *item = Files->ItemAt(index);
    const QString name = item->GetLocalName();
    RequireSsItem(*item)->UndoCheckOutFile(name, flags.FlagWord());
    ReloadList->AddItemCopy(item);
}

bool TQGTExecuteUndoCheckOut::Accepts(TQGTItem *item)
{
    return item && ReadFileStatus(*item) == TQGTFileStatus::CheckedOutMe;
}
