// The installation half of TUpdateChecker: download every file of the
// build, check every signature, expand, wait for the IDE to close and
// replace the installed files.
#include "uUpdateChecker.h"

#include "uAppStartCursor.h"
#include "uFrmStatus.h"
#include "uHttpTransfer.h"
#include "uReplacement.h"
#include "uUpdateDescription.h"

#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"
#include "win/Processes.h"
#include "win/Szdd.h"

#include <QFile>
#include <QFileInfo>

using namespace qgt::vcl;

namespace {

// Added to a file's URL to fetch its signature, and to the local download path to find that
// signature again when checking.
const QString SignatureSuffix = QStringLiteral(".minisig");
// Milliseconds given to the IDE process to end after each OK, before the user is asked again.
constexpr int IdeClosingMs = 2000;

} // namespace

// ---------------------------------------------------------------------------
// Install

bool TUpdateChecker::Install()
{
    FrmStatus->aniUpdStatus->SetKind(TAnimate::TKind::FileCopy);
    // The steps run in this order and stop at the first failure, each with its own message.
    // Nothing is expanded before every signature is checked, and installed files are touched only
    // once the IDE is gone.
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
    // DownloadList, TargetList, Update->Sizes, Update->Files and Update->CFiles are all indexed by
    // the same i, here and in the later steps.
    const int count = int(DownloadList.size());
    // With nothing listed, success is reported without any message.
    if (count == 0)
        return true;
    TTransfer last = TTransfer::Succeeded;
    for (int i = 0; i < count; ++i) {
        AppStartCursor cursor;
        FrmStatus->StatusBar->setPanelText(1, {});
        FrmStatus->StatusBar->setPanelText(0, QStringLiteral("File: ") + QString::number(i + 1) + QStringLiteral(" of ")
                                                  + QString::number(count) + QStringLiteral(" files"));
        const QString url = DownloadList[i];
        // The compressed download gets a temporary name made from the target name plus ".z", so
        // "VssD3.so" gives one made from "VssD3.so.z".
        const QString file = MakeTempName(TargetList[i] + QStringLiteral(".z"));
        // The size listed for this file in the update description is passed along with it.
        last = TransferSized(url, file, true, Update->Sizes[i]);
        ++FilesDownloaded;
        // From here on the entry holds the local path, which VerifyDownloads and ExpandFiles read,
        // even when this transfer failed.
        DownloadList[i] = file;
        if (last != TTransfer::Succeeded)
            break;
        // The signature travels with the file; it is checked with the others.
        const QString signature = MakeTempName(QFileInfo(file).fileName() + SignatureSuffix);
        // The signature is fetched from the file's URL plus the suffix, limited to
        // MaxSignatureFileSize.
        last = Transfer(url + SignatureSuffix, signature, true, MaxSignatureFileSize);
        if (last != TTransfer::Succeeded)
            break;
    }
    // The status window is hidden before any message box appears.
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
    // Any other outcome, or a count short of the list, fails here without a message of its own.
    return TransferSucceeded && FilesDownloaded == count;
}

bool TUpdateChecker::VerifyDownloads()
{
    // Before anything is expanded or replaced: every file must be genuine.
    for (int i = 0; i < DownloadList.size(); ++i) {
        // The description's own file name is used both in messages and in the expected trusted
        // comment. This ties the signature to this name, this build and this IDE key.
        const QString name = Update->Files[i];
        TSignatureResult result;
        if (PublicKey)
            result = VerifyMinisignFile(DownloadList[i], DownloadList[i] + SignatureSuffix, *PublicKey,
                                        UpdateTrustedComment(name, Update->Build, IdeKey));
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
        // Each file expands to a temporary name made from its target. TargetList[i] then holds
        // that expanded path, which ReplaceFiles installs.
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
    // Only the part before the first backslash is shown: "Delphi\3.0" gives "Delphi".
    const QString ideName = IdeKey.section(QLatin1Char('\\'), 0, 0);
    const QString request = QStringLiteral("Quillgate's 'AutoUpdate' will now update your software\rPlease close ")
                            + ideName + QStringLiteral(" and press ok");
    // With no process id, the user's OK is the only sign that the IDE is closed, and Cancel ends
    // the update.
    if (IdeProcessId == 0)
        return Message(request, MB_OKCANCEL | MB_ICONINFORMATION) == mrOk;
    // Each round asks the user, then waits up to IdeClosingMs. The loop ends only when the process
    // is gone or the user cancels.
    while (qgt::win::processRunning(IdeProcessId)) {
        if (Message(request, MB_OKCANCEL | MB_ICONINFORMATION) != mrOk)
            return false;
        // An IDE told to close takes a moment to end: it is given that
        // before the user is asked again.
        qgt::win::waitForProcessEnd(IdeProcessId, IdeClosingMs);
    }
    return true;
}

bool TUpdateChecker::ReplaceFiles()
{
    QList<TReplacement::TFile> files;
    for (int i = 0; i < TargetList.size(); ++i)
        files.append({Update->CFiles[i], TargetList[i]});
    TReplacement replacement(InstallPath, IdeKey, Update->Build, qint32(Update->Sequence));
    // Stage and Commit both use this on each failure they meet. True, from Retry, means try again.
    const auto retry = [this](const QString &failure) {
        return Message(failure, MB_RETRYCANCEL | MB_ICONSTOP) == mrRetry;
    };
    // If staging fails, Commit never runs.
    if (!replacement.Stage(files, retry)) {
        Message(QStringLiteral("The update was not completed. No installed file was changed."), MB_ICONSTOP);
        return false;
    }
    return ReportReplacement(replacement.Commit(retry), IdeKey);
}

bool TUpdateChecker::ReportReplacement(const TReplacementOutcome &outcome, const QString &ideKey)
{
    switch (outcome.Kind) {
    case TReplacementOutcome::TKind::Nothing:
    // Having nothing to replace counts as success, just as a completed replacement does.
    case TReplacementOutcome::TKind::Completed:
        return true;
    case TReplacementOutcome::TKind::RolledBack:
        Message(QStringLiteral("The update was not completed. The files it had replaced were restored."), MB_ICONSTOP);
        return false;
    case TReplacementOutcome::TKind::Failed:
        Message(RepairReport(outcome, ideKey), MB_ICONSTOP);
        return false;
    }
    // Reached only for a Kind outside the four listed cases.
    return false;
}
