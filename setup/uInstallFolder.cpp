/*
 * Works out where an installation goes. The program-files folder comes from the local machine's
 * current-version key and always ends in a separator, so the default folder and a relative typed
 * folder are appended to it directly. The other-installation check scans a folder's add-in
 * libraries for one of a different kind in the table.
 */
#include "uInstallFolder.h"

#include "registry/Registry.h"
#include "win/FileNames.h"
#include "win/SystemFolders.h"

#include <QDir>

namespace qgt::setup {

QString ProgramFilesFolder()
{
    QString folder;
    reg::Registry registry(reg::Hive::LocalMachine);
    if (registry.openKeyReadOnly(QLatin1String(win::CurrentVersionKey)))
        folder = registry.readString(QLatin1String(win::ProgramFilesValue));
    folder = folder.trimmed();
    // An unreadable key or missing value leaves the text empty, which becomes "/", so callers
    // never need to add a separator of their own.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString DefaultInstallFolder(const TProductKind &kind)
{
    const QString name = kind.DisplayName.isEmpty() ? u"Quillgate"_qs : u"Quillgate "_qs + kind.DisplayName;
    return ProgramFilesFolder() + name;
}

QString AbsoluteInstallFolder(const QString &typed)
{
    // An empty text is returned unchanged so that the install step, not this one, reports it as a
    // directory that cannot be made.
    if (typed.isEmpty() || QDir::isAbsolutePath(typed))
        return typed;
    if (typed == u"~")
        return QDir::homePath();
    if (typed.startsWith(u"~/"))
        return QDir::homePath() + typed.mid(1);
    // Nothing is normalized: "sub/../Quillgate" stays as "<program files>/sub/../Quillgate".
    return ProgramFilesFolder() + typed;
}

QString OtherInstallationIn(const QString &folder, const TProductKind &kind)
{
    if (folder.isEmpty())
        return {};
    // A folder that does not exist gives an empty list, so the loop finds nothing; names come
    // sorted, so the first other kind in name order is the one reported.
    const QStringList libraries = QDir(folder).entryList({win::libraryPattern(u"Vss*"_qs)}, QDir::Files, QDir::Name);
    for (const QString &library : libraries) {
        const int code = KindCodeOf(library);
        // A library of this same kind is a re-installation, and a code outside the table has no
        // display name, so neither counts.
        if (code != kind.KindCode && !DisplayNameOf(code).isEmpty())
            return DisplayNameOf(code);
    }
    return {};
}

} // namespace qgt::setup
