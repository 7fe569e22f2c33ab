// One installation (created by the installer dialog's OK and freed when it
// ends): copies the distribution's files from the distribution folder into
// the install directory and Setup itself into the Windows directory as
// "QuillUnins", writes the registry values the IDE, the add-in, the update
// checker and the uninstaller read, and makes sure SourceSafe's automation
// server can be created. Three steps in this order: files, registry,
// SourceSafe.
//
// The install directory is the text as typed made absolute (uInstallFolder.h);
// it is joined to file names as directory + "/" + name everywhere, so a
// trailing separator is kept (and doubled in the joined paths) as the user
// typed it.
//
// Errors: vcl::Exception "Unable to create directory" when the directory
// text is empty or the folder cannot be made; vcl::Exception before
// anything is copied when the folder holds another IDE's installation
// (uInstallFolder.h); vcl::Exception naming every file that could not be
// copied (a file of the distribution that is there but cannot be
// installed, the add-in or entry library missing from the distribution,
// the uninstaller), thrown after all copies were tried and before anything
// is registered; reg::RegistryError when a value cannot be written. What
// was done before stays. Texts and pictures missing from the distribution
// are skipped; the help value and the SourceSafe step fail silently.
#pragma once

#include "uProductKind.h"

#include <QString>
#include <QStringList>

namespace qgt::setup {

// Where the installation takes its files from and puts the uninstaller.
struct TInstallPlaces {
    QString SourceFolder;     // the distribution folder (Setup's current directory)
    QString WindowsDirectory; // receives "QuillUnins"
    QString SetupProgram;     // the program copied as "QuillUnins"
};

class TInstall {
public:
    TInstall(const QString &installDirectory, const TProductKind &kind, const TInstallPlaces &places);

    void Run(); // the three steps under the hourglass

    // The steps, in the order Run calls them.
    void CopyFiles();
    void WriteRegistry();
    void CheckSourceSafe();

    // The files of the distribution, in the order they are copied, relative
    // to the distribution folder: the texts, the manual with the pictures it
    // shows, the syntax lists, the update checker and its data file, the
    // add-in library, its map file, the entry library, and the shared
    // libraries the programs need to run from the install folder alone.
    QStringList DistributionFiles() const;

    // The fields, as the dialog's directory text made them (the directory
    // absolute).
    const QString InstallDirectory;
    const QString SettingsKey; // "\Software\Tessaline\Quillgate\" + IDE key
    const QString IdeVcsKey;   // "Software\Borland\" + IDE key + "\Version Control"
    const int Family;

private:
    QString InInstallDirectory(const QString &name) const; // directory + "/" + name
    void MakeInstallDirectory();
    void ForgetInterruptedUpdate(); // the update checker's journal and staged files
    const TProductKind &m_kind;
    const TInstallPlaces m_places;
};

// The pictures and pages a manual page refers to by relative address (src
// and href attributes), as paths relative to its folder. Addresses with a
// scheme, an absolute path, a "..", a query or only an anchor are left out.
QStringList ManualReferences(const QString &manualPath);

// Copies `source` over `target` (beside it first, then renamed into place,
// so a library a running program has loaded is replaced, not overwritten in
// place). Makes the target's folder. Empty when it worked, else why not.
QString ReplaceFile(const QString &source, const QString &target);

} // namespace qgt::setup
