// TRegProject: the remembered "Yes to All" answers of the conversion of old
// per-project files (RegKey\Project). The section is made for one project
// file; the operations on that project's binding file join it with the
// project binding.
#pragma once

#include "uReg.h"

class TRegProject : public TReg {
public:
    explicit TRegProject(const QString &projectFileName);

    QString ProjectFileName() const { return m_projectFileName; }

    virtual bool ReadAutoConvert();              // "AutoConvert", default false
    virtual void WriteAutoConvert(bool value);
    virtual bool ReadAutoDelete();               // "AutoDelete", default false
    virtual void WriteAutoDelete(bool value);

private:
    QString m_projectFileName;
};
