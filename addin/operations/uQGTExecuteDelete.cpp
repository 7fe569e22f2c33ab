#include "uQGTExecuteDelete.h"

#include "operations/uQGTFetchAnswers.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTItems.h"

void TQGTExecuteRemoveFile::ExecuteOne(int index, const QString & /*comment*/, const TFlags & /*flags*/)
{
    RequireSsItem(*Files->ItemAt(index))->MarkDeleted(true);
}

bool TQGTExecuteRemoveFile::Accepts(TQGTItem *item) { return item && item->IsInSourceSafe(); }

void TQGTExecuteRecover::ExecuteOne(int index, const QString & /*comment*/, const TFlags & /*flags*/)
{
    RequireSsItem(*Files->ItemAt(index))->MarkDeleted(false);
}

bool TQGTExecuteRecover::Accepts(TQGTItem *item) { return item && ItemIsDeleted(*item); }

void TQGTExecutePurge::ExecuteOne(int index, const QString & /*comment*/, const TFlags & /*flags*/)
{
    RequireSsItem(*Files->ItemAt(index))->DestroyPermanently();
}

bool TQGTExecutePurge::Accepts(TQGTItem *item) { return item && item->IsInSourceSafe(); }
