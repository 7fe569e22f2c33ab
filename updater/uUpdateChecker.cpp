#include "uUpdateChecker.h"

#include "uFrmStatus.h"
#include "uFrmUpdateDetails.h"
#include "uHttpTransfer.h"
#include "uInstallation.h"
#include "uUpdateDescription.h"

#include "crypt.h"
#include "vcl/Application.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"
#include "win/PrivateTemp.h"
#include "win/Processes.h"
#include "win/Szdd.h"
#include "win/VersionString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressBar>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace qgt::vcl;

namespace {

// MB_SYSTEMMODAL: the message stays above every window, as nothing of the
// IDE may hide it.
constexpr int SystemModal = 0x1000;

const QString SettingsRoot = QStringLiteral("Software\\Tessaline\\Quillgate\\");
const QString UpdateFileName = QStringLiteral("Update.ini");
const QString SignatureSuffix = QStringLiteral(".minisig");

// The application-start cursor for the lifetime of the guard.
class AppStartCursor {
public:
    AppStartCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~AppStartCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

// ---------------------------------------------------------------------------
// Creation

TUpdateChecker::TUpdateChecker(const QStringList &arguments, const TUpdaterSetup &setup)
    : Http(std::make_unique<THttpTransfer>()), FrmStatus(std::make_unique<TFrmStatus>()), Setup(setup)
{
    IdeKey = arguments.value(0);
    bool isNumber = false;
    IdeProcessId = arguments.value(1).toLongLong(&isNumber);
    if (!isNumber || IdeProcessId < 0)
        IdeProcessId = 0;
    Quiet = arguments.value(2).compare(QLatin1String("QUIET"), Qt::CaseInsensitive) == 0;
    PublicKey = TMinisignPublicKey::FromText(Setup.PublicKey);

    RunFolder = qgt::win::makePrivateRunFolder(QStringLiteral("QGTUpd"));
    FrmStatus->OnCancel = [this] {
        Aborted = true;
        Http->Abort();
    };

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
            SetProgress(30 + int(std::lround(70.0 * double(received) / double(total + 1))));
            FrmStatus->StatusBar->setPanelText(1, QString::number(received / 1000) + QStringLiteral(" of ")
                                                      + QString::number(total / 1000) + QStringLiteral(" KB"));
            SetStatus(QStringLiteral("Downloading Data..."), false);
        });
    QObject::connect(Http.get(), &THttpTransfer::Success, FrmStatus.get(), [this] {
        SetProgress(100);
        SetStatus(QStringLiteral("Done."));
        TransferSucceeded = true;
    });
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
        default:
            ErrorText = QStringLiteral("Download Failed");
            break;
        }
    });

    ReadInstallation();
}

TUpdateChecker::~TUpdateChecker()
{
    for (const QString &file : std::as_const(TempFiles)) {
        if (!KeptFiles.contains(file))
            QFile::remove(file);
    }
    // The folder goes too, unless the RunAfter program is still in it.
    QDir().rmdir(RunFolder);
}

void TUpdateChecker::ReadInstallation()
{
    Installation = TInstallation::Read(IdeKey);
    InstallPath = Installation.Path;
    Version = Installation.Version;
}

QString TUpdateChecker::DecodeAddress(const QByteArray &content, quint16 key)
{
    QByteArray plain = qgt::crypt::UnscrambleWithKey(content, key);
    const qsizetype zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    return QString::fromUtf8(plain).trimmed();
}

QString TUpdateChecker::BackupName(const QString &target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString backup = dot > 0 ? QString(name.left(dot) + QStringLiteral("old") + name.mid(dot))
                                   : QString(name + QStringLiteral("old"));
    return qgt::win::joinPath(info.path(), backup);
}

// ---------------------------------------------------------------------------
// Program

int TUpdateChecker::Run(const QStringList &arguments, const TUpdaterSetup &setup)
{
    if (arguments.size() < 2)
        return 0;
    std::unique_ptr<TUpdateChecker> checker;
    try {
        checker = std::make_unique<TUpdateChecker>(arguments, setup);
    } catch (const std::exception &e) {
        messageBox(QString::fromUtf8(e.what()), QStringLiteral("Auto Update"), MB_ICONSTOP | SystemModal);
        return 1;
    }
    try {
        checker->Check();
    } catch (const std::exception &e) {
        if (!checker->Quiet)
            messageBox(QString::fromUtf8(e.what()), QStringLiteral("Auto Update"), MB_ICONSTOP | SystemModal);
        return 1;
    }
    return 0;
}

int TUpdateChecker::Message(const QString &text, int flags, const QString &caption)
{
    return messageBox(text, caption, flags | SystemModal);
}

// ---------------------------------------------------------------------------
// Transfers

QString TUpdateChecker::MakeTempName(const QString &name)
{
    const QString path = qgt::win::createTempFile(RunFolder, name);
    TempFiles << path;
    return path;
}

void TUpdateChecker::DeleteTempFile(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

void TUpdateChecker::SetStatus(const QString &text, bool raise)
{
    FrmStatus->setWindowTitle(text);
    FrmStatus->setToolTip(text); // the application's hint
    Application::instance().setTitle(text);
    FrmStatus->repaint();
    if (raise && FrmStatus->isVisible())
        FrmStatus->raise();
    FrmStatus->AnnounceStatus(text);
}

void TUpdateChecker::SetProgress(int percent) { FrmStatus->pbProgress->setValue(std::clamp(percent, 0, 100)); }

void TUpdateChecker::ShowStatusWindow()
{
    FrmStatus->pbProgress->setValue(0);
    FrmStatus->aniUpdStatus->SetActive(true);
    FrmStatus->ShowCentred();
}

void TUpdateChecker::HideStatusWindow()
{
    FrmStatus->aniUpdStatus->SetActive(false);
    FrmStatus->hide();
}

TUpdateChecker::TTransfer TUpdateChecker::Transfer(const QString &url, const QString &file, bool show)
{
    TransferSucceeded = false;
    Aborted = false;
    ErrorText.clear();
    if (show && !FrmStatus->isVisible())
        ShowStatusWindow();
    const THttpTransfer::TOutcome outcome = Http->Get(QUrl(url), file);
    if (outcome == THttpTransfer::TOutcome::Aborted || Aborted)
        return TTransfer::Aborted;
    return outcome == THttpTransfer::TOutcome::Succeeded ? TTransfer::Succeeded : TTransfer::Failed;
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

QString TUpdateChecker::FetchAndVerify(const QString &url, const QString &file, const QString &name, bool show)
{
    if (!PublicKey)
        return SignatureMessage(name, QStringLiteral("this copy of QGTUpd carries no publisher key"));
    const QString signature = MakeTempName(QFileInfo(file).fileName() + SignatureSuffix);
    const TTransfer transfer = Transfer(url + SignatureSuffix, signature, show);
    if (transfer == TTransfer::Aborted)
        return QStringLiteral("Update aborted");
    if (transfer == TTransfer::Failed)
        return SignatureMessage(name, QStringLiteral("its signature could not be downloaded (") + ErrorText
                                          + QLatin1Char(')'));
    const TSignatureResult result =
        VerifyMinisignFile(file, signature, *PublicKey, UpdateTrustedComment(name, Update ? Update->Build : QString()));
    DeleteTempFile(signature);
    return result.Valid ? QString() : SignatureMessage(name, result.Reason);
}

// ---------------------------------------------------------------------------
// Check

void TUpdateChecker::Check()
{
    // Files are replaced only in an installation Setup made and QGTUpd can
    // find again; without one there is nothing to compare or update.
    if (!Installation.Usable()) {
        if (!Quiet)
            Message(Installation.Problem + QStringLiteral(". Nothing was updated."), MB_ICONSTOP);
        return;
    }
    FrmStatus->aniUpdStatus->SetKind(TAnimate::TKind::FindComputer);
    const QString iniFile = MakeTempName(UpdateFileName);
    QString address;
    TTransfer transfer;
    {
        AppStartCursor cursor;
        const QString datFile = qgt::win::joinPath(Setup.ProgramFolder, QStringLiteral("QGTUpd.dat"));
        QFile dat(datFile);
        if (!dat.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Cannot read %1: %2").arg(datFile, dat.errorString()).toStdString());
        address = DecodeAddress(dat.readAll(), Setup.DatKey);
        transfer = Transfer(address, iniFile, !Quiet);
        HideStatusWindow();
    }
    if (transfer == TTransfer::Aborted) {
        if (!Quiet)
            Message(QStringLiteral("Update aborted"), MB_ICONINFORMATION);
        return;
    }
    if (transfer == TTransfer::Failed) {
        if (!Quiet)
            Message(TransferErrorText(), MB_ICONSTOP);
        return;
    }

    // The description is believed only when its signature names it and the
    // build it describes.
    Update = std::make_unique<TUpdateDescription>(TUpdateDescription::Read(iniFile, IdeKey));
    const QString iniSignature = FetchAndVerify(address, iniFile, UpdateFileName, !Quiet);
    HideStatusWindow();
    DeleteTempFile(iniFile);
    if (!iniSignature.isEmpty()) {
        if (!Quiet)
            Message(iniSignature, iniSignature == QLatin1String("Update aborted") ? MB_ICONINFORMATION : MB_ICONSTOP);
        return;
    }
    if (const QString refused = Update->CheckNames(); !refused.isEmpty()) {
        if (!Quiet)
            Message(refused, MB_ICONSTOP);
        return;
    }

    QString showBefore;
    if (!Update->ShowBefore.isEmpty() && !Update->Build.isEmpty()) {
        const QString file = MakeTempName(Update->ShowBefore);
        if (Transfer(Update->Url + Update->ShowBefore, file, !Quiet) == TTransfer::Succeeded
            && FetchAndVerify(Update->Url + Update->ShowBefore, file, Update->ShowBefore, !Quiet).isEmpty())
            showBefore = file; // notes that fail their check are simply not shown
        HideStatusWindow();
    }
    for (int i = 0; i < Update->Files.size(); ++i) {
        DownloadList << Update->Url + Update->Files[i];
        TargetList << Update->CFiles[i];
    }

    if (Update->Build.isEmpty()) {
        if (!Quiet)
            Message(QStringLiteral("Could not download update details. Please try again"), MB_ICONSTOP);
        return;
    }
    if (Update->Build == Version) {
        if (!Quiet)
            Message(QStringLiteral("Quillgate is updated."), MB_ICONINFORMATION);
        return;
    }

    Quiet = false; // an update exists: from here on everything is shown
    TFrmUpdateDetails details;
    details.Init(Version, Update->Build, showBefore);
    if (showModal(&details) != mrYes)
        return;

    if (!Update->RunBefore.isEmpty()) {
        const QString program = FetchAuxiliary(Update->RunBefore);
        if (program.isEmpty())
            return;
        if (!RunVerifiedProgram(program, Setup.CommandLine))
            return;
    }

    if (!Install())
        return;

    const QString runAfter = Update->RunAfter.isEmpty() ? QString() : FetchAuxiliary(Update->RunAfter);
    const QString showAfter = Update->ShowAfter.isEmpty() ? QString() : FetchAuxiliary(Update->ShowAfter);
    if (!showAfter.isEmpty()
        && Message(QStringLiteral("Would you like to view the 'Readme' file?"), MB_YESNO | MB_ICONQUESTION,
                   QStringLiteral("Auto update"))
               == mrYes) {
        try {
            qgt::win::startProgram(Setup.TextViewer, {showAfter});
            KeptFiles << showAfter; // the viewer opens it after we have gone
        } catch (const qgt::win::ProcessStartError &e) {
            Message(e.message(), MB_ICONSTOP);
        }
    }
    if (!runAfter.isEmpty()) {
        KeptFiles << runAfter;
        RunVerifiedProgram(runAfter,
                           QStringList{QString::number(QCoreApplication::applicationPid())} + Setup.CommandLine);
    }
}

QString TUpdateChecker::FetchAuxiliary(const QString &name)
{
    const QString file = MakeTempName(name);
    const QString url = Update->Url + name;
    const TTransfer transfer = Transfer(url, file, true);
    if (transfer != TTransfer::Succeeded) {
        HideStatusWindow();
        Message(transfer == TTransfer::Aborted ? QStringLiteral("Update aborted") : TransferErrorText(),
                transfer == TTransfer::Aborted ? MB_ICONINFORMATION : MB_ICONSTOP);
        return {};
    }
    const QString failed = FetchAndVerify(url, file, name, true);
    HideStatusWindow();
    if (!failed.isEmpty()) {
        DeleteTempFile(file);
        Message(failed, failed == QLatin1String("Update aborted") ? MB_ICONINFORMATION : MB_ICONSTOP);
        return {};
    }
    return file;
}

bool TUpdateChecker::RunVerifiedProgram(const QString &file, const QStringList &arguments)
{
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    try {
        qgt::win::startProgram(file, arguments);
        return true;
    } catch (const qgt::win::ProcessStartError &e) {
        Message(e.message(), MB_ICONSTOP);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Install

bool TUpdateChecker::Install()
{
    FrmStatus->aniUpdStatus->SetKind(TAnimate::TKind::FileCopy);
    if (!DownloadFiles())
        return false;
    if (!VerifyDownloads() || !ExpandFiles())
        return false;
    if (!WaitForIde())
        return false;
    if (!ReplaceFiles())
        return false;
    Message(QStringLiteral("Quillgate is now updated!"), MB_ICONINFORMATION);
    return true;
}

bool TUpdateChecker::DownloadFiles()
{
    const int count = int(DownloadList.size());
    if (count == 0)
        return true;
    TTransfer last = TTransfer::Succeeded;
    for (int i = 0; i < count; ++i) {
        AppStartCursor cursor;
        FrmStatus->StatusBar->setPanelText(1, {});
        FrmStatus->StatusBar->setPanelText(0, QStringLiteral("File: ") + QString::number(i + 1) + QStringLiteral(" of ")
                                                  + QString::number(count) + QStringLiteral(" files"));
        const QString url = DownloadList[i];
        const QString file = MakeTempName(TargetList[i] + QStringLiteral(".z"));
        last = Transfer(url, file, true);
        ++FilesDownloaded;
        DownloadList[i] = file;
        if (last != TTransfer::Succeeded)
            break;
        // The signature travels with the file; it is checked with the others.
        const QString signature = MakeTempName(QFileInfo(file).fileName() + SignatureSuffix);
        last = Transfer(url + SignatureSuffix, signature, true);
        if (last != TTransfer::Succeeded)
            break;
    }
    HideStatusWindow();
    // Unlike an aborted check, an aborted download is told with the stop
    // icon, as a failed one is.
    if (last == TTransfer::Aborted) {
        Message(QStringLiteral("Update aborted"), MB_ICONSTOP);
        return false;
    }
    if (last == TTransfer::Failed) {
        Message(TransferErrorText(), MB_ICONSTOP);
        return false;
    }
    return TransferSucceeded && FilesDownloaded == count;
}

bool TUpdateChecker::VerifyDownloads()
{
    // Before anything is expanded or replaced: every file must be genuine.
    for (int i = 0; i < DownloadList.size(); ++i) {
        const QString name = Update->Files[i];
        TSignatureResult result;
        if (PublicKey)
            result = VerifyMinisignFile(DownloadList[i], DownloadList[i] + SignatureSuffix, *PublicKey,
                                        UpdateTrustedComment(name, Update->Build));
        else
            result.Reason = QStringLiteral("this copy of QGTUpd carries no publisher key");
        if (!result.Valid) {
            Message(SignatureMessage(name, result.Reason) + QStringLiteral(" No installed file was changed."),
                    MB_ICONSTOP);
            return false;
        }
    }
    return true;
}

bool TUpdateChecker::ExpandFiles()
{
    for (int i = 0; i < DownloadList.size(); ++i) {
        const QString expanded = MakeTempName(TargetList[i]);
        try {
            qgt::win::expandFile(DownloadList[i], expanded);
        } catch (const qgt::win::SzddError &e) {
            Message(QString::fromUtf8(e.what()) + QStringLiteral("\rNo installed file was changed."), MB_ICONSTOP);
            return false;
        }
        TargetList[i] = expanded;
    }
    return true;
}

bool TUpdateChecker::WaitForIde()
{
    const QString ideName = IdeKey.section(QLatin1Char('\\'), 0, 0);
    const QString request = QStringLiteral("Quillgate's 'AutoUpdate' will now update your software\rPlease close ")
                            + ideName + QStringLiteral(" and press ok");
    if (IdeProcessId == 0)
        return Message(request, MB_OKCANCEL | MB_ICONINFORMATION) == mrOk;
    while (qgt::win::processRunning(IdeProcessId)) {
        if (Message(request, MB_OKCANCEL | MB_ICONINFORMATION) != mrOk)
            return false;
    }
    return true;
}

bool TUpdateChecker::ReplaceFiles()
{
    // (target, whether it existed before) of every file replaced so far, to
    // put back when the user gives up on one.
    QList<std::pair<QString, bool>> replaced;
    for (int i = 0; i < TargetList.size(); ++i) {
        const QString target = qgt::win::joinPath(InstallPath, Update->CFiles[i]);
        bool existed = false;
        for (QString failure; !(failure = ReplaceOne(TargetList[i], target, existed)).isEmpty();) {
            if (Message(failure, MB_RETRYCANCEL | MB_ICONSTOP) != mrRetry) {
                RestoreReplaced(replaced);
                Message(QStringLiteral("The update was not completed. The files it had replaced were restored."),
                        MB_ICONSTOP);
                return false;
            }
        }
        replaced.append({target, existed});
    }
    return true;
}

QString TUpdateChecker::ReplaceOne(const QString &source, const QString &target, bool &existed)
{
    const QFileInfo targetInfo(target);
    existed = targetInfo.exists() || targetInfo.isSymLink();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther;
    if (existed) {
        if (!targetInfo.isFile())
            return QStringLiteral("Cannot replace %1: %2").arg(target, SystemText(EISDIR));
        permissions = QFile::permissions(target);
        const QString backup = BackupName(target);
        QFile::remove(backup); // an older backup is overwritten
        QFile original(target);
        if (!original.copy(backup))
            return QStringLiteral("Cannot copy %1 to %2: %3").arg(target, backup, original.errorString());
    }
    // The new file is written beside the target and renamed over it, so the
    // target is at every moment either the old file or the whole new one.
    const QString staging = target + QStringLiteral(".qgtnew");
    QFile::remove(staging);
    QFile update(source);
    if (!update.copy(staging))
        return QStringLiteral("Cannot copy %1 to %2: %3").arg(source, staging, update.errorString());
    QFile::setPermissions(staging, permissions);
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString failure = QStringLiteral("Cannot replace %1: %2").arg(target, SystemText(errno));
        QFile::remove(staging);
        return failure;
    }
    return {};
}

void TUpdateChecker::RestoreReplaced(const QList<std::pair<QString, bool>> &replaced)
{
    for (const auto &[target, existed] : replaced) {
        if (!existed) {
            QFile::remove(target);
            continue;
        }
        const QString backup = BackupName(target);
        const QString staging = target + QStringLiteral(".qgtnew");
        QFile::remove(staging);
        if (QFile::copy(backup, staging)) {
            QFile::setPermissions(staging, QFile::permissions(backup));
            std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData());
        }
    }
}
