// TRegVSS: SourceSafe's own settings under the local machine: the list of
// databases (Software\Microsoft\SourceSafe\Databases, one value per database
// name holding its folder), the current database and the program folder.
#pragma once

#include "uReg.h"

#include <QStringList>

class TRegVSS : public TReg {
public:
    TRegVSS();

    // The name of the database whose folder is the current one ("Current
    // Database", else "API Current Database"); empty when none is current or
    // none of the listed databases lives there.
    virtual QString CurrentDatabaseName();
    virtual void SetCurrentDatabase(const QString &name);
    virtual QString SourceSafeDir(); // folder of "SCCServerPath"
    virtual void SetSourceSafeDir(const QString &directory);
    virtual void DatabaseNames(QStringList &list);
    virtual QString DatabaseIniPath(const QString &name); // the database's folder + ini file name
    virtual void WriteDatabase(const QString &name, const QString &iniPath);
    virtual QString SourceSafeExe(); // the SourceSafe command-line program

    // The file name of a database's ini file in its folder.
    static QString IniFileName();
};
