// TRegAssoc: file associations (RegKey\Assoc): one value per main file type
// (".pas") holding the masks of its companion files, one per line, and the
// switch "DisableAssoc" at RegKey itself.
#pragma once

#include "uReg.h"

#include <QStringList>

class TRegAssoc : public TReg {
public:
    TRegAssoc();

    bool ReadDisableAssoc(); // default false
    virtual void WriteDisableAssoc(bool disable);
    virtual void ClearAll(); // deletes the whole Assoc key
    virtual void AssocNames(QStringList &list);
    // Lines end at a carriage return, a line feed or both.
    virtual void ReadAssoc(const QString &name, QStringList &list);
    virtual void WriteAssoc(const QString &name, const QStringList &list);

    // A line list as stored text ("\r\n" between lines), and back.
    static QString LinesToText(const QStringList &lines);
    static QStringList TextToLines(const QString &text);
};
