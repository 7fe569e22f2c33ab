/*
 * Wraps the registry in a typed accessor for one settings key. Each read, write or listing opens
 * Key plus SubKey through KeyAccess, creating the key if needed, and closes it when the call ends,
 * even when the call throws. Password values go through ProtectPassword and RevealPassword, and
 * their ProtectionError is rethrown as EQGTException. SetKey, SetSubKey and SetRootKey only change
 * state used at the next Open. The key is therefore not reopened until the next access.
 */
#include "uQGTRegistry.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "uStoredPasswords.h"

namespace {

// Opens the key for one access and closes it however the access ends.
class KeyAccess {
public:
    // If Open throws in the constructor, the destructor never runs, so Close is called only for a
    // key that was opened.
    explicit KeyAccess(TQGTRegistry &registry) : m_registry(registry) { m_registry.Open(); }
    ~KeyAccess() { m_registry.Close(); }
    KeyAccess(const KeyAccess &) = delete;
    KeyAccess &operator=(const KeyAccess &) = delete;

private:
    TQGTRegistry &m_registry;
};

} // namespace

TQGTRegistry::TQGTRegistry(const QString &sectionName)
    : Registry(std::make_unique<qgt::reg::Registry>(qgt::reg::Hive::CurrentUser)),
      Key(QGTGlobals().RegKey + QLatin1Char('\\') + sectionName)
{
}

TQGTRegistry::~TQGTRegistry() = default;

void TQGTRegistry::Open()
{
    // SubKey starts empty, so until SetSubKey is called the section key itself is opened.
    const QString path = Key + SubKey;
    if (!Registry->openKey(path, true))
        throw qgt::reg::RegistryError(
            QStringLiteral("Failed to open registry key %1\\%2").arg(qgt::reg::hiveName(Registry->rootKey()), path));
}

void TQGTRegistry::Close() { Registry->closeKey(); }

void TQGTRegistry::SetRootKey(qgt::reg::Hive root) { Registry->setRootKey(root); }

qgt::reg::Hive TQGTRegistry::RootKey() const { return Registry->rootKey(); }

void TQGTRegistry::SetKey(const QString &path) { Key = path; }

void TQGTRegistry::SetSubKey(const QString &name) { SubKey = QLatin1Char('\\') + name; }

QString TQGTRegistry::ReadString(const QString &name, const QString &defaultValue)
{
    KeyAccess access(*this);
    return Registry->valueExists(name) ? Registry->readString(name) : defaultValue;
}

QString TQGTRegistry::ReadScrambled(const QString &name, const QString &defaultValue)
{
    // An absent value and an empty stored string both end in the default.
    const QString stored = ReadString(name, QString());
    if (stored.isEmpty())
        return defaultValue;
    try {
        // A protected value that does not decrypt reads as the default, never
        // as garbage that would then be sent to SourceSafe as a password.
        return qgt::crypt::RevealPassword(stored).value_or(defaultValue);
    } catch (const qgt::crypt::ProtectionError &e) {
        // The error message is kept; only the exception type changes to the one callers of the
        // settings catch.
        throw EQGTException(e.message());
    }
}

int TQGTRegistry::ReadInteger(const QString &name, int defaultValue)
{
    KeyAccess access(*this);
    return Registry->valueExists(name) ? Registry->readInteger(name) : defaultValue;
}

bool TQGTRegistry::ReadBool(const QString &name, bool defaultValue)
{
    // Any nonzero stored integer reads as true. A missing value reads as the default, passed
    // through as 1 or 0.
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

void TQGTRegistry::WriteString(const QString &name, const QString &value)
{
    KeyAccess access(*this);
    Registry->writeString(name, value);
}

void TQGTRegistry::WriteScrambled(const QString &name, const QString &value)
{
    QString stored;
    try {
        stored = qgt::crypt::ProtectPassword(value);
    } catch (const qgt::crypt::ProtectionError &e) {
        throw EQGTException(e.message());
    }
    // Protection runs before the write, so if it fails nothing is stored and any old value stays.
    WriteString(name, stored);
}

void TQGTRegistry::WriteInteger(const QString &name, int value)
{
    KeyAccess access(*this);
    Registry->writeInteger(name, value);
}

void TQGTRegistry::WriteBool(const QString &name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TQGTRegistry::GetValueNames(QStringList &list)
{
    KeyAccess access(*this);
    // The list is replaced, not appended to.
    list = Registry->valueNames();
}

void TQGTRegistry::GetKeyNames(QStringList &list)
{
    KeyAccess access(*this);
    list = Registry->keyNames();
}

bool TQGTRegistry::ValueExists(const QString &name)
{
    KeyAccess access(*this);
    return Registry->valueExists(name);
}

void TQGTRegistry::DeleteKey()
{
    // Only Key is deleted, not Key plus SubKey. The open key is closed first so it no longer
    // points into the tree being removed.
    Registry->closeKey();
    Registry->deleteKey(Key);
}
