/*
 * Name checks for keys, key paths and values, and the operations of the HiveKey tree. Each key
 * keeps its sub-keys and values in vectors in creation order, plus hashes from case-folded name to
 * vector index. Every insert records the index and appends; every removal erases and then shifts
 * later indices down by one, so hash and vector stay in step. Strings stored in the tree pass
 * through owned first.
 */
#include "HiveKey.h"

namespace qgt::reg::detail {

namespace {

// A name for a message: control characters shown as "?".
QString printable(QString name)
{
    // Replaces C0 control characters and DEL with '?', so a message can quote a bad name, e.g. a
    // tab between A and B reads "A?B".
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return name;
}

} // namespace

} // namespace qgt::reg::detail

namespace qgt::reg::detail {

// An empty or all-backslash path gives an empty list, which findPath and ensurePath take as the
// key itself.
QStringList splitKeyPath(const QString &path) { return path.split(u'\\', Qt::SkipEmptyParts); }

void checkKeyName(const QString &name)
{
    if (name.isEmpty())
        throw RegistryError(QStringLiteral("A registry key name cannot be empty"));
    // The message quotes only the first 32 characters, so a 300-character name appears as its
    // first 32 plus "...".
    if (name.size() > MaxKeyNameLength)
        throw RegistryError(QStringLiteral("The registry key name \"%1...\" is longer than %2 characters")
                                .arg(printable(name.left(32)))
                                .arg(MaxKeyNameLength));
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw RegistryError(
                QStringLiteral("The registry key name \"%1\" holds a control character").arg(printable(name)));
}

void checkKeyPath(const QStringList &segments)
{
    // Depth is checked before any name, so 513 segments fail on depth alone.
    if (segments.size() > MaxKeyDepth)
        throw RegistryError(QStringLiteral("The registry key path is %1 levels deep; at most %2 are allowed")
                                .arg(segments.size())
                                .arg(MaxKeyDepth));
    for (const QString &segment : segments)
        checkKeyName(segment);
}

void checkValueName(const QString &name)
{
    // Length is the only check, so an empty name, the key's unnamed value, passes.
    if (name.size() > MaxValueNameLength)
        throw RegistryError(QStringLiteral("The registry value name \"%1...\" is longer than %2 characters")
                                .arg(printable(name.left(32)))
                                .arg(MaxValueNameLength));
}

HiveKey::~HiveKey()
{
    // A deep tree freed recursively could overflow the stack: detach the
    // sub-keys level by level and free them from a list instead.
    std::vector<std::unique_ptr<HiveKey>> pending = std::move(m_children);
    // Each pass pops one key, moves its children onto pending and clears them, so the popped key
    // is destroyed at the end of the pass with no children and destruction never nests deeper than
    // one level.
    while (!pending.empty()) {
        std::unique_ptr<HiveKey> key = std::move(pending.back());
        pending.pop_back();
        for (auto &child : key->m_children)
            pending.push_back(std::move(child));
        key->m_children.clear();
    }
}

// Only the field matching the type is compared, never the name: two String values with equal text
// but different number are the same data.
bool HiveValue::sameData(const HiveValue &other) const
{
    if (type != other.type)
        return false;
    switch (type) {
    case ValueType::String:
        return text == other.text;
    case ValueType::Integer:
        return number == other.number;
    case ValueType::Binary:
        return bytes == other.bytes;
    case ValueType::None:
        return true;
    }
    return false;
}

HiveKey *HiveKey::child(const QString &name) const
{
    // Lookups go through the folded form, so "Software" and "SOFTWARE" find the same key.
    const auto it = m_childIndex.constFind(foldName(name));
    return it == m_childIndex.cend() ? nullptr : m_children[*it].get();
}

HiveKey *HiveKey::findPath(const QStringList &segments)
{
    HiveKey *key = this;
    for (const QString &segment : segments) {
        key = key->child(segment);
        if (!key)
            return nullptr;
    }
    return key;
}

const HiveKey *HiveKey::findPath(const QStringList &segments) const
{
    return const_cast<HiveKey *>(this)->findPath(segments);
}

// The tree lives as long as the process, longer than whoever handed a name
// or a text in: a string on static data (a literal of a library that is
// unloaded later, a raw buffer) is copied into memory of the tree's own.
QString owned(QString text)
{
    text.detach();
    return text;
}

QByteArray owned(QByteArray bytes)
{
    bytes.detach();
    return bytes;
}

HiveKey::HiveKey(QString name) : m_name(owned(std::move(name))) {}

HiveKey &HiveKey::ensureChild(const QString &name)
{
    if (HiveKey *existing = child(name))
        return *existing;
    // The index is the vector size before the push, which is the new key's position; the key keeps
    // the caller's spelling.
    m_childIndex.insert(owned(foldName(name)), m_children.size());
    m_children.push_back(std::make_unique<HiveKey>(name));
    return *m_children.back();
}

HiveKey &HiveKey::ensurePath(const QStringList &segments)
{
    HiveKey *key = this;
    for (const QString &segment : segments)
        key = &key->ensureChild(segment);
    return *key;
}

bool HiveKey::removeChild(const QString &name)
{
    const auto it = m_childIndex.constFind(foldName(name));
    if (it == m_childIndex.cend())
        return false;
    const size_t index = *it;
    // Erasing the unique_ptr frees the whole sub-tree. E.g. children A, B, C at 0, 1, 2: removing
    // B leaves A at 0 and moves C from 2 to 1.
    m_children.erase(m_children.begin() + qsizetype(index));
    m_childIndex.erase(it);
    // Later siblings moved down by one.
    for (auto &position : m_childIndex)
        if (position > index)
            --position;
    return true;
}

const HiveValue *HiveKey::value(const QString &name) const
{
    const auto it = m_valueIndex.constFind(foldName(name));
    return it == m_valueIndex.cend() ? nullptr : &m_values[*it];
}

bool HiveKey::setValue(HiveValue value)
{
    value.name = owned(std::move(value.name));
    value.text = owned(std::move(value.text));
    value.bytes = owned(std::move(value.bytes));
    // The folded name is the index key; the value's own name keeps the caller's spelling.
    const QString folded = owned(foldName(value.name));
    const auto it = m_valueIndex.constFind(folded);
    if (it == m_valueIndex.cend()) {
        m_valueIndex.insert(folded, m_values.size());
        m_values.push_back(std::move(value));
        return true;
    }
    HiveValue &existing = m_values[*it];
    // Same type and data: nothing changes, and false reports that.
    if (existing.sameData(value))
        return false;
    value.name = existing.name; // the first spelling stays
    existing = std::move(value);
    return true;
}

bool HiveKey::removeValue(const QString &name)
{
    const auto it = m_valueIndex.constFind(foldName(name));
    if (it == m_valueIndex.cend())
        return false;
    const size_t index = *it;
    m_values.erase(m_values.begin() + qsizetype(index));
    m_valueIndex.erase(it);
    for (auto &position : m_valueIndex)
        if (position > index)
            --position;
    return true;
}

bool HiveKey::clearValues()
{
    // Already empty returns false, matching the other mutators that report whether anything
    // changed.
    if (m_values.empty())
        return false;
    m_values.clear();
    m_valueIndex.clear();
    return true;
}

} // namespace qgt::reg::detail
