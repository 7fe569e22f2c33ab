/*
 * Reads one IDE's settings from the current user's registry and checks that its folder and library
 * can be believed before any update is offered. Read fills the fields in order and returns at the
 * first problem, so later fields stay empty when an earlier step fails. The version is read only
 * from a library that passed the checks. WriteSequence is the one writer here.
 */
#include "uInstallation.h"

#include "registry/Registry.h"
#include "win/VersionString.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString SequenceValue = QStringLiteral("UpdateSequence");

QString displayOf(const QString &value) { return value.isEmpty() ? QStringLiteral("(empty)") : value; }

// Empty when `path` and `dllName` describe a folder files can be replaced in.
QString checkPlaces(const QString &path, const QString &dllName)
{
    const QFileInfo folder(path);
    // A relative path is refused even when it names a folder that exists under the current folder.
    if (path.isEmpty() || !folder.isAbsolute() || !folder.isDir())
        return QStringLiteral("its install folder (\"Path\": %1) is not an existing folder given with its whole path")
            .arg(displayOf(path));
    const QFileInfo library(dllName);
    // Both sides are canonical, so links and ".." are resolved before the library's folder is
    // compared with Path; a library in a subfolder of Path fails.
    if (dllName.isEmpty() || !library.isAbsolute() || !library.isFile()
        || QFileInfo(library.absolutePath()).canonicalFilePath() != folder.canonicalFilePath())
        return QStringLiteral("its add-in library (\"DllName\": %1) is not a file in its install folder %2")
            .arg(displayOf(dllName), path);
    return {};
}

} // namespace

QString TInstallation::SettingsKey(const QString &ideKey)
{
    return QStringLiteral("Software\\Tessaline\\Quillgate\\") + ideKey;
}

TInstallation TInstallation::Read(const QString &ideKey)
{
    TInstallation installation;
    installation.IdeKey = ideKey;
    const QString key = SettingsKey(ideKey);
    try {
        qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
        // An empty IDE key is refused here, because its settings key would be the parent key that
        // every IDE's key lies under.
        if (ideKey.isEmpty() || !registry.openKeyReadOnly(key)) {
            installation.Problem =
                QStringLiteral("Quillgate is not installed for %1 (HKEY_CURRENT_USER\\%2 is missing)").arg(ideKey, key);
            return installation;
        }
        // Missing values stay empty (and Sequence unset); checkPlaces then reports the empty Path
        // or DllName.
        if (registry.valueExists(QStringLiteral("Path")))
            installation.Path = registry.readString(QStringLiteral("Path"));
        if (registry.valueExists(QStringLiteral("DllName")))
            installation.DllName = registry.readString(QStringLiteral("DllName"));
        if (registry.valueExists(SequenceValue))
            installation.Sequence = registry.readInteger(SequenceValue);
    } catch (const qgt::reg::RegistryError &e) {
        installation.Problem =
            QStringLiteral("the settings of Quillgate for %1 cannot be read: %2").arg(ideKey, e.message());
        return installation;
    }
    if (const QString problem = checkPlaces(installation.Path, installation.DllName); !problem.isEmpty()) {
        installation.Problem =
            QStringLiteral("The installation of Quillgate for %1 cannot be updated: ").arg(ideKey) + problem;
        return installation;
    }
    installation.Version = qgt::win::fileVersionString(installation.DllName);
    return installation;
}

void TInstallation::WriteSequence(const QString &ideKey, qint32 sequence)
{
    qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
    registry.openKey(SettingsKey(ideKey), true);
    registry.writeInteger(SequenceValue, sequence);
}
