/*
 * Keeps one parsed tree per hive file in a process-wide map keyed by path, with a single mutex
 * around every access. read loads an entry on first use and, when asked to refresh, re-stats the
 * file and reparses only if its stamp moved. write always rereads the file under a lock file,
 * applies the caller's change to that fresh tree and replaces the file atomically. adopt is the
 * one place that turns file bytes into an Entry. A parse error is stored in the Entry and thrown
 * by every read and write until the file's bytes change.
 */
#include "HiveStore.h"

#include "RegText.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <mutex>

namespace qgt::reg::detail {

struct HiveStore::Entry {
    bool loaded = false;           // root/error reflect `bytes`
    FileStamp stamp;               // of the file `bytes` came from (or was written to)
    QByteArray bytes;              // the file's content as last read or written
    std::unique_ptr<HiveKey> root; // parsed tree; empty while `error` is set
    QString error;                 // non-empty: the file does not parse
};

struct HiveStore::Private {
    std::mutex mutex;
    // std::map never moves its elements on insert, so the Entry references handed out by entryFor
    // stay valid while other paths are added.
    std::map<QString, Entry> entries; // by absolute file path
};

QString hiveFilePath(Hive hive)
{
    // CurrentUser maps to user.reg and every other hive to machine.reg.
    const QString name = hive == Hive::CurrentUser ? QStringLiteral("user.reg") : QStringLiteral("machine.reg");
    // Cleaning the path makes spellings of the same file produce one cache key.
    return QDir::cleanPath(QDir(registryDirectory()).absoluteFilePath(name));
}

HiveStore &HiveStore::instance()
{
    // Never destroyed: objects torn down at exit or library unload (the
    // add-in's singletons, the IDE host) may still save settings.
    static HiveStore *const store = new HiveStore;
    return *store;
}

HiveStore::HiveStore() : d(std::make_unique<Private>()) {}
HiveStore::~HiveStore() = default;

HiveStore::Entry &HiveStore::entryFor(const QString &filePath) { return d->entries[filePath]; }

std::unique_ptr<HiveKey> HiveStore::parseHive(const QByteArray &bytes, const QString &filePath, Hive hive)
{
    auto root = std::make_unique<HiveKey>();
    // Each section's first path segment must name `hive`; anything else, including deletions,
    // rejects the whole file with its line.
    for (RegSection &section : parseRegText(bytes, filePath)) {
        if (section.remove)
            throw RegistryError(parseError(filePath, section.line, QStringLiteral("a hive file cannot delete keys")));
        QStringList segments = section.path.split(u'\\');
        bool inHive = false;
        try {
            // hiveFromName throws on unknown root names; swallowing that sends them into the same
            // "not in hive" error that carries file and line.
            inHive = hiveFromName(segments.constFirst()) == hive;
        } catch (const RegistryError &) {
        }
        if (!inHive)
            throw RegistryError(
                parseError(filePath, section.line,
                           QStringLiteral("the key \"%1\" is not in %2").arg(section.path, hiveName(hive))));
        // The rest is relative to the tree root, e.g. "HKEY_CURRENT_USER\Software\X" becomes
        // ["Software", "X"].
        segments.removeFirst();
        try {
            checkKeyPath(segments);
        } catch (const RegistryError &error) {
            throw RegistryError(parseError(filePath, section.line, error.message()));
        }
        // ensurePath creates missing parents, so two sections naming the same key add to one node.
        HiveKey &key = root->ensurePath(segments);
        for (RegEntry &entry : section.entries) {
            if (entry.remove)
                throw RegistryError(
                    parseError(filePath, entry.line, QStringLiteral("a hive file cannot delete values")));
            try {
                checkValueName(entry.value.name);
            } catch (const RegistryError &error) {
                throw RegistryError(parseError(filePath, entry.line, error.message()));
            }
            key.setValue(std::move(entry.value));
        }
    }
    return root;
}

QByteArray HiveStore::serialiseHive(const HiveKey &root, Hive hive, qsizetype sizeHint)
{
    QString text;
    // Headroom of an eighth plus 256 characters, e.g. a hint of 800 reserves 1156.
    text.reserve(sizeHint + sizeHint / 8 + 256);
    appendRegText(text, root, hiveName(hive));
    return regTextHeader() + text.toUtf8();
}

void HiveStore::adopt(Entry &entry, const QString &filePath, Hive hive, QByteArray bytes, const FileStamp &stamp)
{
    // The stamp is taken even when the content is unchanged, so the next stat comparison matches.
    entry.stamp = stamp;
    if (entry.loaded && bytes == entry.bytes)
        return; // rewritten with the same content: the tree still holds
    // Cleared while rebuilding: if parseHive throws anything but RegistryError, the entry stays
    // unloaded and the next access reads again.
    entry.loaded = false;
    entry.bytes = std::move(bytes);
    entry.error.clear();
    try {
        entry.root = parseHive(entry.bytes, filePath, hive);
    } catch (const RegistryError &error) {
        // An empty tree keeps `root` non-null while `error` marks the hive unusable.
        entry.root = std::make_unique<HiveKey>();
        entry.error = error.message();
    }
    entry.loaded = true;
}

void HiveStore::refreshFromStat(Entry &entry, const QString &filePath, Hive hive)
{
    // A matching stamp spares reading and comparing the whole file.
    if (entry.loaded && statFile(filePath) == entry.stamp)
        return;
    QByteArray bytes;
    FileStamp stamp;
    readWholeFile(filePath, bytes, stamp);
    adopt(entry, filePath, hive, std::move(bytes), stamp);
}

void HiveStore::read(const QString &filePath, Hive hive, bool refresh,
                     const std::function<void(const HiveKey &)> &reader)
{
    std::lock_guard guard(d->mutex);
    Entry &entry = entryFor(filePath);
    // Without refresh a loaded tree is used as is, even if another process has since changed the
    // file.
    if (refresh || !entry.loaded)
        refreshFromStat(entry, filePath, hive);
    if (!entry.error.isEmpty())
        throw RegistryError(entry.error);
    // `reader` runs with the mutex held; std::mutex is not recursive, so calling read or write
    // from inside it deadlocks.
    reader(*entry.root);
}

void HiveStore::write(const QString &filePath, Hive hive, const std::function<bool(HiveKey &)> &change)
{
    std::lock_guard guard(d->mutex);
    const QString folder = QFileInfo(filePath).absolutePath();
    // The folder must exist before the lock file, which lives beside the hive file.
    if (!QDir().mkpath(folder))
        throw RegistryError(
            QStringLiteral("Cannot create the registry folder %1").arg(QDir::toNativeSeparators(folder)));
    FileLock lock(filePath + QStringLiteral(".lock"));
    Entry &entry = entryFor(filePath);
    // Always read the content under the lock: only the bytes tell for sure
    // that no other process wrote since we last looked.
    QByteArray bytes;
    FileStamp stamp;
    readWholeFile(filePath, bytes, stamp);
    adopt(entry, filePath, hive, std::move(bytes), stamp);
    if (!entry.error.isEmpty())
        throw RegistryError(entry.error);
    try {
        // false leaves the file untouched; the entry already matches what is on disk.
        if (!change(*entry.root))
            return;
        QByteArray text = serialiseHive(*entry.root, hive, entry.bytes.size());
        // The stamp read under the lock goes along with the new bytes, and the returned stamp
        // becomes the entry's.
        entry.stamp = writeFileAtomically(filePath, text, stamp);
        entry.bytes = std::move(text);
    } catch (...) {
        // A default Entry is unloaded, so the next read or write rereads the file instead of
        // trusting a half-changed tree.
        entry = Entry();
        throw;
    }
}

} // namespace qgt::reg::detail
