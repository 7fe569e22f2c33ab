#include "uQGTExecuteCheckOut.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/Ui.h"

namespace {

// The holder of the first check-out of `ssItem`; empty when none is listed.
QString FirstHolder(IVSSItem &ssItem)
{
    auto records = ssItem.CheckoutRecords();
    if (!records || records->EntryCount() < 1)
        return QString();
    return records->EntryAt(1)->HolderName();
}

} // namespace

TQGTExecuteCheckOut::~TQGTExecuteCheckOut()
{
    // The base destructor could only run the make-writable rule.
    ReloadQueued(false);
}

void TQGTExecuteCheckOut::AfterEachFile() { ReloadQueued(false); }

void TQGTExecuteCheckOut::ExecuteOne(int index, const QString &comment, const TFlags &flags)
{
    using namespace qgt::vcl;
    TQGTItem *item = Files->ItemAt(index);
    const QString name = item->GetLocalName();
    auto ssItem = RequireSsItem(*item);

    if (ssItem->CheckoutStatus() == VSSFILE_CHECKEDOUT) {
        const QString question =
            name + QStringLiteral(" is already checked out to ") + FirstHolder(*ssItem) + QStringLiteral(", Continue?");
        if (messageBox(question, QGTGlobals().ProductName, MB_YESNO | MB_ICONQUESTION) != mrYes)
            throw EQGTException(QStringLiteral("Already checked out"));
    }

    EnsureFolderOf(name);
    CallReplacingWritable(name, flags, [&](int flagWord) { ssItem->CheckOutFile(comment, name, flagWord); });
    ReloadList->AddItemCopy(item);
}

bool TQGTExecuteCheckOut::Accepts(TQGTItem *item)
{
    if (!item)
        return false;
    const TQGTFileStatus status = ReadFileStatus(*item);
    return status != TQGTFileStatus::NotInSourceSafe && status != TQGTFileStatus::CheckedOutMe;
}
