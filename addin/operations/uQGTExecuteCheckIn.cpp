#include "uQGTExecuteCheckIn.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTDontCheckIn.h"
#include "sourcesafe/uQGTItems.h"
#include "operations/uQGTFetchAnswers.h"

namespace {

// The version the user's check-out started from: that of the logged-in
// user's own check-out record, or the latest when none is theirs.
int VersionCheckedOutBy(IVSSItem &ssItem, const QString &user)
{
    const int latest = ssItem.LatestVersion();
    auto records = ssItem.CheckoutRecords();
    if (!records)
        return latest;
    const int count = records->EntryCount();
    for (int entry = 1; entry <= count; ++entry) {
        auto record = records->EntryAt(entry);
        if (record->HolderName() == user)
            return record->HolderVersion();
    }
    return latest;
}

} // namespace

QString MergeRefusalText()
{
    return QStringLiteral("The file can not be merged using ") + QGTGlobals().ProductName
           + QStringLiteral(". Please use ") + QStringLiteral("SourceSafe") + QStringLiteral(" to check it in");
}

TQGTExecuteCheckIn::TQGTExecuteCheckIn() : Exclusions(QGTFactory().CreateDontCheckIn()) {}

TQGTExecuteCheckIn::~TQGTExecuteCheckIn() = default;

void TQGTExecuteCheckIn::ExecuteOne(int index, const QString &comment, const TFlags &flags)
{
    TQGTItem *item = Files->ItemAt(index);
    if (!item->SaveInIde())
        throw EQGTException(QStringLiteral("File must be saved"));
    const QString name = item->GetLocalName();
    auto ssItem = RequireSsItem(*item);
    auto database = item->ItemDatabase ? item->ItemDatabase : ssItem->Database();
    const QString user = database ? database->LoggedUser() : QString();

    // Someone checked in after the user checked out: the user's copy lacks
    // their change, and checking it in would silently undo it.
    if (ssItem->LatestVersion() != VersionCheckedOutBy(*ssItem, user))
        throw EQGTException(MergeRefusalText());

    ssItem->CheckInFile(comment, name, flags.FlagWord());
    ReloadList->AddItemCopy(item);
}

bool TQGTExecuteCheckIn::Accepts(TQGTItem *item)
{
    if (!item || ReadFileStatus(*item) != TQGTFileStatus::CheckedOutMe)
        return false;
    try {
        return Exclusions->IsAllowed(item->GetSsItem()->ShortName());
    } catch (const EVSSAutomationError &) {
        return false;
    }
}
