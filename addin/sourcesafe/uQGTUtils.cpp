/*
 * Path and project helpers for SourceSafe items, with one local-folder helper. The string
 * functions share lastDelimiter, which counts both "/" and "$" as separators; ParentPath,
 * PathBeforeLastDelimiter and LastPathName split on it, and FolderWithoutRoot builds on
 * ParentPath. CreateProjectPath climbs through ParentPath and FindProjectItem until it reaches an
 * existing project, then creates each missing subproject as the recursion unwinds.
 * ForceFolderPrompt also recurses to the parent first, so outer folders are asked about before
 * inner ones, and its two caller-owned flags carry a "to all" answer from one call to the next.
 */
#include "uQGTUtils.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "vcl/MessageDlg.h"
#include "win/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStringList>

namespace {

// Scans from the end and returns the index of the last "/" or "$", or -1 when there is neither;
// for "$/a/b" that is 3.
qsizetype lastDelimiter(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (path.at(i) == u'/' || path.at(i) == u'$')
            return i;
    return -1;
}

// The names of a path's folder part (everything before its last "/"),
// without empty names.
QStringList folderNames(const QString &path)
{
    // Only "/" counts here, so "$" is kept as a name: "$/A/B/x.pas" gives left(5) = "$/A/B", which
    // splits into "$", "A", "B"; a folder "$/A/B/" gives the same list.
    const qsizetype slash = path.lastIndexOf(u'/');
    // With no slash there is no folder part, so RelativeItemPath treats such a path as sitting at
    // the top and keeps it whole as the file name.
    if (slash < 0)
        return {};
    return path.left(slash).split(u'/', Qt::SkipEmptyParts);
}

} // namespace

QString IncludeTrailingSlash(const QString &path)
{
    // An empty path stays empty rather than becoming "/".
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString LocalToItemPath(const QString &path)
{
    QString result = path;
    // Backslashes are turned into slashes before the "$" check, and only one "$" is removed, so
    // "$$/x" becomes "$/x".
    result.replace(u'\\', u'/');
    if (result.startsWith(u'$'))
        result.remove(0, 1);
    return result;
}

QString ResolveParentSteps(const QString &path)
{
    QString result = path;
    // The search starts at 1, so a "/.." at index 0 is never found and a leading step up is left
    // as it is.
    qsizetype from = 1;
    for (;;) {
        const qsizetype step = result.indexOf(QStringLiteral("/.."), from);
        // A result below 1 can only be -1 (not found), because the search begins at 1.
        if (step < 1)
            return result;
        const qsizetype stepEnd = step + 3;
        // Only a whole ".." name is a step up; "/..b" is a name of its own.
        if (stepEnd < result.size() && result.at(stepEnd) != u'/') {
            from = stepEnd;
            continue;
        }
        // The slash that opens the name before the step; in "$/a/b/../c" the step is at 5 and this
        // slash is at 3.
        const qsizetype nameStart = result.lastIndexOf(u'/', step - 1);
        // No slash before the preceding name: the step climbs above the
        // first name (the root); leave it for the caller to see.
        if (nameStart < 0)
            return result;
        // Removes "/name/.." and keeps whatever follows from its "/": removing 5 characters at 3
        // turns "$/a/b/../c" into "$/a/c", and "$/a/.." becomes "$".
        result.remove(nameStart, stepEnd - nameStart);
        // The removal shifts the indices and can put a new "name/.." pair side by side, so the
        // scan starts again from the beginning.
        from = 1;
    }
}

QString ParentPath(const QString &path)
{
    const qsizetype at = lastDelimiter(path);
    // No delimiter gives a null string, as for "plain".
    if (at < 0)
        return QString();
    // The "/" stays only when it follows "$" or "/": "$/a" gives "$/", "$/" gives "$/" (the root
    // is its own parent, which CreateProjectPath relies on), and "//a" gives "//". A last
    // delimiter that is "$" is dropped, so "$a" gives "".
    const bool keepDelimiter = path.at(at) == u'/' && at > 0 && (path.at(at - 1) == u'$' || path.at(at - 1) == u'/');
    return path.left(keepDelimiter ? at + 1 : at);
}

QString PathBeforeLastDelimiter(const QString &path)
{
    const qsizetype at = lastDelimiter(path);
    return at < 0 ? QString() : path.left(at);
}

// When there is no delimiter, -1 + 1 selects the whole path ("plain" stays "plain"); "$/" yields
// "".
QString LastPathName(const QString &path) { return path.mid(lastDelimiter(path) + 1); }

QString FolderWithoutRoot(const QString &path)
{
    const QString folder = IncludeTrailingSlash(ParentPath(path));
    // Without a "$" the index is -1, so mid(0) keeps the whole folder: "/a/b/c.pas" gives "/a/b/".
    return folder.mid(folder.indexOf(u'$') + 1);
}

QString RelativeItemPath(const QString &from, const QString &to)
{
    const QStringList fromNames = folderNames(from);
    const QStringList toNames = folderNames(to);
    // Counts the leading folder names the two paths share: "$/A/B/x.pas" against "$/A/C/y.pas"
    // shares "$" and "A", so common is 2, and the result is "../" + "C/" + "y.pas".
    qsizetype common = 0;
    while (common < fromNames.size() && common < toNames.size()
           && fromNames.at(common).compare(toNames.at(common), Qt::CaseInsensitive) == 0)
        ++common;
    QString result;
    for (qsizetype i = common; i < fromNames.size(); ++i)
        result += QStringLiteral("../");
    for (qsizetype i = common; i < toNames.size(); ++i)
        result += toNames.at(i) + u'/';
    return result + to.mid(to.lastIndexOf(u'/') + 1);
}

std::shared_ptr<IVSSItem> FindProjectItem(const std::shared_ptr<IVSSDatabase> &database, const QString &path)
{
    // A null database yields no project instead of failing.
    if (!database)
        return {};
    try {
        auto item = database->LookUpItem(path, false);
        // An item that exists but is not a project (a file) also gives no result.
        if (item && item->ItemKind() == VSSITEM_PROJECT)
            return item;
    } catch (const EVSSAutomationError &) {
        // No project there; the caller decides what that means.
    }
    return {};
}

std::shared_ptr<IVSSItem> CreateProjectPath(const std::shared_ptr<IVSSDatabase> &database, const QString &path)
{
    // This is also where the recursion ends for a path with no delimiter: ParentPath("NoRoot") is
    // "", and the recursive call throws this message.
    if (path.isEmpty())
        throw EQGTException(QStringLiteral("Can not create a project named ''"));
    if (auto found = FindProjectItem(database, path))
        return found;
    const QString parentPath = ParentPath(path);
    // The root's parent is the root itself; a missing root cannot be created.
    std::shared_ptr<IVSSItem> parent = parentPath == path ? nullptr : CreateProjectPath(database, parentPath);
    if (!parent)
        throw EQGTException(QStringLiteral("Cannot Create SubProject ") + parentPath);
    return parent->CreateSubproject(LastPathName(path), QString());
}

QString ShortenPathForWidth(const QString &path, const QFontMetrics &metrics, int width)
{
    const bool rooted = path.startsWith(u'/');
    // Empty names are skipped. A path starting with "$" is not rooted, so "$" is the first name to
    // be dropped.
    QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    QString text = path;
    // A text that already fits is returned as given. Because the loop stops at one name, the last
    // name is never dropped, and the result can still be wider than `width`, as for ".../Main.pas"
    // at width 1.
    while (metrics.horizontalAdvance(text) > width && names.size() > 1) {
        names.removeFirst();
        // A rooted text keeps its slash in front of the dots.
        text = (rooted ? QStringLiteral("/.../") : QStringLiteral(".../")) + names.join(u'/');
    }
    return text;
}

bool ForceFolderPrompt(const QString &folder, bool &yesToAll, bool &answered)
{
    QString dir = folder;
    // Only one trailing separator is removed before the checks.
    if (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    // A name shorter than 3 characters, such as "/x", counts as present without being checked; an
    // existing folder needs no question.
    if (dir.size() < 3 || QFileInfo(dir).isDir())
        return true;
    const QString parent = qgt::win::extractFileDir(dir);
    // A folder whose parent cannot be made cannot be made either.
    if (!parent.isEmpty() && parent != dir && !ForceFolderPrompt(parent, yesToAll, answered))
        return false;
    // After an earlier "to all" answer no question is shown, and the last line acts on yesToAll
    // alone.
    if (!answered) {
        using namespace qgt::vcl;
        const int answer =
            messageDlg(QStringLiteral("Folder ") + dir + QStringLiteral(" not found, create?"),
                       QGTGlobals().ProductName, mtConfirmation, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);
        switch (answer) {
        case mrYes:
            // Yes creates only this folder and leaves `answered` false, so the next missing folder
            // is asked about again.
            return QDir().mkdir(dir);
        case mrNoToAll:
            answered = true;
            yesToAll = false;
            return false;
        case mrYesToAll:
            answered = true;
            yesToAll = true;
            break;
        default: // No, Cancel, closed
            return false;
        }
    }
    // Reached after Yes to All, or with an earlier "to all" answer: QDir::mkdir makes one level,
    // and the recursion above has already made the parent.
    return yesToAll && QDir().mkdir(dir);
}
