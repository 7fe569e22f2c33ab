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

    virtual bool ReadAutoConvert(); // "AutoConvert", default false
    virtual void WriteAutoConvert(bool value);
    virtual bool ReadAutoDelete(); // "AutoDelete", default false
    virtual void WriteAutoDelete(bool value);

    // The binding file of the project: "vss.qgt" (ProjectFileName of the
    // globals) in the project file's folder, ini format, one section per
    // project file of that folder ("Default" for a folder binding) with the
    // keys "SCPATH" and "SCDB", and a section + "-Files" listing extra files.
    // A missing file reads as empty; a write that cannot be saved throws
    // std::runtime_error naming the file. (Defined in
    // sourcesafe/uRegProjectBinding.cpp, beside the project binding.)
    QString BindingSection() const;     // the file part of the name, or "Default"
    QString BindingFileName() const;    // folder of the name + "vss.qgt"
    QString OldBindingFileName() const; // the name with extension ".vss"
    virtual QStringList BindingSections();
    virtual QString ReadBindingPath(const QString &section);     // "SCPATH"
    virtual QString ReadBindingDatabase(const QString &section); // "SCDB"
    // Writes "SCPATH" and "SCDB" into BindingSection().
    virtual void WriteBinding(const QString &itemPath, const QString &iniPath);
    // SourceSafe paths of the extra files of BindingSection().
    virtual QStringList ReadExtraFiles();
    virtual void WriteExtraFile(const QString &itemPath);
    // The old file's "VssPath" and "SrcSafeIni" (section "VssProj"); false
    // when there is no old file.
    virtual bool ReadOldBinding(QString &itemPath, QString &iniPath);
    virtual bool DeleteOldBindingFile();

private:
    QString m_projectFileName;
};
