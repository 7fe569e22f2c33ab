// Add, Get, Checkout, Checkin and Undocheckout.
#include "SsCommands.h"

#include <QDir>
#include <QFileInfo>

namespace qgt::ss {

namespace {

// -GWR replaces a writable local copy, -GWS skips it; otherwise it is refused.
int replaceFlag(const SsOptions &o)
{
    const QString g = o.writableMode();
    if (g == QLatin1String("WR"))
        return VSSFLAG_REPREPLACE;
    if (g == QLatin1String("WS"))
        return VSSFLAG_REPSKIP;
    return VSSFLAG_REPASK;
}

void makeFolderOf(const QString &localPath)
{
    QDir().mkpath(QFileInfo(localPath).absolutePath());
}

// "-V3" -> ";3", "-VLbeta" -> ";Lbeta"; empty without -V.
QString versionSuffix(const SsOptions &o)
{
    return o.has(QLatin1Char('V')) ? QLatin1Char(';') + o.value(QLatin1Char('V')) : QString();
}

// Gets a file, or every file of a project (-R: and of its sub-projects).
// A file that fails is reported ("<local path>: <why>") and the others are
// still got; returns false when any failed.
bool getSubproject(SsContext &c, IVSSItem &project, const QString &parentFolder, int flags);

bool getInto(SsContext &c, IVSSItem &item, const QString &folder, int flags)
{
    if (item.ItemKind() == VSSITEM_FILE) {
        QString local = QDir(folder).filePath(item.ShortName());
        try {
            makeFolderOf(local);
            item.FetchFile(local, flags);
        } catch (const EVSSAutomationError &e) {
            c.err << QDir::toNativeSeparators(local) << ": " << e.message() << '\n';
            return false;
        }
        c.out << "Getting " << QDir::toNativeSeparators(local) << '\n';
        return true;
    }
    bool allGot = true;
    auto children = item.ChildItems(false);
    for (int i = 1; i <= children->EntryCount(); ++i) {
        auto child = children->EntryAt(i);
        if (child->ItemKind() == VSSITEM_FILE)
            allGot = getInto(c, *child, folder, flags) && allGot;
        else if (c.options.isOn(QLatin1Char('R')))
            allGot = getSubproject(c, *child, folder, flags) && allGot;
    }
    return allGot;
}

bool getSubproject(SsContext &c, IVSSItem &project, const QString &parentFolder, int flags)
{
    QString folder = parentFolder;
    try {
        folder = QDir(parentFolder).filePath(project.ShortName());
        return getInto(c, project, folder, flags);
    } catch (const EVSSAutomationError &e) {
        // A project that can not be walked (a damaged tree) is reported and
        // its siblings are still got.
        c.err << QDir::toNativeSeparators(folder) << ": " << e.message() << '\n';
        return false;
    }
}

QString defaultFolderOf(SsContext &c, IVSSItem &item)
{
    const QString g = c.options.localFolder();
    if (!g.isEmpty())
        return QDir::current().absoluteFilePath(g);
    if (item.ItemKind() == VSSITEM_FILE)
        return QFileInfo(c.localPathOf(item)).absolutePath();
    const QString working = item.WorkingFilePath();
    return working.isEmpty() ? QDir::currentPath() : working;
}

} // namespace

int ssAdd(SsContext &c)
{
    if (c.options.operands().isEmpty())
        throw SsFailure(SsExitError, QStringLiteral("Add: name the local files to add"));
    const QString comment = c.options.comment();
    int flags = VSSFLAG_BINTEST;
    if (c.options.has(QLatin1Char('B')))
        flags = c.options.isOn(QLatin1Char('B')) ? VSSFLAG_BINBINARY : VSSFLAG_BINTEXT;
    auto project = c.item(c.database().ActiveProjectPath());
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        const QFileInfo local(QDir::current().absoluteFilePath(operand));
        if (!local.isFile())
            throw EVSSAutomationError(ESS_FILE_MISSING, 1, QStringLiteral("%1 is not a file").arg(operand));
        auto added = project->AddWorkingFile(local.absoluteFilePath(), comment, flags);
        c.out << "Added " << added->ItemPath() << '\n';
    });
}

int ssGet(SsContext &c)
{
    int flags = replaceFlag(c.options) | (c.options.isOn(QLatin1Char('W')) ? VSSFLAG_USERRONO : VSSFLAG_USERROYES);
    bool allGot = true;
    const int code = forEachOperand(c, c.operandsOrCurrentProject(), [&](const QString &operand) {
        auto item = c.database().LookUpItem(c.absolutePath(operand) + versionSuffix(c.options));
        allGot = getInto(c, *item, defaultFolderOf(c, *item), flags) && allGot;
    });
    return allGot ? code : SsExitError;
}

int ssCheckout(SsContext &c)
{
    const QString comment = c.options.comment();
    int flags = replaceFlag(c.options);
    if (c.options.noGet())
        flags |= VSSFLAG_GETNO;
    flags |= c.options.isOn(QLatin1Char('M')) ? VSSFLAG_CHKEXCLUSIVENO : VSSFLAG_CHKEXCLUSIVEYES;
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        auto item = c.item(operand);
        const QString local = c.localPathOf(*item);
        makeFolderOf(local);
        item->CheckOutFile(comment, local, flags);
        c.out << "Checked out " << item->ItemPath() << " to " << QDir::toNativeSeparators(local) << '\n';
    });
}

int ssCheckin(SsContext &c)
{
    const QString comment = c.options.comment();
    // A checked-in local copy becomes read-only again, as after a Get; one
    // kept checked out stays writable.
    const int flags = c.options.isOn(QLatin1Char('K')) ? VSSFLAG_KEEPYES : (VSSFLAG_KEEPNO | VSSFLAG_USERROYES);
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        auto item = c.item(operand);
        item->CheckInFile(comment, c.localPathOf(*item), flags);
        c.out << "Checked in " << item->ItemPath() << " (version " << item->LatestVersion() << ")\n";
    });
}

int ssUndoCheckout(SsContext &c)
{
    const int flags = c.options.noGet() ? VSSFLAG_DELNO : VSSFLAG_DELNOREPLACE;
    return forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        auto item = c.item(operand);
        item->UndoCheckOutFile(c.localPathOf(*item), flags);
        c.out << "Undid the check-out of " << item->ItemPath() << '\n';
    });
}

} // namespace qgt::ss
