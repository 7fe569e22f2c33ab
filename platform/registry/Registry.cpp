/*
 * Implements the Registry accessor and the hive-name helpers on top of the process-wide HiveStore.
 * Key operations (openKey, keyExists, createKey, deleteKey) split the path with splitKeyPath and
 * pass true as HiveStore::read's third argument. Value reads on an open key go through
 * lookupValue, using the hive file recorded at open and passing false. Every change runs as a
 * lambda inside HiveStore::write, which hands it the hive's root HiveKey, and the lambda returns
 * whether it altered the tree. An accessor's state is the root hive plus the open key's file,
 * segments and path, which openKey sets together and closeKey clears together.
 */
#include "registry/Registry.h"

#include "HiveKey.h"
#include "HiveStore.h"

#include <QDir>

namespace qgt::reg {

using detail::HiveKey;
using detail::HiveStore;
using detail::HiveValue;

// Chooses the folder in three steps. A non-empty QGT_REGISTRY_DIR wins and is made absolute as
// given. Otherwise XDG_CONFIG_HOME is used when it is set and absolute. Otherwise the home
// folder's .config is used. For example, XDG_CONFIG_HOME=cfg with home /home/u gives
// /home/u/.config/quillgate/registry.
QString registryDirectory()
{
    const QString fromEnv = qEnvironmentVariable("QGT_REGISTRY_DIR");
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config)) // relative values are to be ignored
        config = QDir::homePath() + QStringLiteral("/.config");
    // cleanPath removes a doubled separator, so XDG_CONFIG_HOME=/x/ yields /x/quillgate/registry
    // rather than /x//quillgate/registry.
    return QDir::cleanPath(config + QStringLiteral("/quillgate/registry"));
}

Hive hiveFromName(const QString &name)
{
    // Trimming and upper-casing let " hklm " and "Hkey_Local_Machine" match. The error still
    // quotes the name exactly as passed.
    const QString upper = name.trimmed().toUpper();
    if (upper == u"HKEY_CURRENT_USER" || upper == u"HKCU")
        return Hive::CurrentUser;
    if (upper == u"HKEY_LOCAL_MACHINE" || upper == u"HKLM")
        return Hive::LocalMachine;
    throw RegistryError(QStringLiteral("Unknown registry root key \"%1\"").arg(name));
}

QString hiveName(Hive hive)
{
    // Any value other than CurrentUser maps to the machine hive, which covers the enum's two
    // members.
    return hive == Hive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE");
}

Registry::Registry(Hive root) : m_root(root) {}

Registry::~Registry() = default;

void Registry::setRootKey(Hive root)
{
    // Closing first drops the hive file and segments recorded for the old root, so later value
    // calls cannot act on the previous hive.
    closeKey();
    m_root = root;
}

bool Registry::openKey(const QString &path, bool canCreate)
{
    const QString file = detail::hiveFilePath(m_root);
    const QStringList segments = detail::splitKeyPath(path);
    bool found = false;
    // A first read without the write lock settles the common case where the key already exists.
    HiveStore::instance().read(file, m_root, true,
                               [&](const HiveKey &root) { found = root.findPath(segments) != nullptr; });
    // A false return below leaves any key opened earlier still open, because nothing is cleared
    // before this point.
    if (!found && canCreate) {
        // The limits are checked before the write, so a path that is too deep or holds a bad name
        // throws without touching the file.
        detail::checkKeyPath(segments);
        HiveStore::instance().write(file, m_root, [&](HiveKey &root) {
            // The key is tested again under the write, because another process may have created it
            // after the read above. The lambda returns true only when ensurePath added something.
            const bool existed = root.findPath(segments) != nullptr;
            root.ensurePath(segments);
            return !existed;
        });
        found = true;
    }
    if (!found)
        return false;
    m_open = true;
    m_hiveFile = file;
    m_segments = segments;
    // currentPath is rebuilt from the split segments rather than kept as typed.
    m_currentPath = segments.join(u'\\');
    return true;
}

void Registry::closeKey()
{
    m_open = false;
    m_hiveFile.clear();
    m_segments.clear();
    m_currentPath.clear();
}

// Reads the hive without opening the key, so the open key and its recorded state are left alone.
bool Registry::keyExists(const QString &path)
{
    const QStringList segments = detail::splitKeyPath(path);
    bool found = false;
    HiveStore::instance().read(detail::hiveFilePath(m_root), m_root, true,
                               [&](const HiveKey &root) { found = root.findPath(segments) != nullptr; });
    return found;
}

bool Registry::createKey(const QString &path)
{
    const QStringList segments = detail::splitKeyPath(path);
    // A key that already exists returns without any write. Otherwise the result is always true, or
    // a RegistryError is thrown.
    if (keyExists(path))
        return true;
    detail::checkKeyPath(segments);
    HiveStore::instance().write(detail::hiveFilePath(m_root), m_root, [&](HiveKey &root) {
        const bool existed = root.findPath(segments) != nullptr;
        root.ensurePath(segments);
        return !existed;
    });
    return true;
}

bool Registry::deleteKey(const QString &path)
{
    // The path is split into the parent and the last name. For example, "A\B\C" looks up A\B and
    // removes its child C. A missing parent or child gives false.
    QStringList segments = detail::splitKeyPath(path);
    if (segments.isEmpty())
        return false; // the root of a hive stays
    const QString last = segments.takeLast();
    bool removed = false;
    // The parent is looked up inside the write, so the removal acts on the hive as re-read under
    // the lock.
    HiveStore::instance().write(detail::hiveFilePath(m_root), m_root, [&](HiveKey &root) {
        HiveKey *parent = root.findPath(segments);
        removed = parent && parent->removeChild(last);
        return removed;
    });
    return removed;
}

void Registry::requireOpen() const
{
    if (!m_open)
        throw RegistryError(QStringLiteral("No registry key is open"));
}

// Uses the file and segments recorded at open. The key may have been deleted since, which gives
// false. The value is copied out so that nothing refers into the shared cache after read returns.
bool Registry::lookupValue(const QString &name, HiveValue &copy)
{
    bool found = false;
    HiveStore::instance().read(m_hiveFile, m_root, false, [&](const HiveKey &root) {
        const HiveKey *key = root.findPath(m_segments);
        const HiveValue *value = key ? key->value(name) : nullptr;
        if (value) {
            copy = *value;
            found = true;
        }
    });
    return found;
}

void Registry::storeValue(const HiveValue &value)
{
    requireOpen();
    // The name is checked before the write, so an over-long value name throws and the file keeps
    // its bytes.
    detail::checkValueName(value.name);
    // A key deleted by someone else since the open comes back: the value is
    // what the caller asked to keep.
    HiveStore::instance().write(m_hiveFile, m_root,
                                [&](HiveKey &root) { return root.ensurePath(m_segments).setValue(value); });
}

bool Registry::valueExists(const QString &name)
{
    HiveValue copy;
    // The m_open test comes first: on a closed accessor, lookupValue is never called and the
    // result is false, not an exception.
    return m_open && lookupValue(name, copy);
}

ValueType Registry::dataType(const QString &name)
{
    HiveValue copy;
    if (!m_open || !lookupValue(name, copy))
        return ValueType::None;
    return copy.type;
}

namespace {

[[noreturn]] void throwWrongType(const QString &name)
{
    throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

} // namespace

QString Registry::readString(const QString &name)
{
    requireOpen();
    HiveValue copy;
    // A missing string reads as the empty string; only a value of another type throws.
    if (!lookupValue(name, copy))
        return QString();
    if (copy.type != ValueType::String)
        throwWrongType(name);
    return copy.text;
}

qint32 Registry::readInteger(const QString &name)
{
    requireOpen();
    HiveValue copy;
    // There is no empty integer to return, so a missing value throws just as a wrong type does.
    if (!lookupValue(name, copy) || copy.type != ValueType::Integer)
        throwWrongType(name);
    return copy.number;
}

QByteArray Registry::readBinary(const QString &name)
{
    requireOpen();
    HiveValue copy;
    if (!lookupValue(name, copy))
        return QByteArray();
    if (copy.type != ValueType::Binary)
        throwWrongType(name);
    return copy.bytes;
}

void Registry::writeString(const QString &name, const QString &value)
{
    // Only the field that matches the type is set; the others keep their defaults.
    HiveValue v;
    v.name = name;
    v.type = ValueType::String;
    v.text = value;
    storeValue(v);
}

void Registry::writeInteger(const QString &name, qint32 value)
{
    HiveValue v;
    v.name = name;
    v.type = ValueType::Integer;
    v.number = value;
    storeValue(v);
}

void Registry::writeBinary(const QString &name, const QByteArray &value)
{
    HiveValue v;
    v.name = name;
    v.type = ValueType::Binary;
    v.bytes = value;
    storeValue(v);
}

bool Registry::deleteValue(const QString &name)
{
    // A closed accessor gives false here, whereas the write methods throw through requireOpen.
    if (!m_open)
        return false;
    bool removed = false;
    HiveStore::instance().write(m_hiveFile, m_root, [&](HiveKey &root) {
        HiveKey *key = root.findPath(m_segments);
        removed = key && key->removeValue(name);
        return removed;
    });
    return removed;
}

QStringList Registry::valueNames()
{
    QStringList names;
    if (!m_open)
        return names;
    HiveStore::instance().read(m_hiveFile, m_root, false, [&](const HiveKey &root) {
        if (const HiveKey *key = root.findPath(m_segments))
            for (const HiveValue &value : key->values())
                names << value.name;
    });
    return names;
}

QStringList Registry::keyNames()
{
    QStringList names;
    if (!m_open)
        return names;
    HiveStore::instance().read(m_hiveFile, m_root, false, [&](const HiveKey &root) {
        if (const HiveKey *key = root.findPath(m_segments))
            for (const auto &child : key->children())
                names << child->name();
    });
    return names;
}

// Builds the full list of sub-key names just to test it for emptiness.
bool Registry::hasSubKeys() { return !keyNames().isEmpty(); }

} // namespace qgt::reg
