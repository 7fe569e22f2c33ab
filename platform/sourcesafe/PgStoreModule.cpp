// Loading the server store's module (PgStoreModule.h) on first use.
#include "PgStore.h"
#include "PgStoreModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <link.h>
#include <sqlite3.h>

namespace qgt::ss {

namespace {

struct LoadedModule {
    PgStoreOpen open = nullptr;
    PgStoreCheckAddress checkAddress = nullptr;
    std::string failure; // why it is not usable; empty when it is
};

LoadedModule load()
{
    LoadedModule m;
    const QString folder = pgStoreModuleFolder();
    const QString path = QDir(folder).filePath(QString::fromLatin1(PgStoreModuleName));
    if (!QFileInfo(path).isFile()) {
        m.failure = QStringLiteral("the database server support %1 is not installed beside the programs in %2")
                        .arg(QString::fromLatin1(PgStoreModuleName), QDir::toNativeSeparators(folder))
                        .toStdString();
        return m;
    }
    // Never closed: connections it made live until the program ends.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = ::dlerror();
        m.failure = QStringLiteral("the database server support %1 can not be loaded: %2")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(why ? why : "unknown error"))
                        .toStdString();
        return m;
    }
    m.open = reinterpret_cast<PgStoreOpen>(::dlsym(handle, PgStoreOpenSymbol));
    m.checkAddress = reinterpret_cast<PgStoreCheckAddress>(::dlsym(handle, PgStoreCheckAddressSymbol));
    if (!m.open || !m.checkAddress)
        m.failure = QStringLiteral("the database server support %1 does not belong to this version of the programs")
                        .arg(QDir::toNativeSeparators(path))
                        .toStdString();
    return m;
}

const LoadedModule &module()
{
    static const LoadedModule loaded = load();
    if (!loaded.failure.empty())
        throw SqliteError(SQLITE_CANTOPEN, "The database server can not be used: " + loaded.failure, loaded.failure);
    return loaded;
}

} // namespace

QString pgStoreModuleFolder()
{
    // The object this code is linked into: a program (its link map has no
    // name) or a library such as SSAPI.so, loaded from its folder.
    Dl_info info{};
    link_map *map = nullptr;
    if (::dladdr1(reinterpret_cast<void *>(&pgStoreModuleFolder), &info, reinterpret_cast<void **>(&map),
                  RTLD_DL_LINKMAP)
        && map && map->l_name && map->l_name[0] == '/')
        return QFileInfo(QFile::decodeName(map->l_name)).canonicalPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

void checkServerAddress(const QString &url) { module().checkAddress(url); }

std::unique_ptr<StoreBackend> openPgStore(const QString &url)
{
    return std::unique_ptr<StoreBackend>(module().open(url, storeRequests()));
}

} // namespace qgt::ss
