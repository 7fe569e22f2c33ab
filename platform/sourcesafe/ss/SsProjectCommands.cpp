// Create, CP, Workfold, Dir, Status, Delete, Recover, Destroy, Share, Label
// and Whoami.
#include "SsCommands.h"

#include "Guard.h"
#include "ProjectCheckouts.h"
#include "ProjectListing.h"

#include <QDateTime>
#include <QDir>

namespace qgt::ss {

namespace {

QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 1 ? QStringLiteral("$/") : path.left(slash);
}

// Checkout records are numbered from 1 to EntryCount inclusive. The holders are joined with
// commas, so the result is empty when nobody holds the file.
QString checkoutSummary(IVSSItem &file)
{
    auto records = file.CheckoutRecords();
    QStringList holders;
    for (int i = 1; i <= records->EntryCount(); ++i)
        holders << records->EntryAt(i)->HolderName();
    return holders.join(QLatin1Char(','));
}

// The projects of one operand, read in one snapshot (see ProjectListing.h).
void listProjectTree(SsContext &c, const QString &path, bool &first)
{
    // -E asks for holders next to file names. Files are listed unless F has the value "-".
    const bool extended = c.options.isOn(QLatin1Char('E'));
    const bool files = c.options.value(QLatin1Char('F')) != QLatin1String("-");
    Session &s = c.session();
    // Holders are asked of listProjects only when -E is on and files are listed, so otherwise
    // every file prints as a bare name.
    const auto listed = guard([&] {
        return listProjects(s, resolve(*s.db, path, false), c.options.isOn(QLatin1Char('R')), extended && files);
    });
    // `first` is shared with the caller across operands, so a blank line separates project blocks
    // but never comes before the first one.
    for (const ListedProject &project : listed) {
        if (!first)
            c.out << '\n';
        first = false;
        c.out << project.path << ":\n";
        int count = 0;
        // Two passes over the same children: sub-projects first, prefixed with '$', then files.
        // The closing count includes both.
        for (const ListedChild &child : project.children) {
            if (child.kind == VSSITEM_PROJECT) {
                c.out << '$' << child.name << '\n';
                ++count;
            }
        }
        for (const ListedChild &child : project.children) {
            if (!files || child.kind != VSSITEM_FILE)
                continue;
            ++count;
            if (child.holders.isEmpty())
                c.out << child.name << '\n';
            else
                c.out << child.name.leftJustified(24) << ' ' << child.holders.join(QLatin1Char(',')) << '\n';
        }
        c.out << '\n' << count << " item(s)\n";
    }
}

// One line of SS Status, after the heading the first one gets.
void printCheckout(SsContext &c, const QString &itemPath, const CheckoutRow &r, int &found)
{
    // `found` is shared across every operand, so the heading is printed once, before the first row
    // only. ssStatus also uses it to see whether anything was printed.
    if (found++ == 0)
        c.out << QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg(QStringLiteral("File").leftJustified(32), QStringLiteral("User").leftJustified(12),
                          QStringLiteral("Version").leftJustified(8), QStringLiteral("Date").leftJustified(16),
                          QStringLiteral("Local copy"));
    // Columns are path 32, user 12, version 8, local date and time 16, then the local path with
    // native separators. Wider values are not cut and shift the later columns.
    c.out << QStringLiteral("%1 %2 %3 %4 %5\n")
                 .arg(itemPath.leftJustified(32), r.user.leftJustified(12), QString::number(r.version).leftJustified(8),
                      QDateTime::fromMSecsSinceEpoch(r.date)
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          .leftJustified(16),
                      QDir::toNativeSeparators(r.localPath));
}

void collectCheckouts(SsContext &c, IVSSItem &item, bool recursive, const QString &onlyUser, int &found)
{
    // An empty onlyUser matches every holder. Otherwise names compare case-insensitively, so "JOE"
    // matches "joe".
    auto wanted = [&](const QString &holder) {
        return onlyUser.isEmpty() || holder.compare(onlyUser, Qt::CaseInsensitive) == 0;
    };
    // A file's own records are read one by one. A project goes through the snapshot below,
    // recursive or not as -R says.
    if (item.ItemKind() == VSSITEM_FILE) {
        auto records = item.CheckoutRecords();
        for (int i = 1; i <= records->EntryCount(); ++i) {
            auto r = records->EntryAt(i);
            CheckoutRow row;
            row.user = r->HolderName();
            row.version = r->HolderVersion();
            row.date = r->Date().toMSecsSinceEpoch();
            row.localPath = r->LocalPath();
            if (wanted(row.user))
                printCheckout(c, item.ItemPath(), row, found);
        }
        return;
    }
    // A project's files are read in one snapshot, not through an item
    // object each.
    Session &s = c.session();
    const auto listed = guard([&] { return checkoutsInProject(s, resolve(*s.db, item.ItemPath(), false), recursive); });
    for (const ListedCheckout &l : listed)
        if (wanted(l.row.user))
            printCheckout(c, l.itemPath, l.row, found);
}

} // namespace

int ssCreate(SsContext &c)
{
    // Refused before the database is touched.
    if (c.options.operands().isEmpty())
        throw SsFailure(SsExitError, QStringLiteral("Create: name the project to create"));
    const QString comment = c.options.comment();
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        // The parent is found through parentPath and the new name is the last path section. For
        // "$/proj/lib" that is parent "$/proj" and name "lib"; for "$/proj" the slash is at index
        // 1, so the parent is "$/".
        const QString path = c.absolutePath(operand);
        auto parent = c.database().LookUpItem(parentPath(path));
        auto created = parent->CreateSubproject(path.section(QLatin1Char('/'), -1), comment);
        c.out << "Created " << created->ItemPath() << '\n';
    });
}

int ssCp(SsContext &c)
{
    // Only the first operand is used. With none, the active project is just reported.
    if (!c.options.operands().isEmpty())
        c.database().SetActiveProjectPath(c.absolutePath(c.options.operands().first()));
    c.out << "Current project is " << c.database().ActiveProjectPath() << '\n';
    return SsExitOk;
}

int ssWorkfold(SsContext &c)
{
    QStringList ops = c.options.operands();
    QString project = c.database().ActiveProjectPath();
    // A leading operand starting with '$' names the project; otherwise the active project is used.
    // The next operand, resolved against the process's current directory, becomes the working
    // folder. With no folder operand the current setting is only reported.
    if (!ops.isEmpty() && ops.first().startsWith(QLatin1Char('$')))
        project = ops.takeFirst();
    auto item = c.database().LookUpItem(project);
    if (!ops.isEmpty())
        item->SetWorkingFilePath(QDir::current().absoluteFilePath(ops.first()));
    const QString folder = item->WorkingFilePath();
    if (folder.isEmpty())
        c.out << "No working folder is set for " << item->ItemPath() << '\n';
    else
        c.out << "Working folder of " << item->ItemPath() << " is " << QDir::toNativeSeparators(folder) << '\n';
    return SsExitOk;
}

int ssDir(SsContext &c)
{
    bool first = true;
    return forEachOperand(c, c.operandsOrCurrentProject(), [&](const QString &operand) {
        auto item = c.item(operand);
        // A file operand prints its short name and any holders on one line. Projects share
        // `first`, so blank lines separate them across operands.
        if (item->ItemKind() == VSSITEM_FILE) {
            const QString holders = checkoutSummary(*item);
            c.out << item->ShortName() << (holders.isEmpty() ? QString() : QLatin1Char(' ') + holders) << '\n';
            return;
        }
        listProjectTree(c, item->ItemPath(), first);
    });
}

int ssStatus(SsContext &c)
{
    QString onlyUser;
    // A bare -U means the logged-in user. Without -U, checkouts of every user are shown.
    if (c.options.has(QLatin1Char('U'))) {
        onlyUser = c.options.value(QLatin1Char('U'));
        if (onlyUser.isEmpty())
            onlyUser = c.database().LoggedUser();
    }
    int found = 0;
    const int code = forEachOperand(c, c.operandsOrCurrentProject(), [&](const QString &operand) {
        collectCheckouts(c, *c.item(operand), c.options.isOn(QLatin1Char('R')), onlyUser, found);
    });
    // The "none found" line appears only when nothing printed and every operand succeeded.
    if (found == 0 && code == SsExitOk)
        c.out << "No checked out files found.\n";
    return code;
}

int ssDelete(SsContext &c)
{
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        auto item = c.item(operand);
        item->MarkDeleted(true);
        c.out << "Deleted " << item->ItemPath() << '\n';
    });
}

int ssRecover(SsContext &c)
{
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        auto item = c.item(operand, true);
        item->MarkDeleted(false);
        c.out << "Recovered " << item->ItemPath() << '\n';
    });
}

int ssDestroy(SsContext &c)
{
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        auto item = c.item(operand, true);
        const QString path = item->ItemPath();
        // Each item is confirmed on its own. A refusal is reported and the loop moves on without
        // changing the exit code.
        if (!c.confirm(QStringLiteral("%1 will be destroyed permanently. Continue?").arg(path))) {
            c.out << path << " was not destroyed\n";
            return;
        }
        item->DestroyPermanently();
        c.out << "Destroyed " << path << '\n';
    });
}

int ssShare(SsContext &c)
{
    const QString comment = c.options.comment();
    // The target is the active project, looked up once before any operand is shared into it.
    auto target = c.database().LookUpItem(c.database().ActiveProjectPath());
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        auto item = c.item(operand);
        target->ShareInto(item, comment, 0);
        c.out << "Shared " << item->ItemPath() << " into " << target->ItemPath() << '\n';
    });
}

int ssLabel(SsContext &c)
{
    const QString label = c.options.value(QLatin1Char('L'));
    // "-" counts as no label, as in -L-, and both are refused before any operand is labelled.
    if (label.isEmpty() || label == QLatin1String("-"))
        throw SsFailure(SsExitError, QStringLiteral("Label: give the label with -L<label>"));
    const QString comment = c.options.comment();
    return forEachOperand(c, c.operandsOrCurrentProject(), [&](const QString &operand) {
        auto item = c.item(operand);
        item->AttachLabel(label, comment);
        c.out << "Labeled " << item->ItemPath() << " \"" << label << "\"\n";
    });
}

int ssWhoami(SsContext &c)
{
    c.out << c.database().LoggedUser() << '\n';
    return SsExitOk;
}

} // namespace qgt::ss
