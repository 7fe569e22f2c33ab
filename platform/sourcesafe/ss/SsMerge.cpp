/*
 * Connects the SS commands to the engine's check-out merge functions, turning item paths into
 * ItemRefs through guard. MergeAnswers is built before a command changes anything, and asks its
 * questions then; mergeBeforeCheckIn later looks up each file's item id in it. mergeBeforeCheckIn
 * can first mark a merge resolved and then merge a stale check-out. mergeFile merges without
 * consulting any answers. A merge that leaves conflicts fails through fail, and the message names
 * the count, the version and the local path.
 */
#include "SsMerge.h"

#include "CheckoutMerge.h"
#include "Errors.h"
#include "Guard.h"
#include "ProjectCheckouts.h"

#include <QDir>

namespace qgt::ss {

namespace {

QString native(const QString &p) { return QDir::toNativeSeparators(p); }

ItemRef refOf(Session &s, const QString &itemPath)
{
    return guard([&] { return resolve(*s.db, itemPath, false); });
}

// Merges and says so; a merge that leaves conflicts ends the file's command
// with the count.
QString merged(Session &s, const ItemRef &ref, const QString &local)
{
    const CheckoutMergeResult r = guard([&] { return mergeCheckout(s, ref, local); });
    if (r.conflicts)
        fail(ESS_GENERIC, QStringLiteral("%1 %2 merging version %3 into %4; resolve them, then check the file in "
                                         "with SS Checkin -MR")
                              .arg(r.conflicts)
                              .arg(r.conflicts == 1 ? QStringLiteral("conflict") : QStringLiteral("conflicts"))
                              .arg(r.mergedVersion)
                              .arg(native(r.localPath)));
    // An empty string means nothing was merged; mergeFile turns it into the "No version … was
    // checked in" line.
    if (!r.merged())
        return {};
    return QStringLiteral("Merged the changes of version %1 into %2").arg(r.mergedVersion).arg(native(r.localPath));
}

// Where the walk of `project` (the item at `projectPath`) puts the file at
// `itemPath` under -GL<folder>.
QString inFolder(const QString &folder, const QString &projectPath, const QString &itemPath)
{
    // Example: projectPath "$/P" and itemPath "$/P/sub/f.txt" give "/sub/f.txt", then "sub/f.txt".
    // That is joined under the -GL folder, made absolute against the current directory.
    QString relative = itemPath.mid(projectPath.size());
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return QDir(QDir::current().absoluteFilePath(folder)).filePath(relative);
}

} // namespace

MergeAnswers::MergeAnswers(SsContext &c, const QStringList &operands) : m_given(c.options.answer())
{
    // Without permission to ask, no question is put and m_yes stays empty, so merge() depends only
    // on m_given.
    if (!c.mayAsk())
        return;
    Session &s = c.session();
    const QString folder = c.options.localFolder();
    for (const QString &operand : operands) {
        try {
            // Lookup errors are caught below, so one bad operand does not stop the questions for
            // the others.
            auto item = c.database().LookUpItem(c.absolutePath(operand));
            if (item->ItemKind() == VSSITEM_FILE) {
                askAbout(c, item->ItemPath(), c.localPathOf(*item));
                continue;
            }
            const ItemRef project = refOf(s, item->ItemPath());
            const bool recursive = c.options.isOn(QLatin1Char('R'));
            const auto listed = guard([&] { return checkoutsInProject(s, project, recursive); });
            for (const ListedCheckout &l : listed) {
                // Only check-outs held by this session's user count, with the user name compared
                // case-insensitively.
                if (l.row.user.compare(s.user, Qt::CaseInsensitive) != 0)
                    continue;
                // Under -GL the local path is computed as the walk would place the file; otherwise
                // the path recorded in the check-out row is used.
                askAbout(c, l.itemPath,
                         folder.isEmpty() ? l.row.localPath : inFolder(folder, item->ItemPath(), l.itemPath));
            }
        } catch (const EVSSAutomationError &) {
            // Said when the command itself comes to the operand.
        }
    }
}

void MergeAnswers::askAbout(SsContext &c, const QString &itemPath, const QString &localPath)
{
    Session &s = c.session();
    const ItemRef ref = refOf(s, itemPath);
    const CheckoutMergeState state = guard([&] { return checkoutMergeState(s, ref); });
    // Up-to-date check-outs and binary files get no question; a binary file fails later, when the
    // merge is tried.
    if (!state.needsMerge() || state.binary)
        return;
    const QString question = QStringLiteral("Version %1 of %2 was checked in since your check-out. "
                                            "Merge its changes into %3?")
                                 .arg(state.latestVersion)
                                 .arg(itemPath, native(localPath.isEmpty() ? state.localPath : localPath));
    if (c.confirm(question))
        m_yes.insert(ref.item);
}

bool MergeAnswers::merge(std::int64_t item) const
{
    // Ask means no -I- switch was given, so only items the user said yes to are merged; an item
    // that was never asked about is not merged.
    if (m_given == SsOptions::Answer::Ask)
        return m_yes.contains(item);
    return m_given == SsOptions::Answer::Yes;
}

QStringList mergeBeforeCheckIn(SsContext &c, IVSSItem &file, const QString &local, const MergeAnswers &answers,
                               bool markResolved)
{
    Session &s = c.session();
    const ItemRef ref = refOf(s, file.ItemPath());
    // Resolving comes before the state is read, so the state already reflects the resolution. The
    // returned number is printed as the version whose merge was marked; zero means nothing was
    // marked.
    const int resolved = markResolved ? guard([&] { return resolveCheckoutMerge(s, ref); }) : 0;
    const CheckoutMergeState state = guard([&] { return checkoutMergeState(s, ref); });
    QStringList said;
    if (resolved)
        said << QStringLiteral("Marked the merge of version %1 into %2 resolved")
                    .arg(resolved)
                    .arg(native(local.isEmpty() ? state.localPath : local));
    // A binary file is never merged: trying says why, instead of only that
    // it has to be merged.
    if (state.needsMerge() && (state.binary || answers.merge(ref.item)))
        said << merged(s, ref, local);
    return said;
}

QString mergeFile(SsContext &c, IVSSItem &file, const QString &local)
{
    Session &s = c.session();
    const ItemRef ref = refOf(s, file.ItemPath());
    // Merges whenever the engine finds a newer version, regardless of any -I answer.
    const QString said = merged(s, ref, local);
    if (!said.isEmpty())
        return said;
    return QStringLiteral("No version of %1 was checked in since your check-out").arg(file.ItemPath());
}

} // namespace qgt::ss
