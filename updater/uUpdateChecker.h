// TUpdateChecker: one run of QGTUpd. Reads the installation of the add-in
// for one IDE, fetches the update description from the publisher's server,
// offers a different build, downloads it, checks every file's signature,
// waits for the IDE to close and replaces the installed files, keeping the
// previous version of each as "<name>old<ext>".
//
// Command line: QGTUpd <IDE key> <IDE process id> [Quiet]. Quiet silences
// only what happens before an update is found. QGTUpd --repair <IDE key>
// finishes or undoes an interrupted update (the entry library runs it
// before it loads the add-in); a check does the same first.
//
// Every question and message goes through the UI seam; temporary files
// live in a private folder of this run and are deleted when the checker is
// destroyed (the RunAfter program stays: it is running).
#pragma once

#include "uInstallation.h"
#include "uMinisign.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TFrmStatus;
struct TReplacementOutcome;
class THttpTransfer;
struct TUpdateDescription;

// What the program brings along besides its arguments.
struct TUpdaterSetup {
    QString ProgramFolder;                           // where "QGTUpd.dat" lives
    QString PublicKey;                               // the publisher's minisign public key; empty: none
    quint16 DatKey = 0;                              // start key of the scrambled "QGTUpd.dat"
    QStringList CommandLine;                         // the program's whole command line, program first
    QString TextViewer = QStringLiteral("xdg-open"); // shows the readme
};

class TUpdateChecker {
public:
    // `arguments` without the program name. Reads the installation; throws
    // std::runtime_error when the private temporary folder cannot be made.
    TUpdateChecker(const QStringList &arguments, const TUpdaterSetup &setup);
    ~TUpdateChecker();
    TUpdateChecker(const TUpdateChecker &) = delete;
    TUpdateChecker &operator=(const TUpdateChecker &) = delete;

    // The whole check and, when the user agrees, the installation.
    void Check();

    // The program: nothing without two arguments; errors of the creation
    // always shown, errors of the check unless Quiet. Returns the exit code:
    // 0 when the check ended normally, 1 when a failure ended it.
    // "--repair <IDE key>" runs RunRepair instead.
    static int Run(const QStringList &arguments, const TUpdaterSetup &setup);

    // Finishes or undoes an update of the installation for `ideKey` that was
    // interrupted (uReplacement.h), saying what it did; silent when there
    // was none. Returns 0, or 1 when the installation is still mixed.
    static int RunRepair(const QString &ideKey);

    // Decodes QGTUpd.dat's content: the scrambler's decoding from `key`,
    // cut at the first zero.
    static QString DecodeAddress(const QByteArray &content, quint16 key);

    // "VssD3.so" -> "VssD3old.so" (in the same folder).
    static QString BackupName(const QString &target);

    // Read-only views for tests and the gallery.
    TFrmStatus *StatusWindow() const { return FrmStatus.get(); }
    QString InstalledVersion() const { return Version; }
    bool IsQuiet() const { return Quiet; }
    qint64 IdeProcess() const { return IdeProcessId; }
    QString TempFolder() const { return RunFolder; }

private:
    enum class TTransfer { Succeeded, Aborted, Failed };

    void ReadInstallation();
    QString MakeTempName(const QString &name);
    void DeleteTempFile(const QString &path);

    // One GET into `file` of at most `maxBytes`; the progress window shows
    // it when `show`.
    TTransfer Transfer(const QString &url, const QString &file, bool show, qint64 maxBytes);
    // The same for a file whose size the signed description gives: a file
    // of another size fails.
    TTransfer TransferSized(const QString &url, const QString &file, bool show, qint64 size);
    // The file's ".minisig" next to it on the server into `signature`.
    // Empty when it came; otherwise the message to show.
    QString FetchSignature(const QString &url, const QString &file, const QString &name, bool show, QString &signature);
    // The file's ".minisig", then the check against the comment this build
    // and IDE give its name. Empty when the signature holds; otherwise the
    // message to show.
    QString FetchAndVerify(const QString &url, const QString &file, const QString &name, bool show);
    // Checks the downloaded description's signature, then reads it into
    // Update. Empty when it can be believed; otherwise the message to show.
    QString ReadVerifiedDescription(const QString &address, const QString &iniFile);
    QString SignatureMessage(const QString &name, const QString &reason) const;
    QString TransferErrorText() const;

    void SetStatus(const QString &text, bool raise = true);
    void SetProgress(int percent);
    void ShowStatusWindow();
    void HideStatusWindow();

    // Downloads and verifies an optional auxiliary file; empty when not set,
    // not fetched or not genuine (a message has been shown then).
    QString FetchAuxiliary(const QString &name, qint64 size);
    // Empty when the description is newer than the update installed last;
    // otherwise the message that refuses it.
    QString StaleDescription() const;
    bool RunVerifiedProgram(const QString &file, const QStringList &arguments);

    bool Install();
    bool DownloadFiles();
    bool VerifyDownloads();
    bool ExpandFiles();
    bool WaitForIde();
    bool ReplaceFiles();
    // Tells what a replacement or repair that did not complete left behind;
    // true when it completed (or there was nothing to do).
    bool ReportReplacement(const TReplacementOutcome &outcome, const QString &ideKey);

    int Message(const QString &text, int flags, const QString &caption = QStringLiteral("Auto Update"));
    // A message of the phase before an update is found: shown unless Quiet.
    void Report(const QString &text, int flags);

    // Fields in the order the program keeps them.
    std::unique_ptr<THttpTransfer> Http;
    QString IdeKey;
    QString Version;
    std::unique_ptr<TFrmStatus> FrmStatus;
    bool TransferSucceeded = false;
    int FilesDownloaded = 0;
    QString InstallPath;
    QStringList DownloadList;
    QStringList TargetList;
    qint64 IdeProcessId = 0;
    bool Quiet = false;

    TUpdaterSetup Setup;
    TInstallation Installation;
    std::optional<TMinisignPublicKey> PublicKey;
    std::unique_ptr<TUpdateDescription> Update;
    QString RunFolder;
    QStringList TempFiles; // every temporary file handed out
    QStringList KeptFiles; // RunAfter program and readme, left for their processes
    QString ErrorText;     // the last transfer's failure
    QString TransferName;  // the file name of the last transfer's address
    bool Aborted = false;
    bool Failed = false; // a failure ended the run (the exit code)
};
