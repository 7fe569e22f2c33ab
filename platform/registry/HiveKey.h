// In-memory tree of one hive: keys with sub-keys and typed values.
//
// Names are compared case-insensitively (by their case-folded form) and
// stored with the spelling first used; later writes under another spelling
// keep the first one. Sub-keys and values keep their creation order, which
// is the order in which they are enumerated and written to the file.
// A key owns its sub-keys. Not thread-safe: HiveStore serialises access.
#pragma once

#include "registry/Registry.h"

#include <QHash>
#include <memory>
#include <vector>

namespace qgt::reg::detail {

struct HiveValue {
    QString name;                       // as first spelled; empty = the key's unnamed value
    ValueType type = ValueType::None;   // String, Integer or Binary once stored
    QString text;                       // String data
    qint32 number = 0;                  // Integer data
    QByteArray bytes;                   // Binary data

    bool sameData(const HiveValue &other) const;
};

// The form of a name used for lookups.
inline QString foldName(const QString &name) { return name.toCaseFolded(); }

// "A\B\\C\" -> {"A", "B", "C"}: empty names between separators are ignored.
QStringList splitKeyPath(const QString &path);
// Throws RegistryError for a name no key may have (empty, or holding a
// control character, which the hive file could not hold on its "[...]" line).
void checkKeyName(const QString &name);

class HiveKey {
public:
    explicit HiveKey(QString name = QString()) : m_name(std::move(name)) {}
    HiveKey(const HiveKey &) = delete;
    HiveKey &operator=(const HiveKey &) = delete;

    const QString &name() const { return m_name; }

    // Sub-keys.
    HiveKey *child(const QString &name) const;
    HiveKey *findPath(const QStringList &segments);
    const HiveKey *findPath(const QStringList &segments) const;
    HiveKey &ensureChild(const QString &name);            // creates when missing
    HiveKey &ensurePath(const QStringList &segments);     // creates missing keys
    bool removeChild(const QString &name);                // with its whole sub-tree
    const std::vector<std::unique_ptr<HiveKey>> &children() const { return m_children; }

    // Values.
    const HiveValue *value(const QString &name) const;
    // Stores `value`; an existing value of that name keeps its spelling and
    // position. Returns false when an identical value was already there.
    bool setValue(HiveValue value);
    bool removeValue(const QString &name);
    bool clearValues();
    const std::vector<HiveValue> &values() const { return m_values; }

private:
    QString m_name;                                  // as first spelled
    std::vector<HiveValue> m_values;                 // creation order
    QHash<QString, size_t> m_valueIndex;             // folded name -> index in m_values
    std::vector<std::unique_ptr<HiveKey>> m_children; // creation order
    QHash<QString, size_t> m_childIndex;             // folded name -> index in m_children
};

} // namespace qgt::reg::detail
