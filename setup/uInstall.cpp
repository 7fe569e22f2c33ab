#include "uInstall.h"

#include "uInstallFolder.h"

#include "registry/Registry.h"
#include "vcl/Exception.h"
#include "vcl/Hourglass.h"
#include "win/ComServer.h"
#include "win/FileNames.h"
#include "win/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qgt::setup {

namespace {

using reg::Hive;
using reg::Registry;

constexpr const char *ManualName = "Quill.html";
constexpr const char *UpdateJournalName = "QGTUpd.journal"; // the update checker's (QGTUpd --repair)
constexpr const char *SourceSafeDatabaseClass = "{783CD4E4-9D54-11CF-B8EE-00608CC9A71F}";

enum class Write { Overwrite, IfAbsent };

// One value: the key is opened (and made) for it and closed again.
void writeValue(Hive root, const QString &key, const QString &name, const QString &value, Write mode)
{
    Registry registry(root);
    registry.openKey(key, true);
    if (mode == Write::IfAbsent && registry.valueExists(name))
        return;
    registry.writeString(name, value);
}

struct Association {
    const char *type;
    const char *masks;
};

constexpr Association DelphiAssociations[] = {
    {".pas", "*.dfm\r*.tlb\r*.dcr"},
    {".dpr", "*.dof\r*.tlb\r*.dcr\r*.dsk\r*.res\r*.cfg"},
    {".dpk", "*.pas\r*.dof"},
    {".tlb", "*_tlb.pas\r*_tlb.dcr"},
};
constexpr Association CBuilderAssociations[] = {
    {".bpr", "*.cpp\r*.dsk\r*.res"},
    {".cpp", "*.dfm\r*.hpp\r*.h\r*.idl"},
};

struct LanguageValue {
    const char *subKey;
    const char *name;
    const char16_t *value;
};

// The language tables in the order they are written: the words the IDE
// marks a read-only editor with, and those SourceSafe's difference listing
// marks changed, deleted and inserted lines with.
constexpr LanguageValue LanguageTables[] = {
    {"\\Intl", "DelphiLang", u"English"},
    {"\\Intl", "SSLang", u"English"},
    {"\\Intl\\IDE\\English", "Read Only", u"Read Only"},
    {"\\Intl\\IDE\\German", "Read Only", u"Nur Lesen"},
    {"\\Intl\\IDE\\French", "Read Only", u"Lecture seule"},
    {"\\Intl\\SourceSafe\\English", "Change", u"Change"},
    {"\\Intl\\SourceSafe\\English", "Del", u"Del"},
    {"\\Intl\\SourceSafe\\English", "Ins", u"Ins"},
    {"\\Intl\\SourceSafe\\German", "Change", u"\u00C4nderung"},
    {"\\Intl\\SourceSafe\\German", "Del", u"Enf"},
    {"\\Intl\\SourceSafe\\German", "Ins", u"Einfg"},
    {"\\Intl\\SourceSafe\\French", "Change", u"Modif"},
    {"\\Intl\\SourceSafe\\French", "Del", u"Del"},
    {"\\Intl\\SourceSafe\\French", "Ins", u"Ins"},
};

// Our own shared libraries that ship with the programs (libqgt*.so): the
// distribution holds exactly those its programs need.
QStringList runtimeLibraries(const QString &folder)
{
    return QDir(folder).entryList({u"lib*.so"_qs, u"lib*.so.*"_qs}, QDir::Files, QDir::Name);
}

} // namespace

QStringList ManualReferences(const QString &manualPath)
{
    QFile file(manualPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression attribute(QStringLiteral(R"((?:src|href)\s*=\s*["']([^"']+)["'])"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList references;
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        QString address = it.next().captured(1).trimmed();
        address = address.left(address.indexOf(u'#') < 0 ? address.size() : address.indexOf(u'#'));
        if (address.isEmpty() || address.contains(u':') || address.contains(u'?') || address.startsWith(u'/')
            || address.contains(u'\\') || address.split(u'/').contains(u".."_qs))
            continue;
        address = QDir::cleanPath(address);
        if (address != QLatin1String(ManualName) && !references.contains(address))
            references.append(address);
    }
    return references;
}

QString ReplaceFile(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return u"it is missing from the distribution"_qs;
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return QStringLiteral("the folder %1 cannot be made").arg(targetInfo.absolutePath());
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return {}; // installing into the distribution folder itself
    // A name of our own beside the target: copied there first, then renamed
    // over the target in one step.
    const QString temporary = targetInfo.absolutePath() + u"/.~setup-"_qs
                              + QString::number(QCoreApplication::applicationPid()) + u'-' + targetInfo.fileName();
    QFile::remove(temporary);
    QFile file(source);
    if (!file.copy(temporary))
        return file.errorString();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return reason;
    }
    return {};
}

TInstall::TInstall(const QString &installDirectory, const TProductKind &kind, const TInstallPlaces &places)
    : InstallDirectory(AbsoluteInstallFolder(installDirectory)),
      SettingsKey(u"\\Software\\Tessaline\\Quillgate\\"_qs + kind.IdeKey),
      IdeVcsKey(u"Software\\Borland\\"_qs + kind.IdeKey + u"\\Version Control"_qs), Family(kind.KindCode / 10),
      m_kind(kind), m_places(places)
{
}

QString TInstall::InInstallDirectory(const QString &name) const { return InstallDirectory + u'/' + name; }

void TInstall::Run()
{
    vcl::HourglassGuard hourglass;
    CopyFiles();
    WriteRegistry();
    CheckSourceSafe();
}

QStringList TInstall::DistributionFiles() const
{
    const QString manual = QLatin1String(ManualName);
    QStringList files{u"Readme.txt"_qs, u"License.txt"_qs, manual};
    files += ManualReferences(QDir(m_places.SourceFolder).filePath(manual));
    files += {u"Syntax.ini"_qs, win::programFileName(u"QGTUpd"_qs), u"QGTUpd.dat"_qs};
    if (!m_kind.LibraryName.isEmpty())
        files += {m_kind.LibraryName, m_kind.MapName, m_kind.EntryName};
    files += runtimeLibraries(m_places.SourceFolder);
    return files;
}

void TInstall::MakeInstallDirectory()
{
    // The folder's QGTUpd.dat is the update channel of the IDE installed in
    // it; a second IDE there would take it over.
    if (const QString other = OtherInstallationIn(InstallDirectory, m_kind); !other.isEmpty())
        throw vcl::Exception(QStringLiteral("%1 holds the Quillgate installation for %2. Each IDE needs a folder of "
                                            "its own, with its own updates: choose another folder")
                                 .arg(InstallDirectory, other));
    // mkpath ignores a trailing separator, as the creation should.
    if (InstallDirectory.isEmpty() || !QDir().mkpath(InstallDirectory))
        throw vcl::Exception(u"Unable to create directory"_qs);
}

void TInstall::CopyFiles()
{
    MakeInstallDirectory();
    ForgetInterruptedUpdate();
    const QDir source(m_places.SourceFolder);
    // Every copy is tried; the registry is written only when all worked,
    // so that nothing registered points at a file that is not there.
    QStringList failures;
    for (const QString &name : DistributionFiles()) {
        const QString from = source.filePath(name);
        // Texts and pictures a distribution goes without are skipped; the
        // libraries the IDE loads are not.
        const bool needed = name == m_kind.LibraryName || name == m_kind.EntryName;
        if (!needed && !QFileInfo::exists(from))
            continue;
        // The add-in library is installed under its platform name.
        const QString installedAs = name == m_kind.LibraryName ? m_kind.InstalledName : name;
        if (const QString failure = ReplaceFile(from, InInstallDirectory(installedAs)); !failure.isEmpty())
            failures << QStringLiteral("%1: %2").arg(installedAs, failure);
    }
    // Without a known Windows directory (its registry value unreadable) the
    // uninstaller would land at the root of the file system; it is skipped.
    if (!m_places.WindowsDirectory.isEmpty()) {
        const QString uninstaller = m_places.WindowsDirectory + u'/' + win::programFileName(u"QuillUnins"_qs);
        if (const QString failure = ReplaceFile(m_places.SetupProgram, uninstaller); !failure.isEmpty())
            failures << QStringLiteral("%1: %2").arg(uninstaller, failure);
    }
    if (!failures.isEmpty())
        throw vcl::Exception(QStringLiteral("Setup could not install these files into %1:\n%2\nNothing was "
                                            "registered. Choose a folder you can write to, or free the files, and "
                                            "press OK again")
                                 .arg(InstallDirectory, failures.join(u'\n')));
}

void TInstall::ForgetInterruptedUpdate()
{
    // An update the update checker did not finish left its journal and the
    // files it staged; the installation Setup writes now replaces all of
    // it, so nothing may later finish or undo that update over these files.
    QDir folder(InstallDirectory);
    for (const QString &staged : folder.entryList({u"*.qgtnew"_qs}, QDir::Files | QDir::Hidden))
        folder.remove(staged);
    if (folder.exists(QLatin1String(UpdateJournalName)) && !folder.remove(QLatin1String(UpdateJournalName)))
        throw vcl::Exception(QStringLiteral("Setup cannot remove %1, the journal of an interrupted update")
                                 .arg(folder.filePath(QLatin1String(UpdateJournalName))));
}

void TInstall::WriteRegistry()
{
    // Associations, the never-check-in list and the text viewer only when
    // absent, so that a second installation keeps the user's own lists.
    const QString assocKey = SettingsKey + u"\\Assoc"_qs;
    if (Family == 1)
        for (const Association &a : DelphiAssociations)
            writeValue(Hive::CurrentUser, assocKey, QLatin1String(a.type), QLatin1String(a.masks), Write::IfAbsent);
    else if (Family == 2)
        for (const Association &a : CBuilderAssociations)
            writeValue(Hive::CurrentUser, assocKey, QLatin1String(a.type), QLatin1String(a.masks), Write::IfAbsent);
    const QString optionsKey = SettingsKey + u"\\Options"_qs;
    writeValue(Hive::CurrentUser, optionsKey, u"DontCheckIn"_qs, u"vss.qgt\r*.scc"_qs, Write::IfAbsent);
    // The desktop's own opener stands in for Notepad as the text viewer.
    writeValue(Hive::CurrentUser, optionsKey, u"AsciiViewer"_qs, u"xdg-open"_qs, Write::IfAbsent);

    writeValue(Hive::CurrentUser, IdeVcsKey, u"VcsManager"_qs, InInstallDirectory(m_kind.EntryName), Write::Overwrite);

    for (const LanguageValue &v : LanguageTables)
        writeValue(Hive::CurrentUser, SettingsKey + QLatin1String(v.subKey), QLatin1String(v.name),
                   QString::fromUtf16(v.value), Write::Overwrite);

    // Where the help system finds the manual by its name; a machine without
    // the help key simply does without.
    try {
        Registry help(Hive::LocalMachine);
        if (help.openKeyReadOnly(QLatin1String(win::WindowsHelpKey)))
            help.writeString(QLatin1String(ManualName), InstallDirectory);
    } catch (const reg::RegistryError &) {
    }

    const QString code = QString::number(m_kind.KindCode);
    const QString uninstallKey = u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillgate"_qs + code;
    writeValue(Hive::LocalMachine, uninstallKey, u"DisplayName"_qs, ProductTitleOf(m_kind), Write::Overwrite);
    writeValue(Hive::LocalMachine, uninstallKey, u"UninstallString"_qs,
               m_places.WindowsDirectory + u'/' + win::programFileName(u"QuillUnins"_qs) + u" /u "_qs + code + u' '
                   + m_kind.InstalledName,
               Write::Overwrite);
    writeValue(Hive::CurrentUser, SettingsKey, u"Path"_qs, InstallDirectory, Write::Overwrite);
    writeValue(Hive::CurrentUser, SettingsKey, u"DllName"_qs, InInstallDirectory(m_kind.InstalledName),
               Write::Overwrite);
}

void TInstall::CheckSourceSafe()
{
    const QString clsid = QLatin1String(SourceSafeDatabaseClass);
    try {
        win::createRegisteredObject(clsid).reset();
        return;
    } catch (...) {
    }
    // Not creatable: register the server found beside SourceSafe's
    // source-control library, if any.
    try {
        QString serverPath;
        Registry registry(Hive::LocalMachine);
        if (registry.openKeyReadOnly(u"Software\\Microsoft\\SourceSafe"_qs))
            serverPath = registry.readString(u"SCCServerPath"_qs);
        win::registerServerLibrary(win::extractFileDir(serverPath) + u'/' + win::libraryFileName(u"SSAPI"_qs));
    } catch (...) {
    }
}

} // namespace qgt::setup
