// The binding-file operations of TRegProject: the per-folder file "vss.qgt"
// that binds IDE projects (and folders) to SourceSafe projects, and the old
// per-project ".vss" file that is converted on first use.
#include "settings/uRegProject.h"

#include "core/uQGTGlobals.h"
#include "vcl/IniFile.h"
#include "win/FileNames.h"

#include <QFile>

namespace {

// The section used when the project file name has no file-name part.
const QString DefaultSection = QStringLiteral("Default");
// The section of the old ".vss" file that holds its two keys.
const QString OldSection = QStringLiteral("VssProj");

// Extra files are listed as keys under "<section>-Files", each with the value "1".
QString filesSection(const QString &section) { return section + QStringLiteral("-Files"); }

} // namespace

QString TRegProject::BindingSection() const
{
    // One "vss.qgt" file per folder holds one section per project, named after the project file.
    const QString name = qgt::win::extractFileName(m_projectFileName);
    return name.isEmpty() ? DefaultSection : name;
}

QString TRegProject::BindingFileName() const
{
    return qgt::win::joinPath(qgt::win::extractFileDir(m_projectFileName), QGTGlobals().ProjectFileName);
}

QString TRegProject::OldBindingFileName() const
{
    const QString name = qgt::win::extractFileName(m_projectFileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The index of the file name's last dot within the full path, so a dot in a folder name is
    // ignored: "C:/p/App.dpr" becomes "C:/p/App.vss". A name without a dot just gets ".vss" added.
    const QString base =
        dot < 0 ? m_projectFileName : m_projectFileName.left(m_projectFileName.size() - name.size() + dot);
    return base + QStringLiteral(".vss");
}

// Each reader and writer opens the binding file again, so no values are kept between calls.
QStringList TRegProject::BindingSections() { return qgt::vcl::IniFile(BindingFileName()).sections(); }

QString TRegProject::ReadBindingPath(const QString &section)
{
    return qgt::vcl::IniFile(BindingFileName()).readString(section, QGTGlobals().ProjectPathKey, QString());
}

QString TRegProject::ReadBindingDatabase(const QString &section)
{
    return qgt::vcl::IniFile(BindingFileName()).readString(section, QGTGlobals().ProjectDbKey, QString());
}

void TRegProject::WriteBinding(const QString &itemPath, const QString &iniPath)
{
    qgt::vcl::IniFile file(BindingFileName());
    file.writeString(BindingSection(), QGTGlobals().ProjectPathKey, itemPath);
    file.writeString(BindingSection(), QGTGlobals().ProjectDbKey, iniPath);
}

QStringList TRegProject::ReadExtraFiles()
{
    return qgt::vcl::IniFile(BindingFileName()).sectionKeys(filesSection(BindingSection()));
}

void TRegProject::WriteExtraFile(const QString &itemPath)
{
    qgt::vcl::IniFile(BindingFileName()).writeString(filesSection(BindingSection()), itemPath, QStringLiteral("1"));
}

bool TRegProject::ReadOldBinding(QString &itemPath, QString &iniPath)
{
    const QString oldFile = OldBindingFileName();
    // Returns false only when the old file is missing; missing keys still return true, with empty
    // strings.
    if (!QFile::exists(oldFile))
        return false;
    qgt::vcl::IniFile file(oldFile);
    itemPath = file.readString(OldSection, QStringLiteral("VssPath"), QString());
    iniPath = file.readString(OldSection, QStringLiteral("SrcSafeIni"), QString());
    return true;
}

bool TRegProject::DeleteOldBindingFile() { return QFile::remove(OldBindingFileName()); }
