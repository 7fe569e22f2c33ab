// The update description file "Update.ini" as the server publishes it:
// section "ALL" (Build, ShowBefore, RunBefore, ShowAfter, RunAfter) and a
// section per IDE key (Url, FileCount, File_n, CFile_n). Every file name
// is a name only: it is appended to Url on the server and, for CFile_n,
// joined to the install folder, so a separator, "." or ".." in it would
// reach other places; such a description is refused as a whole.
#pragma once

#include <QString>
#include <QStringList>

struct TUpdateDescription {
    QString Build;
    QString ShowBefore;
    QString RunBefore;
    QString ShowAfter;
    QString RunAfter;
    QString Url;
    QStringList Files;  // File_n: compressed files on the server
    QStringList CFiles; // CFile_n: the installed files they replace

    // Reads the file (values as strings with empty defaults; FileCount 0).
    static TUpdateDescription Read(const QString &iniFile, const QString &ideKey);

    // Empty when every name is a plain file name; otherwise the message
    // that names the first offending entry.
    QString CheckNames() const;
};

// True when `name` is a plain file name: not empty, no "/" or "\", not
// "." or "..", no control characters.
bool IsPlainFileName(const QString &name);
