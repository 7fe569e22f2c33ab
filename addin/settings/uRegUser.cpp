/*
 * Keeps a user name and a scrambled password per database, each under a value name built from the
 * database path.
 */
#include "uRegUser.h"

#include "core/uQGTGlobals.h"
#include "win/Environment.h"

TRegUser::TRegUser() : TReg("TRegUser") {}

// For "/srv/vss/srcsafe.ini" the tests find "/srv/vss/srcsafe.ini-Name"; an empty database gives
// just the hyphen and suffix.
QString TRegUser::UserValueName(const QString &database)
{
    return database + QLatin1Char('-') + QGTGlobals().UserValueSuffix;
}

QString TRegUser::PasswordValueName(const QString &database)
{
    return database + QLatin1Char('-') + QGTGlobals().PasswordValueSuffix;
}

QString TRegUser::ReadUserName(const QString &database)
{
    return Registry->ReadString(UserValueName(database), QString());
}

void TRegUser::WriteUserName(const QString &database, const QString &name)
{
    Registry->WriteString(UserValueName(database), name);
}

QString TRegUser::ReadPassword(const QString &database)
{
    return Registry->ReadScrambled(PasswordValueName(database), QString());
}

void TRegUser::WritePassword(const QString &database, const QString &password)
{
    Registry->WriteScrambled(PasswordValueName(database), password);
}

QString TRegUser::WindowsUserName() { return qgt::win::userName(); }
