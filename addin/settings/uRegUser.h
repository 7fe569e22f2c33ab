// TRegUser: the user name and password last used per SourceSafe database,
// under RegKey\User. The database part of a value name is the full path of the
// database's ini file; the empty database stands for "the last login, any
// database" (value names "-Name" and "-Pass").
#pragma once

#include "uReg.h"

class TRegUser : public TReg {
public:
    TRegUser();

    virtual QString ReadUserName(const QString &database);
    virtual void WriteUserName(const QString &database, const QString &name);
    // Stored protected; see TQGTRegistry::WriteScrambled.
    virtual QString ReadPassword(const QString &database);
    virtual void WritePassword(const QString &database, const QString &password);
    // The name of the user logged on to this machine; reads no setting.
    virtual QString WindowsUserName();

    static QString UserValueName(const QString &database);
    static QString PasswordValueName(const QString &database);
};
