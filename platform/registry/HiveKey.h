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
    QString name;                     // as first spelled; empty = the key's unnamed value
    ValueType type = ValueType::None; // String, Integer or Binary once stored
    QString text;                     // String data
    qint32 number = 0;                // Integer data
    QByteArray bytes;                 // Binary data

    bool sameData(const HiveValue &other) const;
};

// Limits of what a hive holds, as Windows' registry has them: a key name of
// at most 255 characters, keys at most 512 levels deep, value names of at
// most 16383 characters. A hive line is at most MaxLineLength characters
// (room for a binary value of about a megabyte on one line), so a damaged
// file is refused with its line instead of filling the memory.
constexpr int MaxKeyNameLength = 255;
constexpr int MaxKeyDepth = 512;
constexpr int MaxValueNameLength = 16383;
constexpr qsizetype MaxLineLength = 4 * 1024 * 1024;

// The form of a name used for lookups.
inline QString foldName(const QString &name) { return name.toCaseFolded(); }

// "A\B\\C\" -> {"A", "B", "C"}: empty names between separators are ignored.
QStringList splitKeyPath(const QString &path);
// Throws RegistryError for a name no key may have (empty, longer than
// MaxKeyNameLength, or holding a control character, which the hive file
// could not hold on its "[...]" line).
void checkKeyName(const QString &name);
// Every name of a key path, and its depth (at most MaxKeyDepth levels).
void checkKeyPath(const QStringList &segments);
// Throws RegistryError for a value name longer than MaxValueNameLength.
void checkValueName(const QString &name);

class HiveKey {
public:
    explicit HiveKey(QString name = QString());
    ~HiveKey(); // frees the sub-tree without recursion
    HiveKey(const HiveKey &) = delete;
    HiveKey &operator=(const HiveKey &) = delete;

    const QString &name() const { return m_name; }

    // Sub-keys.
    HiveKey *child(const QString &name) const;
    HiveKey *findPath(const QStringList &segments);
    const HiveKey *findPath(const QStringList &segments) const;
    HiveKey &ensureChild(const QString &name);        // creates when missing
    HiveKey &ensurePath(const QStringList &segments); // creates missing keys
    bool removeChild(const QString &name);            // with its whole sub-tree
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
    QString m_name;                                   // as first spelled
    std::vector<HiveValue> m_values;                  // creation order
    QHash<QString, size_t> m_valueIndex;              // folded name -> index in m_values
    std::vector<std::unique_ptr<HiveKey>> m_children; // creation order
    QHash<QString, size_t> m_childIndex;              // folded name -> index in m_children
};

} // namespace qgt::reg::detail
