#include "Environment.h"

#include <QDir>
#include <QSysInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qgt::win {

QString environmentVariable(const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); }

void setEnvironmentVariable(const QString &name, const QString &value)
{
    qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

void unsetEnvironmentVariable(const QString &name) { qunsetenv(name.toLocal8Bit().constData()); }

QString userName()
{
    // The password database is the authority; the environment may be stale
    // (su, sudo without -i) but is better than nothing in a container.
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    const QString fromEnv = environmentVariable(QStringLiteral("USER"));
    return fromEnv.isEmpty() ? QStringLiteral("user") : fromEnv;
}

QString tempDirectory()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString machineName() { return QSysInfo::machineHostName(); }

} // namespace qgt::win
