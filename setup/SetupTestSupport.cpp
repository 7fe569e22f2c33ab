/*
 * Builds the setting every installer test runs in: a temporary folder plus a private registry
 * whose values for the Windows and program-files folders point into it. On top of that come small
 * helpers for the registry and for files. readValue tells a missing key or value (nullopt) from an
 * empty string, and fileText gives an empty string for an unreadable file. writeFile creates any
 * missing parent folders first. makeDistribution lays out a folder shaped like a real
 * distribution. placesFor turns such a folder into the install places Setup works with.
 */
#include "SetupTestSupport.h"

#include "win/SystemFolders.h"

#include <QDir>
#include <QFile>

namespace qgt::setup::test {

using qgt::reg::Hive;
using qgt::reg::Registry;

// Creates both folders, records them under the registry values for the Windows and program-files
// folders, and creates the help key. Code that asks the registry for these folders is thereby sent
// into the temporary root.
SetupPlaces::SetupPlaces()
{
    QDir().mkpath(windowsDir());
    QDir().mkpath(programFiles());
    writeValue(Hive::LocalMachine, QLatin1String(win::WindowsVersionKey), QLatin1String(win::WindowsDirectoryValue),
               windowsDir());
    writeValue(Hive::LocalMachine, QLatin1String(win::CurrentVersionKey), QLatin1String(win::ProgramFilesValue),
               programFiles());
    Registry(Hive::LocalMachine).createKey(QLatin1String(win::WindowsHelpKey));
}

QString SetupPlaces::makeDistribution(const QString &name, const QString &library, const QString &tag)
{
    const QString folder = path(name);
    QDir().mkpath(folder + u"/pictures"_qs);
    // The library's name decides the others. For "VssD3.so", `base` is "VssD3", so the map is
    // "VssD3.map". mid(3, 2) gives "D3", so the entry library is "QGTD3.so".
    const QString base = library.left(library.lastIndexOf(u'.'));
    const QString entry = u"QGT"_qs + library.mid(3, 2) + u".so"_qs;
    const QString map = base + u".map"_qs;
    for (const QString &file :
         {u"Readme.txt"_qs, u"License.txt"_qs, u"pictures/menu.png"_qs, u"Syntax.ini"_qs, u"QGTUpd"_qs,
          u"QGTUpd.dat"_qs, library, map, entry, u"Setup"_qs, u"libqgtsample.so"_qs})
        writeFile(folder + u'/' + file, (file + u' ' + tag).toUtf8());
    // The manual holds an in-page anchor, a local picture, an external link and a picture outside
    // the distribution folder.
    writeFile(folder + u"/Quill.html"_qs,
              "<html><body><a href=\"#install\">Installing</a><img src=\"pictures/menu.png\">"
              "<a href=\"https://example.com/\">site</a><img src=\"../outside.png\"></body></html>");
    return folder;
}

TInstallPlaces SetupPlaces::placesFor(const QString &distribution) const
{
    return {distribution, windowsDir(), distribution + u"/Setup"_qs};
}

std::optional<QString> readValue(Hive hive, const QString &key, const QString &name)
{
    Registry registry(hive);
    // Gives nullopt when the key cannot be opened for reading or the value is absent. Only an
    // existing value is read, even an empty one.
    if (!registry.openKeyReadOnly(key) || !registry.valueExists(name))
        return std::nullopt;
    return registry.readString(name);
}

void writeValue(Hive hive, const QString &key, const QString &name, const QString &value)
{
    Registry registry(hive);
    // Neither opening nor writing is checked. A failure shows up only as a wrong value read later.
    registry.openKey(key, true);
    registry.writeString(name, value);
}

bool keyExists(Hive hive, const QString &key) { return Registry(hive).keyExists(key); }

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString &path, const QByteArray &content)
{
    // The parent folder is the part before the last '/'. A failed open leaves the file unwritten
    // without any report.
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

} // namespace qgt::setup::test
