// TQGTRegistry: typed access to one settings key. Each access opens the key
// (creating it when missing, on a read as well as a write), does its one read
// or write and closes the key again, so no key stays open and a change made by
// another process is seen at the next read.
//
// Errors: a value stored with another type than the one read raises
// qgt::reg::RegistryError unchanged; a key that cannot be opened raises it as
// well. Password values raise EQGTException when the password key is unusable.
#pragma once

#include "registry/Registry.h"

#include <QString>
#include <QStringList>
#include <memory>

class TQGTRegistry {
public:
    // Key := RegKey + "\" + section name, root := the current user.
    explicit TQGTRegistry(const QString &sectionName);
    virtual ~TQGTRegistry();
    TQGTRegistry(const TQGTRegistry &) = delete;
    TQGTRegistry &operator=(const TQGTRegistry &) = delete;

    void Open(); // opens Key + SubKey, creating it
    void Close();
    void SetRootKey(qgt::reg::Hive root);
    qgt::reg::Hive RootKey() const;
    void SetKey(const QString &path);
    QString GetKey() const { return Key; }
    void SetSubKey(const QString &name); // SubKey := "\" + name
    QString GetSubKey() const { return SubKey; }

    virtual QString ReadString(const QString &name, const QString &defaultValue);
    // A stored password; the default when none is stored or it can not be
    // decrypted.
    virtual QString ReadScrambled(const QString &name, const QString &defaultValue);
    virtual int ReadInteger(const QString &name, int defaultValue);
    virtual bool ReadBool(const QString &name, bool defaultValue);
    virtual void WriteString(const QString &name, const QString &value);
    // Stores a password protected (see uStoredPasswords.h); the empty value
    // as the empty string.
    virtual void WriteScrambled(const QString &name, const QString &value);
    virtual void WriteInteger(const QString &name, int value);
    virtual void WriteBool(const QString &name, bool value);
    virtual void GetValueNames(QStringList &list);
    virtual void GetKeyNames(QStringList &list);
    virtual bool ValueExists(const QString &name);
    virtual void DeleteKey(); // deletes Key (without SubKey) with its sub-keys

private:
    std::unique_ptr<qgt::reg::Registry> Registry; // owned
    QString Key;
    QString SubKey;
};
