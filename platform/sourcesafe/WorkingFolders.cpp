/*
 * Finds and stores each user's working folders per project and derives a file's working path.
 * workingFolder walks from the project towards the root and stops at the first project that has a
 * row for the user. It appends the names of the projects passed on the way. setWorkingFolder
 * stores or clears one project's row. workingFilePath resolves folders through workingFolder and
 * adds the file's current name.
 */
#include "WorkingFolders.h"

#include "Errors.h"
#include "SqliteDb.h"

#include <QDir>
#include <QStringList>

namespace qgt::ss {

QString workingFolder(Connection &c, const QString &user, std::int64_t project)
{
    // From the project up to the root (a damaged tree is refused on the way):
    // the nearest project with a working folder, and the names below it.
    const std::vector<std::int64_t> chain = projectChain(c, project);
    QStringList below;
    // Example: folder /work set only on $/A, asked for $/A/B/C. At C, below = [C]; at B, below =
    // [B, C]; at A the result is /work/B/C.
    for (auto id = chain.rbegin(); id != chain.rend(); ++id) {
        auto q = c.query("SELECT path FROM working_folders WHERE user = ? AND project = ?");
        q->bind(1, user).bind(2, *id);
        if (q->step()) {
            QString folder = q->text(0);
            for (const QString &name : below)
                folder = QDir(folder).filePath(name);
            return QDir::cleanPath(folder);
        }
        auto n = c.query("SELECT name FROM entries WHERE item = ?");
        n->bind(1, *id);
        // A chain member without an entry row, such as the root, adds no name.
        if (n->step()) {
            const QString name = n->text(0);
            if (!isValidName(name))
                fail(ESS_BAD_DATABASE, QStringLiteral("A project is stored with the invalid name \"%1\"; the database "
                                                      "is damaged, run `ssadmin check`")
                                           .arg(printableName(name)));
            // Prepending keeps the names in root-to-project order, because the walk goes upwards.
            below.prepend(name);
        }
    }
    // No project on the chain has a folder for this user.
    return {};
}

void setWorkingFolder(Connection &c, const QString &user, std::int64_t project, const QString &folder)
{
    // A blank or whitespace-only folder removes the setting, so the project inherits again.
    if (folder.trimmed().isEmpty()) {
        auto q = c.query("DELETE FROM working_folders WHERE user = ? AND project = ?");
        q->bind(1, user).bind(2, project).run();
        return;
    }
    auto q = c.query("INSERT OR REPLACE INTO working_folders(user, project, path) VALUES (?, ?, ?)");
    // A relative folder is made absolute against the process's current directory before it is
    // stored.
    q->bind(1, user).bind(2, project).bind(3, QDir::cleanPath(QDir(folder).absolutePath())).run();
}

QString workingFilePath(Connection &c, const QString &user, const ItemRef &ref)
{
    // The root and items of kind 0 get the folder for their own id; any other item uses its
    // project's folder plus its current name.
    if (ref.isRoot() || itemKind(c, ref.item) == 0)
        return workingFolder(c, user, ref.item);
    const QString folder = workingFolder(c, user, ref.project);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(currentEntry(c, ref).name);
}

} // namespace qgt::ss
