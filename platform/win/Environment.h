// Process environment, the logged-on user and the temporary folder.
#pragma once

#include <QString>

namespace qgt::win {

QString environmentVariable(const QString &name); // empty when not set
void setEnvironmentVariable(const QString &name, const QString &value);
void unsetEnvironmentVariable(const QString &name);

// The name of the logged-on user (login name, else $USER, else "user").
QString userName();

// The temporary folder with a trailing separator, as GetTempPath gives it.
QString tempDirectory();

// This machine's host name (for check-out records).
QString machineName();

} // namespace qgt::win
