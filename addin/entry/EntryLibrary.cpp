#include "EntryLibrary.h"

#include "registry/Registry.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

#ifndef QGT_ENTRY_IDE_KEY
#error "QGT_ENTRY_IDE_KEY names the IDE this entry library serves"
#endif

extern "C" __attribute__((visibility("default"))) TIVCSClient *QGTENTRY(TIToolServices *services);

namespace qgt::entry {

namespace {

void *g_addIn = nullptr;
TQGTEntryFunction g_entry = nullptr;

QString settingsKey(const QString &ideKey) { return u"Software\\Tessaline\\Quillgate\\"_qs + ideKey; }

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
    } catch (const std::exception &e) {
        *error = QStringLiteral("cannot read HKEY_CURRENT_USER\\%1: %2").arg(key, QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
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
