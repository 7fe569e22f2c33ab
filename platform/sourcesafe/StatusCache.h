// What status asks of every file (check-out state, the stored version's
// hash, the remembered record of the working file, the path of its project,
// which its own path starts with), kept between calls of one session while
// the database is unchanged.
//
// Before each use the cache compares the write-ahead log's shared header
// with the one seen when it was filled (Connection::walMark): any commit, by
// this or another process or user, changes it and empties the cache, so a
// check-out or check-in elsewhere shows at once. The cache is never used
// inside a transaction of the caller (it may hold uncommitted or rolled-back
// rows). The files themselves are always stat'ed afresh by the caller.
#pragma once

#include "LocalFiles.h"
#include "SqliteDb.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace qgt::ss {

class StatusCache {
public:
    // True when the cache may be read and filled now; empties it first when
    // anything was committed since it was filled. Entries put afterwards
    // must come from reads made after this call.
    bool usable(const Connection &c);

    std::optional<int> checkoutStatus(std::int64_t item) const;
    void putCheckoutStatus(std::int64_t item, int status);

    // The stored hash of the version an item reference stands for (empty
    // when that version has no content); only file items are put.
    const QByteArray *storedHash(std::int64_t project, std::int64_t item, int pinned) const;
    void putStoredHash(std::int64_t project, std::int64_t item, int pinned, const QByteArray &hash);

    // The got_files record of an absolute path: found (with its value), or
    // known to be missing (nullopt inside), or not cached (null pointer).
    const std::optional<GotRecord> *gotRecord(const QString &absolutePath) const;
    void putGotRecord(const QString &absolutePath, const std::optional<GotRecord> &record);

    // "$/A/B" of a project (null when not cached).
    const QString *projectPath(std::int64_t project) const;
    void putProjectPath(std::int64_t project, const QString &path);

private:
    void clear();

    struct ItemKey {
        std::int64_t project, item;
        int pinned;
        bool operator==(const ItemKey &) const = default;
    };
    struct ItemKeyHash {
        size_t operator()(const ItemKey &k) const
        {
            return std::hash<std::int64_t>()(k.item * 1000003 + k.project) ^ std::hash<int>()(k.pinned);
        }
    };

    std::optional<Connection::WalMark> m_mark;
    std::unordered_map<std::int64_t, int> m_checkouts;
    std::unordered_map<ItemKey, QByteArray, ItemKeyHash> m_stored;
    QHash<QString, std::optional<GotRecord>> m_got;
    std::unordered_map<std::int64_t, QString> m_projectPaths;
};

} // namespace qgt::ss
