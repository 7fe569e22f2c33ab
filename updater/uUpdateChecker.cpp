/*
 * Runs one update check and, when the user agrees, one installation. The constructor reads the
 * arguments, connects the HTTP transfer's signals to the status window and reads the installation.
 * Check then finishes any interrupted update and decodes the server address from the dat file. It
 * downloads the description and verifies its signature, compares its build and sequence with the
 * installed ones, asks the user, then fetches optional programs and notes around Install. Each
 * Transfer resets TransferSucceeded, Aborted, ErrorText and TransferName, which the signal
 * handlers then fill in. Every name from MakeTempName is deleted by the destructor unless it is in
 * KeptFiles, and Run turns Failed into the exit code.
 */
#include "uUpdateChecker.h"

#include "uAppStartCursor.h"
#include "uFrmStatus.h"
#include "uFrmUpdateDetails.h"
#include "uHttpTransfer.h"
#include "uInstallation.h"
#include "uReplacement.h"
#include "uUpdateDescription.h"

#include "crypt.h"
#include "vcl/Application.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"
#include "win/PrivateTemp.h"
#include "win/Processes.h"
#include "win/VersionString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QUrl>

#include <cmath>
#include <stdexcept>

using namespace qgt::vcl;

namespace {

// MB_SYSTEMMODAL: the message stays above every window, as nothing of the
// IDE may hide it.
constexpr int SystemModal = 0x1000;

// Serves as the temporary file's name and as the file name that the description's signed comment
// must carry.
const QString UpdateFileName = QStringLiteral("Update.ini");
const QString SignatureSuffix = QStringLiteral(".minisig");

// What a server may send before the signed description says more: the
// description itself is a few hundred bytes, its address a line.
constexpr qint64 MaxDescriptionSize = 64 * 1024;
// Only this many bytes of the dat file are read and decoded.
constexpr qint64 MaxAddressFileSize = 4096;

} // namespace

// ---------------------------------------------------------------------------
// Creation

TUpdateChecker::TUpdateChecker(const QStringList &arguments, const TUpdaterSetup &setup)
    : Http(std::make_unique<THttpTransfer>()), FrmStatus(std::make_unique<TFrmStatus>()), Setup(setup)
{
    // QStringList::value gives an empty string for a missing argument, so short lists never throw
    // here.
    IdeKey = arguments.value(0);
    bool isNumber = false;
    // A non-numeric or negative id falls back to 0, so "abc" and "-5" both give 0.
    IdeProcessId = arguments.value(1).toLongLong(&isNumber);
    if (!isNumber || IdeProcessId < 0)
        IdeProcessId = 0;
    // The third argument is compared without case, so "quiet" also silences the check.
    Quiet = arguments.value(2).compare(QLatin1String("QUIET"), Qt::CaseInsensitive) == 0;
    // A missing or unreadable key leaves PublicKey empty, and FetchSignature then refuses every
    // file.
    PublicKey = TMinisignPublicKey::FromText(Setup.PublicKey);

    RunFolder = qgt::win::makePrivateRunFolder(QStringLiteral("QGTUpd"));
    // Aborted is set before the transfer is aborted, so Transfer reports Aborted even when Get
    // ends with another outcome.
    FrmStatus->OnCancel = [this] {
        Aborted = true;
        Http->Abort();
    };

    // FrmStatus is the context object, so these handlers are disconnected when the window is
    // destroyed.
    QObject::connect(Http.get(), &THttpTransfer::HostResolved, FrmStatus.get(), [this] {
        SetProgress(10);
        SetStatus(QStringLiteral("Host Resolved..."));
    });
    QObject::connect(Http.get(), &THttpTransfer::Connected, FrmStatus.get(), [this] {
        SetProgress(20);
        SetStatus(QStringLiteral("Connected..."));
    });
    QObject::connect(
        Http.get(), &THttpTransfer::PacketReceived, FrmStatus.get(), [this](qint64 received, qint64 total) {
            // Progress runs from 30 to 100 while downloading, and total + 1 avoids a division by
            // zero. With 500 of 999 bytes the value is 30 + 35 = 65. With an unknown total of 0
            // and 500 bytes received it would be 35030, which SetProgress clamps to 100.
            SetProgress(30 + int(std::lround(70.0 * double(received) / double(total + 1))));
            // Integer division, so 1999 bytes show as 1 KB.
            FrmStatus->StatusBar->setPanelText(1, QString::number(received / 1000) + QStringLiteral(" of ")
                                                      + QString::number(total / 1000) + QStringLiteral(" KB"));
            // Not raised on every packet, only on the state changes above.
            SetStatus(QStringLiteral("Downloading Data..."), false);
        });
    QObject::connect(Http.get(), &THttpTransfer::Success, FrmStatus.get(), [this] {
        SetProgress(100);
        SetStatus(QStringLiteral("Done."));
        TransferSucceeded = true;
    });
    // ErrorText is cleared by Transfer first, so it always describes the latest transfer.
    QObject::connect(Http.get(), &THttpTransfer::Failure, FrmStatus.get(), [this](THttpTransfer::TFailure failure) {
        switch (failure) {
        case THttpTransfer::TFailure::InvalidHost:
            ErrorText = QStringLiteral("Invalid host: ") + Http->LastHost();
            break;
        case THttpTransfer::TFailure::Redirect:
            ErrorText = QStringLiteral("The file does not exist");
            break;
        case THttpTransfer::TFailure::ConnectionFailed:
            ErrorText = QStringLiteral("Connection Failed!");
            break;
        case THttpTransfer::TFailure::TooLarge:
            // TransferName was set by Transfer before the request, so it names the file that was
            // too large.
            ErrorText = QStringLiteral("\"%1\" from the update server is larger than the update allows; its "
                                       "download was stopped")
                            .arg(TransferName);
            break;
        default:
            ErrorText = QStringLiteral("Download Failed");
            break;
        }
    });

    // Must come after IdeKey is set, since the installation is looked up by that key.
    ReadInstallation();
}

TUpdateChecker::~TUpdateChecker()
{
    for (const QString &file : std::as_const(TempFiles)) {
        // The readme and the RunAfter program stay for the processes that use them.
        if (!KeptFiles.contains(file))
            QFile::remove(file);
    }
    // The folder goes too, unless the RunAfter program is still in it.
    QDir().rmdir(RunFolder);
}

void TUpdateChecker::ReadInstallation()
{
    // Also called again after a repair, so that InstallPath and Version follow the repaired
    // installation.
    Installation = TInstallation::Read(IdeKey);
    InstallPath = Installation.Path;
    Version = Installation.Version;
}

QString TUpdateChecker::DecodeAddress(const QByteArray &content, quint16 key)
{
    QByteArray plain = qgt::crypt::UnscrambleWithKey(content, key);
    // Anything from the first zero byte on is dropped, and trimming removes surrounding whitespace
    // and line ends.
    const qsizetype zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    return QString::fromUtf8(plain).trimmed();
}

QString TUpdateChecker::BackupName(const QString &target) { return TReplacement::BackupName(target); }

// ---------------------------------------------------------------------------
// Program

int TUpdateChecker::RunRepair(const QString &ideKey)
{
    const TInstallation installation = TInstallation::Read(ideKey);
    // An installation that cannot be found is reported with its own problem text and exit code 1.
    if (!installation.Usable()) {
        messageBox(installation.Problem + QStringLiteral(". Nothing was repaired."), QStringLiteral("Auto Update"),
                   MB_ICONSTOP | SystemModal);
        return 1;
    }
    const TReplacementOutcome outcome = TReplacement::Repair(installation.Path, ideKey);
    // Nothing means no interrupted update was found, so repair stays silent and succeeds.
    if (outcome.Kind == TReplacementOutcome::TKind::Nothing)
        return 0;
    const bool failed = outcome.Kind == TReplacementOutcome::TKind::Failed;
    messageBox(RepairReport(outcome, ideKey), QStringLiteral("Auto Update"),
               (failed ? MB_ICONSTOP : MB_ICONINFORMATION) | SystemModal);
    return failed ? 1 : 0;
}

int TUpdateChecker::Run(const QStringList &arguments, const TUpdaterSetup &setup)
{
    // Exactly "--repair <key>" repairs; any other list of fewer than two arguments does nothing
    // and exits 0.
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--repair"))
        return RunRepair(arguments[1]);
    if (arguments.size() < 2)
        return 0;
    std::unique_ptr<TUpdateChecker> checker;
    try {
        checker = std::make_unique<TUpdateChecker>(arguments, setup);
    } catch (const std::exception &e) {
        // Errors from creation are shown even for a quiet run, because the checker does not exist
        // yet.
        messageBox(QString::fromUtf8(e.what()), QStringLiteral("Auto Update"), MB_ICONSTOP | SystemModal);
        return 1;
    }
    try {
        // Exceptions from Check, such as an unreadable dat file, are shown unless Quiet, and the
        // exit code is 1 either way.
        checker->Check();
    } catch (const std::exception &e) {
        if (!checker->Quiet)
            messageBox(QString::fromUtf8(e.what()), QStringLiteral("Auto Update"), MB_ICONSTOP | SystemModal);
        return 1;
    }
    return checker->Failed ? 1 : 0;
}

// The mask 0xF0 picks the icon bits and 0x0F picks the button bits. MB_OK is zero, so a stop
// message with Yes/No buttons does not set Failed.
int TUpdateChecker::Message(const QString &text, int flags, const QString &caption)
{
    // A plain message with the stop icon tells of a failure that ends the
    // run; the exit code says so too.
    if ((flags & 0xF0) == MB_ICONSTOP && (flags & 0x0F) == MB_OK)
        Failed = true;
    return messageBox(text, caption, flags | SystemModal);
}

void TUpdateChecker::Report(const QString &text, int flags)
{
    // When quiet, nothing is shown, but a stop still sets Failed so that the exit code reports it.
    // Information messages leave the exit code at 0.
    if (!Quiet)
        Message(text, flags);
    else if ((flags & 0xF0) == MB_ICONSTOP)
        Failed = true;
}

// ---------------------------------------------------------------------------
// Transfers

QString TUpdateChecker::MakeTempName(const QString &name)
{
    // Each name is recorded so that the destructor removes it.
    const QString path = qgt::win::createTempFile(RunFolder, name);
    TempFiles << path;
    return path;
}

void TUpdateChecker::DeleteTempFile(const QString &path)
{
    // The name stays in TempFiles, so the destructor's later remove just finds nothing.
    if (!path.isEmpty())
        QFile::remove(path);
}

void TUpdateChecker::SetStatus(const QString &text, bool raise)
{
    FrmStatus->setWindowTitle(text);
    FrmStatus->setToolTip(text); // the application's hint
    Application::instance().setTitle(text);
    FrmStatus->repaint();
    // A hidden window is only retitled, never brought forward.
    if (raise && FrmStatus->isVisible())
        FrmStatus->raise();
    FrmStatus->AnnounceStatus(text);
}

void TUpdateChecker::SetProgress(int percent) { FrmStatus->pbProgress->setValue(std::clamp(percent, 0, 100)); }

void TUpdateChecker::ShowStatusWindow()
{
    // Progress restarts at 0 each time the window appears.
    FrmStatus->pbProgress->setValue(0);
    FrmStatus->aniUpdStatus->SetActive(true);
    FrmStatus->ShowCentred();
}

void TUpdateChecker::HideStatusWindow()
{
    FrmStatus->aniUpdStatus->SetActive(false);
    FrmStatus->hide();
}

TUpdateChecker::TTransfer TUpdateChecker::Transfer(const QString &url, const QString &file, bool show, qint64 maxBytes)
{
    // Resetting the shared state first makes the signal handlers' values belong to this transfer
    // alone.
    TransferSucceeded = false;
    Aborted = false;
    ErrorText.clear();
    TransferName = QUrl(url).fileName();
    // A window that is already open is reused, so transfers in a row share it without resetting
    // the progress.
    if (show && !FrmStatus->isVisible())
        ShowStatusWindow();
    const THttpTransfer::TOutcome outcome = Http->Get(QUrl(url), file, maxBytes);
    // The Aborted flag covers a cancel that made Get end with some other outcome.
    if (outcome == THttpTransfer::TOutcome::Aborted || Aborted)
        return TTransfer::Aborted;
    return outcome == THttpTransfer::TOutcome::Succeeded ? TTransfer::Succeeded : TTransfer::Failed;
}

TUpdateChecker::TTransfer TUpdateChecker::TransferSized(const QString &url, const QString &file, bool show, qint64 size)
{
    // Passing the expected size as the limit stops a larger file early with TooLarge. A smaller
    // file is caught below: for an expected 1000 bytes, 990 received fails with the message.
    const TTransfer transfer = Transfer(url, file, show, size);
    if (transfer != TTransfer::Succeeded)
        return transfer;
    const qint64 received = QFileInfo(file).size();
    if (received == size)
        return transfer;
    ErrorText = QStringLiteral("\"%1\" from the update server has %2 bytes, not the %3 the update gives")
                    .arg(TransferName)
                    .arg(received)
                    .arg(size);
    // Kept in step with the returned result.
    TransferSucceeded = false;
    return TTransfer::Failed;
}

QString TUpdateChecker::TransferErrorText() const
{
    return ErrorText + QStringLiteral("\rError Number:") + QString::number(Http->LastErrorNumber());
}

QString TUpdateChecker::SignatureMessage(const QString &name, const QString &reason) const
{
    return QStringLiteral("The file \"%1\" from the update server failed the authenticity check: %2. It was not "
                          "used.")
        .arg(name, reason);
}

QString TUpdateChecker::FetchSignature(const QString &url, const QString &file, const QString &name, bool show,
                                       QString &signature)
{
    // Without a key no signature can hold, so no downloaded file is ever used.
    if (!PublicKey)
        return SignatureMessage(name, QStringLiteral("this copy of QGTUpd carries no publisher key"));
    // For example, "Update.ini" gets "Update.ini.minisig" in the same private folder.
    signature = MakeTempName(QFileInfo(file).fileName() + SignatureSuffix);
    const TTransfer transfer = Transfer(url + SignatureSuffix, signature, show, MaxSignatureFileSize);
    // Callers compare this exact text to choose the information icon, so it must match their
    // literal.
    if (transfer == TTransfer::Aborted)
        return QStringLiteral("Update aborted");
    if (transfer == TTransfer::Failed)
        return SignatureMessage(name, QStringLiteral("its signature could not be downloaded (") + ErrorText
                                          + QLatin1Char(')'));
    return {};
}

QString TUpdateChecker::FetchAndVerify(const QString &url, const QString &file, const QString &name, bool show)
{
    QString signature;
    if (const QString failed = FetchSignature(url, file, name, show, signature); !failed.isEmpty())
        return failed;
    // The expected comment is built from the name, the described build and the IDE key. A genuine
    // file signed for another build or IDE therefore fails. Update must already be set, which only
    // happens after ReadVerifiedDescription.
    const TSignatureResult result =
        VerifyMinisignFile(file, signature, *PublicKey, UpdateTrustedComment(name, Update->Build, IdeKey));
    DeleteTempFile(signature);
    return result.Valid ? QString() : SignatureMessage(name, result.Reason);
}

QString TUpdateChecker::ReadVerifiedDescription(const QString &address, const QString &iniFile)
{
    // Nothing of the description is read before its signature holds and
    // names it, this IDE's channel and the build it describes.
    QString signature;
    if (const QString failed = FetchSignature(address, iniFile, UpdateFileName, !Quiet, signature); !failed.isEmpty())
        return failed;
    // The build is not known before the file is read, so the trusted comment is returned to be
    // parsed instead of compared.
    const TSignatureResult result = VerifyMinisignFileComment(iniFile, signature, *PublicKey);
    DeleteTempFile(signature);
    if (!result.Valid)
        return SignatureMessage(UpdateFileName, result.Reason);
    const std::optional<TUpdateComment> comment = TUpdateComment::Parse(result.TrustedComment);
    // The file name and IDE key are checked now; the build can only be checked after reading.
    if (!comment || comment->File != UpdateFileName || comment->IdeKey != IdeKey)
        return SignatureMessage(UpdateFileName, QStringLiteral("the signature is for \"%1\", not for the update "
                                                               "description of %2")
                                                    .arg(result.TrustedComment, IdeKey));
    // Update is set even when a later check refuses it.
    Update = std::make_unique<TUpdateDescription>(TUpdateDescription::Read(iniFile, IdeKey));
    if (Update->Build != comment->Build)
        return SignatureMessage(UpdateFileName, QStringLiteral("its signature names build \"%1\", the description "
                                                               "build \"%2\"")
                                                    .arg(comment->Build, Update->Build));
    // A negative sequence means the description gives none, and StaleDescription needs one to
    // compare.
    if (Update->Sequence < 0)
        return QStringLiteral("The update description has no sequence number, so it cannot be told from an older "
                              "one. Nothing was downloaded.");
    if (const QString refused = Update->CheckNames(); !refused.isEmpty())
        return refused;
    // Empty when the sizes are acceptable, which makes the whole description acceptable.
    return Update->CheckSizes();
}

// ---------------------------------------------------------------------------
// Check

void TUpdateChecker::Check()
{
    // Files are replaced only in an installation Setup made and QGTUpd can
    // find again; without one there is nothing to compare or update.
    if (!Installation.Usable()) {
        Report(Installation.Problem + QStringLiteral(". Nothing was updated."), MB_ICONSTOP);
        return;
    }
    // An update that was interrupted is finished or undone first: only a
    // whole installation can be compared with the server's build.
    if (TInstallJournal::ExistsIn(InstallPath)) {
        // A failed repair goes through Message, not Report, so it is shown even when quiet.
        const TReplacementOutcome repaired = TReplacement::Repair(InstallPath, IdeKey);
        if (repaired.Kind == TReplacementOutcome::TKind::Failed) {
            Message(RepairReport(repaired, IdeKey), MB_ICONSTOP);
            return;
        }
        // The repair may have changed the installed files and version.
        ReadInstallation();
    }
    FrmStatus->aniUpdStatus->SetKind(TAnimate::TKind::FindComputer);
    const QString iniFile = MakeTempName(UpdateFileName);
    QString address;
    TTransfer transfer;
    {
        // The cursor is restored when the block ends, also when the dat file cannot be read and
        // the code throws.
        AppStartCursor cursor;
        const QString datFile = qgt::win::joinPath(Setup.ProgramFolder, QStringLiteral("QGTUpd.dat"));
        QFile dat(datFile);
        if (!dat.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Cannot read %1: %2").arg(datFile, dat.errorString()).toStdString());
        address = DecodeAddress(dat.read(MaxAddressFileSize), Setup.DatKey);
        transfer = Transfer(address, iniFile, !Quiet, MaxDescriptionSize);
        HideStatusWindow();
    }
    if (transfer == TTransfer::Aborted) {
        Report(QStringLiteral("Update aborted"), MB_ICONINFORMATION);
        return;
    }
    if (transfer == TTransfer::Failed) {
        Report(TransferErrorText(), MB_ICONSTOP);
        return;
    }

    const QString refused = ReadVerifiedDescription(address, iniFile);
    HideStatusWindow();
    // The description is already read into Update, so the file goes now whatever the outcome.
    DeleteTempFile(iniFile);
    if (!refused.isEmpty()) {
        // An abort during the signature download counts as information, not failure.
        Report(refused, refused == QLatin1String("Update aborted") ? MB_ICONINFORMATION : MB_ICONSTOP);
        return;
    }

    QString showBefore;
    // Notes that fail to download or verify are skipped without a message.
    if (!Update->ShowBefore.isEmpty() && !Update->Build.isEmpty()) {
        const QString file = MakeTempName(Update->ShowBefore);
        if (TransferSized(Update->Url + Update->ShowBefore, file, !Quiet, Update->ShowBeforeSize)
                == TTransfer::Succeeded
            && FetchAndVerify(Update->Url + Update->ShowBefore, file, Update->ShowBefore, !Quiet).isEmpty())
            showBefore = file; // notes that fail their check are simply not shown
        HideStatusWindow();
    }
    // Files and CFiles are paired by index: the download name under Url, and the target it
    // replaces.
    for (int i = 0; i < Update->Files.size(); ++i) {
        DownloadList << Update->Url + Update->Files[i];
        TargetList << Update->CFiles[i];
    }

    if (Update->Build.isEmpty()) {
        Report(QStringLiteral("Could not download update details. Please try again"), MB_ICONSTOP);
        return;
    }
    // A description with nothing for this IDE (another channel's, or an
    // empty one) has nothing to install, so it neither offers an update nor
    // says that the installation is up to date.
    if (Update->Files.isEmpty()) {
        Report(QStringLiteral("The update server offers build %1 without any file for %2. Nothing was "
                              "installed.")
                   .arg(Update->Build, IdeKey),
               MB_ICONSTOP);
        return;
    }
    // A matching build is reported as up to date before its sequence is checked.
    if (Update->Build == Version) {
        Report(QStringLiteral("Quillgate is updated."), MB_ICONINFORMATION);
        return;
    }
    if (const QString stale = StaleDescription(); !stale.isEmpty()) {
        Report(stale, MB_ICONSTOP);
        return;
    }

    // Report now always shows messages, and any stop also sets Failed through Message.
    Quiet = false; // an update exists: from here on everything is shown
    TFrmUpdateDetails details;
    details.Init(Version, Update->Build, showBefore);
    // Any answer but Yes ends the run with exit code 0.
    if (showModal(&details) != mrYes)
        return;

    if (!Update->RunBefore.isEmpty()) {
        // FetchAuxiliary has already shown why it returned empty.
        const QString program = FetchAuxiliary(Update->RunBefore, Update->RunBeforeSize);
        if (program.isEmpty())
            return;
        // RunBefore gets the program's own command line, and a start failure ends the run before
        // anything is installed.
        if (!RunVerifiedProgram(program, Setup.CommandLine))
            return;
    }

    if (!Install())
        return;

    // These are fetched only after a successful install. A failed fetch shows its message but
    // leaves the installation in place.
    const QString runAfter =
        Update->RunAfter.isEmpty() ? QString() : FetchAuxiliary(Update->RunAfter, Update->RunAfterSize);
    const QString showAfter =
        Update->ShowAfter.isEmpty() ? QString() : FetchAuxiliary(Update->ShowAfter, Update->ShowAfterSize);
    if (!showAfter.isEmpty()
        && Message(QStringLiteral("Would you like to view the 'Readme' file?"), MB_YESNO | MB_ICONQUESTION,
                   QStringLiteral("Auto update"))
               == mrYes) {
        try {
            qgt::win::startProgram(Setup.TextViewer, {showAfter});
            // The file is kept only once the viewer has started.
            KeptFiles << showAfter; // the viewer opens it after we have gone
        } catch (const qgt::win::ProcessStartError &e) {
            Message(e.message(), MB_ICONSTOP);
        }
    }
    if (!runAfter.isEmpty()) {
        // Kept so that neither the file nor its folder is deleted while it runs. It receives this
        // process id first, then the command line.
        KeptFiles << runAfter;
        RunVerifiedProgram(runAfter,
                           QStringList{QString::number(QCoreApplication::applicationPid())} + Setup.CommandLine);
    }
}

QString TUpdateChecker::StaleDescription() const
{
    // The sequence of the last update installed was that of the installed
    // build: a lower one is older, and an equal one naming another build is
    // no newer either (a replay, or an installation by Setup since).
    if (!Installation.Sequence || Update->Sequence > *Installation.Sequence)
        return {};
    return QStringLiteral("The update server offers build %1 (update %2), which is not newer than the update "
                          "installed last (update %3). It was not installed.")
        .arg(Update->Build)
        .arg(Update->Sequence)
        .arg(*Installation.Sequence);
}

QString TUpdateChecker::FetchAuxiliary(const QString &name, qint64 size)
{
    const QString file = MakeTempName(name);
    const QString url = Update->Url + name;
    const TTransfer transfer = TransferSized(url, file, true, size);
    if (transfer != TTransfer::Succeeded) {
        HideStatusWindow();
        // A cancel is information, and any other failure is a stop that sets Failed.
        Message(transfer == TTransfer::Aborted ? QStringLiteral("Update aborted") : TransferErrorText(),
                transfer == TTransfer::Aborted ? MB_ICONINFORMATION : MB_ICONSTOP);
        return {};
    }
    const QString failed = FetchAndVerify(url, file, name, true);
    HideStatusWindow();
    if (!failed.isEmpty()) {
        // A file that failed verification is deleted at once, not left until the destructor.
        DeleteTempFile(file);
        Message(failed, failed == QLatin1String("Update aborted") ? MB_ICONINFORMATION : MB_ICONSTOP);
        return {};
    }
    return file;
}

bool TUpdateChecker::RunVerifiedProgram(const QString &file, const QStringList &arguments)
{
    // Read, write and execute for the owner let the downloaded program be started.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    try {
        qgt::win::startProgram(file, arguments);
        return true;
    } catch (const qgt::win::ProcessStartError &e) {
        Message(e.message(), MB_ICONSTOP);
        return false;
    }
}
