// Get, Checkout, Checkin, Merge and Undocheckout.
#include "SsCommands.h"

#include "SsMerge.h"
#include "TreeGet.h"
#include "WriteBatch.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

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

void makeFolderOf(const QString &localPath) { QDir().mkpath(QFileInfo(localPath).absolutePath()); }

// "-V3" -> ";3", "-VLbeta" -> ";Lbeta"; empty without -V.
QString versionSuffix(const SsOptions &o)
{
    return o.has(QLatin1Char('V')) ? QLatin1Char(';') + o.value(QLatin1Char('V')) : QString();
}

// What to do with one file of an operand: the file and the path of its
// local copy. Raises EVSSAutomationError when the file fails.
using FileAction = std::function<void(IVSSItem &file, const QString &local)>;

// Calls `action` for each file an operand stands for: a file with its local
// path, or the files of a project (-R: and of its sub-projects, each in the
// sub-folder of its name). A file or sub-project that fails is reported
// ("<name>: <why>", named by `nameOf`) and the others go on. Returns false
// when anything failed.
class FileWalk {
public:
    FileWalk(SsContext &c, FileAction action, std::function<QString(IVSSItem &, const QString &)> nameOf)
        : m_c(c), m_action(std::move(action)), m_nameOf(std::move(nameOf))
    {
    }

    bool file(IVSSItem &file, const QString &local)
    {
        try {
            m_action(file, local);
            return true;
        } catch (const EVSSAutomationError &e) {
            m_c.err << m_nameOf(file, local) << ": " << e.message() << '\n';
            return false;
        }
    }

    bool project(IVSSItem &project, const QString &folder)
    {
        bool allDone = true;
        auto children = project.ChildItems(false);
        for (int i = 1; i <= children->EntryCount(); ++i) {
            auto child = children->EntryAt(i);
            if (child->ItemKind() == VSSITEM_FILE)
                allDone = file(*child, QDir(folder).filePath(child->ShortName())) && allDone;
            else if (m_c.options.isOn(QLatin1Char('R')))
                allDone = subproject(*child, folder) && allDone;
        }
        return allDone;
    }

private:
    bool subproject(IVSSItem &project, const QString &parentFolder)
    {
        QString folder = parentFolder;
        try {
            folder = QDir(parentFolder).filePath(project.ShortName());
            return this->project(project, folder);
        } catch (const EVSSAutomationError &e) {
            // A project that can not be walked (a damaged tree) is reported and
            // its siblings are still done.
            m_c.err << QDir::toNativeSeparators(folder) << ": " << e.message() << '\n';
            return false;
        }
    }

    SsContext &m_c;
    FileAction m_action;
    std::function<QString(IVSSItem &, const QString &)> m_nameOf;
};

QString byLocalPath(IVSSItem &, const QString &local) { return QDir::toNativeSeparators(local); }
QString byItemPath(IVSSItem &file, const QString &) { return file.ItemPath(); }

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

// Runs a changing command over its operands in a write batch (see
// WriteBatch.h): what each file's operation prints is printed once the
// batch has committed it. `onFile` does one file and returns the line to
// print; for a file operand it gets the file's own local path, for a
// project the path in the project's folder tree (empty local path for
// `projectLocalFromCheckout` commands without -GL, so the engine uses the
// path recorded at check-out). `wanted` picks a project's files (all when
// not set).
struct BatchRun {
    std::function<QString(IVSSItem &, const QString &)> onFile;
    std::function<bool(IVSSItem &)> wanted;
    bool projectLocalFromCheckout = false;
    QString versionSuffix;
    std::function<QString(IVSSItem &, const QString &)> nameOf = byItemPath;
    // Does a whole project operand in `batch` instead of a walk calling
    // `onFile` (when set and no version is asked for); false when anything
    // failed.
    std::function<bool(WriteBatch &batch, IVSSItem &project, const QString &folder)> onProject;
    // What the batch's transactions change (see Connection::TxKind): a get
    // writes only the user's records and never waits for writers; check-out,
    // check-in and undo change only the files they lock, side by side with
    // other users' on a server.
    Connection::TxKind writes = Connection::TxKind::Items;
};

// What a file's operation says: nothing when it has nothing to say.
void say(SsContext &c, const QString &lines)
{
    if (!lines.isEmpty())
        c.out << lines << '\n';
}

int runBatched(SsContext &c, const QStringList &operands, const BatchRun &r)
{
    WriteBatch batch(c.session(), r.writes);
    const FileAction act = [&](IVSSItem &file, const QString &local) {
        if (r.wanted && !r.wanted(file))
            return;
        const QString line = r.onFile(file, local);
        batch.operationDone([&c, line] { say(c, line); });
    };
    FileWalk walk(c, act, r.nameOf);
    bool allDone = true;
    const int code = forEachOperand(c, operands, [&](const QString &operand) {
        auto item = c.database().LookUpItem(c.absolutePath(operand) + r.versionSuffix);
        if (item->ItemKind() == VSSITEM_FILE) {
            // A file named on the command line is done whatever `wanted` says.
            const QString local = c.localPathOf(*item);
            try {
                const QString line = r.onFile(*item, local);
                batch.operationDone([&c, line] { say(c, line); });
            } catch (const EVSSAutomationError &e) {
                c.err << r.nameOf(*item, local) << ": " << e.message() << '\n';
                allDone = false;
            }
            return;
        }
        if (r.onProject && r.versionSuffix.isEmpty()) {
            allDone = r.onProject(batch, *item, defaultFolderOf(c, *item)) && allDone;
            return;
        }
        const bool fromCheckout = r.projectLocalFromCheckout && c.options.localFolder().isEmpty();
        FileWalk projectWalk(
            c, fromCheckout ? FileAction([&](IVSSItem &f, const QString &) { act(f, QString()); }) : act, r.nameOf);
        allDone = projectWalk.project(*item, defaultFolderOf(c, *item)) && allDone;
    });
    batch.commit(true);
    return allDone ? code : SsExitError;
}

} // namespace

int ssGet(SsContext &c)
{
    const int flags =
        replaceFlag(c.options) | (c.options.isOn(QLatin1Char('W')) ? VSSFLAG_USERRONO : VSSFLAG_USERROYES);
    BatchRun r;
    r.versionSuffix = versionSuffix(c.options);
    r.nameOf = byLocalPath;
    r.onFile = [&](IVSSItem &file, const QString &local) -> QString {
        makeFolderOf(local);
        QString path = local;
        file.FetchFile(path, flags);
        return QStringLiteral("Getting ") + QDir::toNativeSeparators(local);
    };
    r.onProject = [&](WriteBatch &batch, IVSSItem &project, const QString &folder) {
        return getProjectTree(c, batch, project, folder, flags);
    };
    r.writes = Connection::TxKind::Records;
    // A file operand goes to its default folder, as a project's files do.
    return runBatched(c, c.operandsOrCurrentProject(), r);
}

int ssCheckout(SsContext &c)
{
    const QString comment = c.options.comment();
    int flags = replaceFlag(c.options);
    if (c.options.noGet())
        flags |= VSSFLAG_GETNO;
    flags |= c.options.isOn(QLatin1Char('M')) ? VSSFLAG_CHKEXCLUSIVENO : VSSFLAG_CHKEXCLUSIVEYES;
    BatchRun r;
    r.onFile = [&](IVSSItem &file, const QString &local) -> QString {
        makeFolderOf(local);
        file.CheckOutFile(comment, local, flags);
        return QStringLiteral("Checked out %1 to %2").arg(file.ItemPath(), QDir::toNativeSeparators(local));
    };
    return runBatched(c, c.options.operands(), r);
}

int ssCheckin(SsContext &c)
{
    const QString comment = c.options.comment();
    // -MR: the conflicts of the last merge are resolved in the working file.
    if (c.options.has(QLatin1Char('M'))
        && c.options.value(QLatin1Char('M')).compare(QLatin1String("R"), Qt::CaseInsensitive) != 0)
        throw SsFailure(SsExitError, QStringLiteral("Invalid option for Checkin: -M%1 (-MR marks a merge resolved)")
                                         .arg(c.options.value(QLatin1Char('M'))));
    const bool markResolved = c.options.has(QLatin1Char('M'));
    // A checked-in local copy becomes read-only again, as after a Get; one
    // kept checked out stays writable.
    const int flags = c.options.isOn(QLatin1Char('K')) ? VSSFLAG_KEEPYES : (VSSFLAG_KEEPNO | VSSFLAG_USERROYES);
    const MergeAnswers answers(c, c.options.operands());
    BatchRun r;
    r.wanted = [](IVSSItem &file) { return file.CheckoutStatus() == VSSFILE_CHECKEDOUT_ME; };
    r.projectLocalFromCheckout = true;
    r.onFile = [&](IVSSItem &file, const QString &local) -> QString {
        QStringList said = mergeBeforeCheckIn(c, file, local, answers, markResolved);
        file.CheckInFile(comment, local, flags);
        said << QStringLiteral("Checked in %1 (version %2)").arg(file.ItemPath()).arg(file.LatestVersion());
        return said.join(u'\n');
    };
    return runBatched(c, c.options.operands(), r);
}

int ssMerge(SsContext &c)
{
    BatchRun r;
    r.wanted = [](IVSSItem &file) { return file.CheckoutStatus() == VSSFILE_CHECKEDOUT_ME; };
    r.projectLocalFromCheckout = true;
    r.onFile = [&](IVSSItem &file, const QString &local) { return mergeFile(c, file, local); };
    return runBatched(c, c.options.operands(), r);
}

int ssUndoCheckout(SsContext &c)
{
    const int flags = c.options.noGet() ? VSSFLAG_DELNO : VSSFLAG_DELNOREPLACE;
    BatchRun r;
    r.wanted = [](IVSSItem &file) { return file.CheckoutStatus() == VSSFILE_CHECKEDOUT_ME; };
    r.projectLocalFromCheckout = true;
    r.onFile = [&](IVSSItem &file, const QString &local) -> QString {
        file.UndoCheckOutFile(local, flags);
        return QStringLiteral("Undid the check-out of ") + file.ItemPath();
    };
    return runBatched(c, c.options.operands(), r);
}

} // namespace qgt::ss
