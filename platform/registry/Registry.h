// File-backed Windows-style registry shared by every program of the product
// (the add-in, the IDE host, SS, QGTUpd, Setup and the `reg` tool).
//
// Two hives, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each one text file
// ("user.reg", "machine.reg") in the registry folder: $QGT_REGISTRY_DIR, or
// $XDG_CONFIG_HOME/quillgate/registry (default ~/.config/quillgate/registry).
// Key and value names are case-insensitive and case-preserving; key paths use
// "\" between names. The unnamed (default) value of a key has the empty name.
//
// Consistency: every OpenKey re-reads a hive whose file changed since it was
// last read, so a change made by another process is seen at the next open.
// Every write re-reads the hive under an inter-process lock, applies the one
// change and replaces the file atomically (temporary file + rename), so
// concurrent writers never lose each other's values.
//
// Errors: RegistryError for a value read with the wrong type, a hive file that
// does not parse (the message names the file and the line; such a file is
// never overwritten: writes to that hive are refused until it is repaired or
// removed), and for I/O failures.
//
// A corrupt hive is left exactly as it is, byte for byte: we refuse to write
// rather than set it aside, because a hand-edited file with one typo is best
// repaired in place by the person who made it, and a silently emptied hive
// would look like lost settings. The error says where to look.
//
// On disk: REGEDIT4-like UTF-8 text (see RegText.h): strings "...", with "\\",
// "\"", "\n", "\r", "\t" and "\xHH" escapes so multi-line text stays on one
// line; integers dword:xxxxxxxx; binary hex:0a,ff; the unnamed value "@=".
// Keys and values are written in creation order, which is also the order of
// enumeration. A key name may not be empty nor hold control characters.
//
// Freshness: openKey, keyExists and the key operations look at the file (one
// stat when it is unchanged); value reads on an open key use the hive as it was
// at the open (or as this process last wrote it). Writes always see every
// other process's earlier writes. A file counts as changed when its
// modification time (to the nanosecond), size, inode or change time differ;
// each of our writes gives the new file a later modification time than the
// one it replaces, so two writes within one clock tick are still told apart.
// The lock is an flock on "<hive file>.lock" beside the hive (never removed).
// Hives are cached per process and shared by all accessors and threads.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qgt::reg {

namespace detail {
struct HiveValue;
}

enum class Hive { CurrentUser, LocalMachine };

enum class ValueType { None, String, Integer, Binary };

class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The folder holding the hive files (see above); created on first write.
QString registryDirectory();

// "HKEY_CURRENT_USER" / "HKCU" / "HKEY_LOCAL_MACHINE" / "HKLM" (any case).
// Throws RegistryError for any other text.
Hive hiveFromName(const QString &name);
QString hiveName(Hive hive); // the long form, "HKEY_CURRENT_USER"

// A registry accessor in the manner of the VCL's TRegistry: a root hive and at
// most one open key. Reads and writes act on the open key. Not thread-safe;
// one accessor per thread. Cheap to create: hives are cached per process and
// shared by all accessors.
class Registry {
public:
    explicit Registry(Hive root = Hive::CurrentUser);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    Hive rootKey() const { return m_root; }
    void setRootKey(Hive root); // closes the open key

    // Opens `path` (relative to the root; leading/trailing "\" ignored).
    // With canCreate the key and its missing parents are created (a write).
    // Returns false when the key does not exist and canCreate is false.
    bool openKey(const QString &path, bool canCreate);
    bool openKeyReadOnly(const QString &path) { return openKey(path, false); }
    void closeKey();
    QString currentPath() const { return m_currentPath; } // as opened, empty when closed
    bool hasCurrentKey() const { return m_open; }

    // Key operations relative to the root, independent of the open key.
    bool keyExists(const QString &path);
    bool createKey(const QString &path); // true when it exists afterwards
    bool deleteKey(const QString &path); // with all sub-keys; false when missing

    // Value operations on the open key. Reading a missing value returns the
    // empty value (as TRegistry does for strings) or throws for integers;
    // callers that need a default test valueExists first.
    bool valueExists(const QString &name);
    ValueType dataType(const QString &name); // None when missing
    QString readString(const QString &name);
    qint32 readInteger(const QString &name);
    QByteArray readBinary(const QString &name);
    void writeString(const QString &name, const QString &value);
    void writeInteger(const QString &name, qint32 value);
    void writeBinary(const QString &name, const QByteArray &value);
    bool deleteValue(const QString &name);
    QStringList valueNames(); // in stable order: the order values were created
    QStringList keyNames();   // sub-key names, in the order they were created
    bool hasSubKeys();

private:
    void requireOpen() const;
    // The open key's value, copied out of the cache; false when missing.
    bool lookupValue(const QString &name, detail::HiveValue &copy);
    void storeValue(const detail::HiveValue &value);

    Hive m_root;
    bool m_open = false;
    QString m_currentPath;
    QString m_hiveFile;     // absolute path of the open key's hive file
    QStringList m_segments; // the open key's path below the root
};

} // namespace qgt::reg
