// The update description file "Update.ini" as the server publishes it:
// section "ALL" (Build, Sequence, ShowBefore, RunBefore, ShowAfter,
// RunAfter, and the size of each of those four files as ShowBeforeSize,
// ...) and a section
// per IDE key (Url, FileCount, File_n, CFile_n, Size_n: the size of File_n
// on the server). Every file name is a name only: it is appended to Url on
// the server and, for CFile_n, joined to the install folder, so a
// separator, "." or ".." in it would reach other places; such a
// description is refused as a whole. Every file to be fetched has its size
// here, so no download can grow beyond what the publisher signed.
#pragma once

#include <QString>
#include <QList>
#include <QStringList>

struct TUpdateDescription {
    QString Build;
    // Raised by the publisher with every update, so that an older signed
    // description cannot be replayed; -1 when missing or not 1..2^31-1.
    qint64 Sequence = -1;
    QString ShowBefore;
    QString RunBefore;
    QString ShowAfter;
    QString RunAfter;
    QString Url;
    QStringList Files;   // File_n: compressed files on the server
    QStringList CFiles;  // CFile_n: the installed files they replace
    QList<qint64> Sizes; // Size_n: bytes of File_n on the server; -1 when missing or not a size
    qint64 ShowBeforeSize = -1, RunBeforeSize = -1, ShowAfterSize = -1, RunAfterSize = -1;
    bool HasIdeSection = false; // the description has a section for the IDE key

    // Reads the file (values as strings with empty defaults; FileCount 0).
    static TUpdateDescription Read(const QString &iniFile, const QString &ideKey);

    // Empty when every name is a plain file name; otherwise the message
    // that names the first offending entry.
    QString CheckNames() const;
    // Empty when every file named has its size; otherwise the message that
    // names the first file without one.
    QString CheckSizes() const;
};

// True when `name` is a plain file name: not empty, no "/" or "\", not
// "." or "..", no control characters.
bool IsPlainFileName(const QString &name);
