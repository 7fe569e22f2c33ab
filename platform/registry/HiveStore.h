// The process-wide cache of hive trees, keyed by the absolute path of the
// hive file (the registry folder is computed at each open, so switching
// QGT_REGISTRY_DIR switches hives).
//
// Reads: with `refresh`, the file is stat'ed and re-read only when its stamp
// changed; without, the cached tree is used (loaded on first use). Writes:
// under the hive's lock file ("<hive file>.lock") the file is read again, the
// change applied to the fresh tree, and the file replaced atomically, so
// writers in different processes never lose each other's changes.
//
// A hive file that does not parse is kept exactly as it is: reads and writes
// of that hive throw RegistryError "<file>, line N: <what>" until the file is
// repaired or removed. Thread-safe: one mutex guards the whole cache.
#pragma once

#include "HiveFile.h"
#include "HiveKey.h"

#include <functional>

namespace qgt::reg::detail {

// The absolute path of a hive's file in the current registry folder.
QString hiveFilePath(Hive hive);

class HiveStore {
public:
    static HiveStore &instance();

    // Runs `reader` on the hive's tree while the cache is locked. The tree
    // reference must not escape the call.
    void read(const QString &filePath, Hive hive, bool refresh, const std::function<void(const HiveKey &)> &reader);

    // Applies `change` to the current tree under the inter-process lock and
    // writes the file when `change` returns true. If `change` throws, nothing
    // is written and the cached tree is dropped, so the next access re-reads
    // the file.
    void write(const QString &filePath, Hive hive, const std::function<bool(HiveKey &)> &change);

    // Builds a tree from hive-file text (the sections must all lie in `hive`
    // and delete nothing). Throws RegistryError naming file and line.
    static std::unique_ptr<HiveKey> parseHive(const QByteArray &bytes, const QString &filePath, Hive hive);
    // `sizeHint`: the expected size in bytes (say the previous file's), to
    // spare reallocations.
    static QByteArray serialiseHive(const HiveKey &root, Hive hive, qsizetype sizeHint = 0);

private:
    struct Entry;
    HiveStore();
    ~HiveStore();
    Entry &entryFor(const QString &filePath);
    void refreshFromStat(Entry &entry, const QString &filePath, Hive hive);
    void adopt(Entry &entry, const QString &filePath, Hive hive, QByteArray bytes, const FileStamp &stamp);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qgt::reg::detail
