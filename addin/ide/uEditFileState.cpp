/*
 * Turns a file's SourceSafe status into the short text of the editor's status panel and the
 * two-part hint, asking SourceSafe for check-out records on every call instead of caching them.
 * EditFileStateOf maps a missing item to efsNone. The text functions take a state the caller has
 * already read, so the item and the state should come from the same moment. Automation errors
 * raised while reading holders or paths are caught, and that part of the text is left out.
 */
#include "uEditFileState.h"

#include "SSAuto.h"
#include "sourcesafe/uQGTItems.h"

namespace {

// The check-out records of the file's SourceSafe item (counted from 1);
// none without an item.
std::shared_ptr<SsCheckoutCollection> CheckoutsOf(TQGTItem &item)
{
    auto ssItem = item.GetSsItem();
    // A missing SourceSafe item gives a null collection, so callers must test records before using
    // them.
    return ssItem ? ssItem->CheckoutRecords() : nullptr;
}

} // namespace

int EditFileStateOf(TQGTItem *item) { return item ? int(ReadFileStatus(*item)) : efsNone; }

QString EditFileStateText(TQGTItem *item, int state)
{
    // efsCheckedOutOther leaves the switch to build the holder text; any other value, efsNone
    // included, reads "Not in SourceSafe".
    switch (state) {
    case efsCheckedIn:
        return QStringLiteral("Checked in");
    case efsCheckedOutMe:
        return QStringLiteral("Checked out");
    case efsCheckedOutOther:
        break;
    default:
        return QStringLiteral("Not in SourceSafe");
    }
    QString text = QStringLiteral("Checked out to ");
    try {
        auto records = CheckoutsOf(*item);
        // Records count from 1, and only the first holder is named: with holders A and B the text
        // is "Checked out to A,..".
        if (records && records->EntryCount() > 0) {
            text += records->EntryAt(1)->HolderName();
            if (records->EntryCount() > 1)
                text += QStringLiteral(",..");
        }
    } catch (const EVSSAutomationError &) {
        // Checked in again meanwhile: no holder to name.
    }
    return text;
}

QString EditFileHintText(TQGTItem *item, int state)
{
    // item is dereferenced only after this return, so a null item is allowed only together with
    // efsNone.
    if (state == efsNone)
        return QString();
    auto ssItem = item->GetSsItem();
    QString spec, status;
    try {
        spec = ssItem->ItemPath();
        switch (state) {
        case efsCheckedIn:
            status = ssItem->DiffersFromWorkingFile(item->GetLocalName())
                         ? QStringLiteral("Status: Different from ") + item->GetLocalName()
                         : QStringLiteral("Status: No changes");
            break;
        case efsCheckedOutOther: {
            status = QStringLiteral("Status: Checked out to ");
            auto records = ssItem->CheckoutRecords();
            for (int i = 1; records && i <= records->EntryCount(); ++i)
                status += records->EntryAt(i)->HolderName() + QStringLiteral(", ");
            // Each holder adds ", ", and only the last comma is removed: "A, B, " becomes "A, B "
            // with the trailing space kept.
            const int comma = status.lastIndexOf(u',');
            if (comma >= 0)
                status.remove(comma, 1);
            break;
        }
        case efsCheckedOutMe: {
            status = QStringLiteral("Status: Checked out to ");
            // The first record whose holder matches the logged-in user supplies the local path; if
            // none matches, the status stays "Status: Checked out to ".
            const QString me = ssItem->Database() ? ssItem->Database()->LoggedUser() : QString();
            auto records = ssItem->CheckoutRecords();
            for (int i = 1; records && i <= records->EntryCount(); ++i)
                if (records->EntryAt(i)->HolderName() == me) {
                    status += records->EntryAt(i)->LocalPath();
                    break;
                }
            break;
        }
        }
    } catch (const EVSSAutomationError &) {
        // spec may already be filled here, so the result can still carry the path with an empty
        // status line.
        status.clear(); // the item changed under us; the panel follows at the next paint
    }
    return QStringLiteral("Spec: ") + spec + u'\r' + status;
}
