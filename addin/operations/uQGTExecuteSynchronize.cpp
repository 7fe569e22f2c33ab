#include "uQGTExecuteSynchronize.h"

#include "operations/uQGTExecuteFactory.h"
#include "sourcesafe/uQGTItems.h"

// --- TQGTExecuteSynchronize --------------------------------------------------

TQGTExecuteSynchronize::TQGTExecuteSynchronize()
    : GetOperation(QGTExecuteFactory().MakeGet()), AddOperation(QGTExecuteFactory().MakeAddFile()),
      CheckInOperation(QGTExecuteFactory().MakeCheckIn())
{
}

// The sub-operations go with their members, after this operation's own
// (empty) reload queue: their reloads run then.
TQGTExecuteSynchronize::~TQGTExecuteSynchronize() = default;

void TQGTExecuteSynchronize::AssignFiles(TQGTItems *items)
{
    TQGTExecuteAndReload::AssignFiles(items);
    GetOperation->AssignFiles(items);
    AddOperation->AssignFiles(items);
    CheckInOperation->AssignFiles(items);
}

void TQGTExecuteSynchronize::BeforeRun()
{
    GetOperation->BeforeRun();
    AddOperation->BeforeRun();
    CheckInOperation->BeforeRun();
}

void TQGTExecuteSynchronize::ExecuteOne(int index, const QString &comment, const TFlags &flags)
{
    TQGTItem *item = Files->ItemAt(index);
    if (!item->IsInSourceSafe()) {
        AddOperation->ExecuteOne(index, comment, flags);
        return;
    }
    // A file the user has checked out carries the user's work: it goes in,
    // everything else comes from SourceSafe.
    if (!LocalFileMissing(*item) && ReadFileStatus(*item) == TQGTFileStatus::CheckedOutMe)
        CheckInOperation->ExecuteOne(index, comment, flags);
    else
        GetOperation->ExecuteOne(index, comment, flags);
}

bool TQGTExecuteSynchronize::Accepts(TQGTItem *item)
{
    if (!item)
        return false;
    if (item->IsInSourceSafe())
        return LocalFileMissing(*item) || LocalFileDiffers(*item);
    return AddOperation->Accepts(item);
}

// --- TQGTExecuteSyncClose ------------------------------------------------------

TQGTExecuteSyncClose::TQGTExecuteSyncClose()
    : AddOperation(QGTExecuteFactory().MakeAddFile()), CheckInOperation(QGTExecuteFactory().MakeCheckIn())
{
}

TQGTExecuteSyncClose::~TQGTExecuteSyncClose() = default;

void TQGTExecuteSyncClose::AssignFiles(TQGTItems *items)
{
    TQGTExecute::AssignFiles(items);
    AddOperation->AssignFiles(items);
    CheckInOperation->AssignFiles(items);
}

void TQGTExecuteSyncClose::BeforeRun()
{
    AddOperation->BeforeRun();
    CheckInOperation->BeforeRun();
}

void TQGTExecuteSyncClose::ExecuteOne(int index, const QString &comment, const TFlags &flags)
{
    if (Files->ItemAt(index)->IsInSourceSafe())
        CheckInOperation->ExecuteOne(index, comment, flags);
    else
        AddOperation->ExecuteOne(index, comment, flags);
}

bool TQGTExecuteSyncClose::Accepts(TQGTItem *item)
{
    return AddOperation->Accepts(item) || CheckInOperation->Accepts(item);
}
