/*
 * Carries out the uninstall. RunUninstall checks the kind code text and the library name, builds a
 * TRemove from the kind's IDE key (reading the install directory from the registry) and asks for
 * confirmation. removeInstallation then deletes the IDE value, the uninstall entry and the library
 * files. The registry helpers swallow registry errors, so a key or value already gone is skipped
 * and later steps still run. Any other exception from the removal is held until the hourglass is
 * gone and the completion message has been shown, and only then reported.
 */
#include "uRemove.h"

#include "uProductKind.h"

#include "registry/Registry.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/Hourglass.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"

#include <QFile>
#include <QStringList>

namespace qgt::setup {

namespace {

using reg::Hive;
using reg::Registry;

constexpr const char *UninstallCaption = "Uninstall";

// The registry operations of the uninstaller report nothing: what is gone
// already is simply skipped.
QString readValue(Hive root, const QString &key, const QString &name)
{
    // A registry error, a missing key and a missing value all give the empty string. For the
    // install directory, that empty result makes removeInstallation skip every file deletion.
    try {
        Registry registry(root);
        if (registry.openKeyReadOnly(key) && registry.valueExists(name))
            return registry.readString(name);
    } catch (const reg::RegistryError &) {
    }
    return {};
}

void deleteValue(Hive root, const QString &key, const QString &name)
{
    try {
        Registry registry(root);
        // A key that cannot be opened is taken as already gone, so nothing is deleted.
        if (registry.openKeyReadOnly(key))
            registry.deleteValue(name);
    } catch (const reg::RegistryError &) {
    }
}

void deleteKey(Hive root, const QString &key)
{
    try {
        Registry(root).deleteKey(key);
    } catch (const reg::RegistryError &) {
    }
}

// StrToInt: a decimal integer, or the conversion error.
int kindCodeFrom(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are accepted, so " 13 " gives 13. "D3" or an empty text fails and throws,
    // which RunUninstall reports before anything is asked.
    const int code = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw vcl::Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return code;
}

void removeInstallation(const TRemove &remove, int kindCode, const QString &libraryName)
{
    deleteValue(Hive::CurrentUser, remove.IdeVcsKey, u"VcsManager"_qs);
    const QString uninstallKey =
        u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate"_qs + QString::number(kindCode);
    deleteValue(Hive::LocalMachine, uninstallKey, u"DisplayName"_qs);
    deleteValue(Hive::LocalMachine, uninstallKey, u"UninstallString"_qs);
    deleteKey(Hive::LocalMachine, uninstallKey);
    // A blank directory would turn each InstallDirectory + '/' + name into a path at the
    // file-system root, so deletion stops here after the warning. The registry steps above have
    // already run by then.
    if (remove.InstallDirectory.trimmed().isEmpty()) {
        vcl::messageBox(QStringLiteral("The install directory of Quillgate is not recorded, so no files were "
                                       "removed. Delete %1, its entry library and its map file by hand.")
                            .arg(libraryName),
                        QLatin1String(UninstallCaption), vcl::MB_OK | vcl::MB_ICONEXCLAMATION);
        return;
    }
    // QFile::remove's result is ignored, so a missing file costs nothing and a second run behaves
    // like the first.
    for (const QString &name : TRemove::FilesOf(libraryName))
        QFile::remove(remove.InstallDirectory + u'/' + name); // what is gone or in use stays unreported
}

} // namespace

TRemove::TRemove(const QString &ideKey)
    : InstallDirectory(readValue(Hive::CurrentUser, u"\\Software\\Tessaline\\Quillgate\\"_qs + ideKey, u"Path"_qs)),
      SettingsKey(u"\\Software\\Tessaline\\Quillgate\\"_qs + ideKey),
      IdeVcsKey(u"Software\\Borland\\"_qs + ideKey + u"\\Version Control"_qs)
{
}

QStringList TRemove::FilesOf(const QString &libraryName)
{
    const int dot = libraryName.lastIndexOf(u'.');
    const QString base = dot < 0 ? libraryName : libraryName.left(dot);
    // The installer upper-cases the kind letter of the entry library; file
    // names are case-sensitive here, so the uninstaller must too.
    const QString entry = win::libraryFileName(u"QGT"_qs + libraryName.mid(3, 1).toUpper() + libraryName.mid(4, 1));
    // For "VssD3.so" the base list is VssD3.so, QGTD3.so and VssD3.map. The loop below then
    // appends VssD3old.so, QGTD3old.so and VssD3old.map.
    const QStringList files{libraryName, entry, base + u".map"_qs};
    QStringList withBackups = files;
    for (const QString &file : files)
        withBackups << BackupNameOf(file);
    return withBackups;
}

QString TRemove::BackupNameOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name with no dot, or only a leading one, gets "old" appended: "QGTUpd" -> "QGTUpdold".
    // Otherwise "old" goes before the last dot: "x.tar.gz" -> "x.tarold.gz".
    if (dot <= 0)
        return name + u"old"_qs;
    return name.left(dot) + u"old"_qs + name.mid(dot);
}

bool IsPlainLibraryName(const QString &libraryName)
{
    // Any "..", even inside a name such as "a..b.so", is refused, as is an empty name. An absolute
    // path fails on its leading separator.
    return !libraryName.isEmpty() && !libraryName.contains(u'/') && !libraryName.contains(u'\\')
           && !libraryName.contains(u".."_qs);
}

int RunUninstall(const QString &kindCodeText, const QString &libraryName)
{
    int kindCode = 0;
    try {
        // Both checks run before the question, so a bad command line changes nothing. The catch
        // shows the error through showException and returns exit code 1.
        kindCode = kindCodeFrom(kindCodeText);
        if (!IsPlainLibraryName(libraryName))
            throw vcl::Exception(QStringLiteral("'%1' is not the file name of an add-in library; nothing was "
                                                "removed.")
                                     .arg(libraryName));
    } catch (...) {
        vcl::Application::instance().showException(std::current_exception());
        return 1;
    }
    // A valid number outside the table, say 15, gives an empty IDE key, so every key TRemove
    // builds has an empty IDE part.
    const TRemove remove(IdeKeyOf(kindCode));
    const int answer = vcl::messageBox(u"Are you sure you want to remove Quillgate?"_qs,
                                       QLatin1String(UninstallCaption), vcl::MB_YESNO | vcl::MB_ICONQUESTION);
    if (answer != vcl::mrYes) {
        vcl::messageBox(u"UnInstall Canceled"_qs, QLatin1String(UninstallCaption),
                        vcl::MB_OK | vcl::MB_ICONINFORMATION);
        return 1;
    }
    // The removal's exception is held rather than shown at once. This lets the hourglass scope end
    // first and the completion message appear before the error report.
    std::exception_ptr error;
    {
        vcl::HourglassGuard hourglass;
        try {
            removeInstallation(remove, kindCode, libraryName);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Shown on success and on failure alike; a failure then also returns 1.
    vcl::messageBox(u"Uninstall Completed"_qs, QLatin1String(UninstallCaption), vcl::MB_OK | vcl::MB_ICONINFORMATION);
    if (error) {
        vcl::Application::instance().showException(error);
        return 1;
    }
    return 0;
}

} // namespace qgt::setup
