// Path functions of the add-in. SourceSafe paths are "$" followed by project
// and file names, each after a "/" ("$/Proj/Sub/Unit1.pas"); inside items
// they are kept without the "$" ("/Proj/Sub/Unit1.pas"). The string
// functions treat both "/" and "$" as delimiters and never touch SourceSafe;
// FindProjectItem and CreateProjectPath ask the database; ForceFolderPrompt
// works on local folders and asks the user through the UI seam.
#pragma once

#include "SSAuto.h"

#include <QString>
#include <memory>

class QFontMetrics;

// Appends "/" to a non-empty path that does not end in one.
QString IncludeTrailingSlash(const QString &path);
// Every "\" becomes "/", then one leading "$" is removed.
QString LocalToItemPath(const QString &path);
// Folds each "name/.." step into nothing ("$/a/b/../c" -> "$/a/c"). A step
// that would climb above the first name stays, so a caller can tell.
QString ResolveParentSteps(const QString &path);
// The path up to its last delimiter; the delimiter stays when it is a "/"
// right after "$" or "/" ("$/a" -> "$/", "$/a/b" -> "$/a").
QString ParentPath(const QString &path);
// Everything before the last "/" or "$".
QString PathBeforeLastDelimiter(const QString &path);
// Everything after the last "/" or "$".
QString LastPathName(const QString &path);
// The parent path with a trailing "/" and without anything up to the first
// "$" ("$/a/b.pas" -> "/a/").
QString FolderWithoutRoot(const QString &path);
// The way from the folder of `from` to `to` ("../Other/Unit.pas"); a folder
// given as `from` ends in "/". Names compare without regard to letter case.
QString RelativeItemPath(const QString &from, const QString &to);

// The project at `path`, or none when there is no item there, it is a file,
// or SourceSafe reports an error.
std::shared_ptr<IVSSItem> FindProjectItem(const std::shared_ptr<IVSSDatabase> &database, const QString &path);
// Finds the project at `path`, creating it and every missing project above it.
// Throws EQGTException for an empty path or a parent that cannot be made;
// automation errors of the creation pass on.
std::shared_ptr<IVSSItem> CreateProjectPath(const std::shared_ptr<IVSSDatabase> &database, const QString &path);

// `path` shortened to `width` pixels of `metrics` by replacing its leading
// names with ".../", keeping the last name whole.
QString ShortenPathForWidth(const QString &path, const QFontMetrics &metrics, int width);

// Makes sure a local folder exists, asking "Folder <folder> not found,
// create?" (Yes, No, Cancel, No to All, Yes to All) for each missing folder.
// `yesToAll` and `answered` belong to the caller and carry a "to all" answer
// over one run of an operation. True when the folder exists afterwards.
bool ForceFolderPrompt(const QString &folder, bool &yesToAll, bool &answered);
