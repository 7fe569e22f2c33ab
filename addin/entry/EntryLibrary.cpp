#include "EntryLibrary.h"

#include "registry/Registry.h"
#include "win/BuildVersion.h"
#include "win/VersionResource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <dlfcn.h>

#ifndef QGT_ENTRY_IDE_KEY
#error "QGT_ENTRY_IDE_KEY names the IDE this entry library serves"
#endif

extern "C" __attribute__((visibility("default"))) TIVCSClient *QGTENTRY(TIToolServices *services);

// Its version string, as the add-in library has one: an update replaces
// both, and a build tells them apart by it.
QGT_FILE_VERSION_RESOURCE(QGT_BUILD_VERSION);

namespace qgt::entry {

namespace {

void *g_addIn = nullptr;
TQGTEntryFunction g_entry = nullptr;

QString settingsKey(const QString &ideKey) { return u"Software\\Tessaline\\Quillgate\\"_qs + ideKey; }

// How long the IDE waits for the update checker to finish or undo an
// interrupted update (it may ask the user first).
constexpr int RepairWaitMs = 5 * 60 * 1000;
const QString JournalName = QStringLiteral("QGTUpd.journal");

// An update the update checker did not finish (power, a killed process)
// leaves its journal in the install folder: the checker finishes or undoes
// it before the add-in is loaded, so the IDE never loads a mixture of two
// builds. False, with `error` set, when the installation is still mixed.
bool repairInterruptedUpdate(const QString &ideKey, const QString &installFolder, QString *error)
{
    if (installFolder.isEmpty() || !QFileInfo::exists(QDir(installFolder).filePath(JournalName)))
        return true;
    const QString updater = QDir(installFolder).filePath(QStringLiteral("QGTUpd"));
    QProcess repair;
    repair.setProcessChannelMode(QProcess::ForwardedChannels);
    repair.setStandardInputFile(QProcess::nullDevice());
    repair.start(updater, {QStringLiteral("--repair"), ideKey});
    if (!repair.waitForStarted(RepairWaitMs)) {
        *error = QStringLiteral("an update was interrupted and %1 cannot be started to repair it: %2")
                     .arg(updater, repair.errorString());
        return false;
    }
    if (!repair.waitForFinished(RepairWaitMs)) {
        repair.kill();
        repair.waitForFinished();
    }
    if (repair.exitStatus() != QProcess::NormalExit || repair.exitCode() != 0
        || QFileInfo::exists(QDir(installFolder).filePath(JournalName))) {
        *error = QStringLiteral("an interrupted update of the installation in %1 could not be repaired; run %2 "
                                "--repair %3 or install Quillgate again")
                     .arg(installFolder, updater, ideKey);
        return false;
    }
    return true;
}

// Unloading this library unloads the add-in, while the IDE is still there.
struct Unloader {
    ~Unloader() { unloadAddIn(); }
} g_unloader;

} // namespace

TQGTEntryFunction resolveAddIn(const QString &ideKey, QString *error)
{
    if (g_entry)
        return g_entry;
    const QString key = settingsKey(ideKey);
    QString dllName;
    QString installFolder;
    try {
        reg::Registry registry(reg::Hive::CurrentUser);
        if (!registry.openKeyReadOnly(key)) {
            *error = QStringLiteral("the key HKEY_CURRENT_USER\\%1 does not exist; is the add-in installed?").arg(key);
            return nullptr;
        }
        if (!registry.valueExists(QStringLiteral("DllName"))) {
            *error = QStringLiteral("the value DllName under HKEY_CURRENT_USER\\%1 is missing").arg(key);
            return nullptr;
        }
        dllName = registry.readString(QStringLiteral("DllName"));
        if (registry.valueExists(QStringLiteral("Path")))
            installFolder = registry.readString(QStringLiteral("Path"));
    } catch (const std::exception &e) {
        *error = QStringLiteral("cannot read HKEY_CURRENT_USER\\%1: %2").arg(key, QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
    if (!repairInterruptedUpdate(ideKey, installFolder, error))
        return nullptr;
    if (dllName.trimmed().isEmpty()) {
        *error = QStringLiteral("the value DllName under HKEY_CURRENT_USER\\%1 is empty").arg(key);
        return nullptr;
    }
    if (!QFileInfo::exists(dllName)) {
        *error = QStringLiteral("the add-in library %1 (DllName) does not exist").arg(dllName);
        return nullptr;
    }
    void *handle = dlopen(QFile::encodeName(dllName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QStringLiteral("cannot load %1: %2").arg(dllName, QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    auto entry = reinterpret_cast<TQGTEntryFunction>(dlsym(handle, kVcsEntryName));
    // DllName naming this very library would call itself for ever.
    if (!entry || entry == &QGTENTRY) {
        *error = entry ? QStringLiteral("DllName names the entry library itself (%1)").arg(dllName)
                       : QStringLiteral("%1 does not export %2").arg(dllName, QLatin1String(kVcsEntryName));
        dlclose(handle);
        return nullptr;
    }
    g_addIn = handle;
    g_entry = entry;
    return entry;
}

void unloadAddIn()
{
    g_entry = nullptr;
    if (g_addIn) {
        dlclose(g_addIn);
        g_addIn = nullptr;
    }
}

} // namespace qgt::entry

extern "C" __attribute__((visibility("default"))) TIVCSClient *QGTENTRY(TIToolServices *services)
{
    QString error;
    TQGTEntryFunction entry = qgt::entry::resolveAddIn(QStringLiteral(QGT_ENTRY_IDE_KEY), &error);
    if (!entry) {
        qWarning().noquote() << "Quillgate entry library:" << error;
        return nullptr;
    }
    return entry(services);
}
