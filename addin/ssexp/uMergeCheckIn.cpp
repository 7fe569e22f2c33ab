/*
 * Merges a check-out that started before the file's latest version. MergeStaleCheckIns picks the
 * explorer rows that the logged user holds and whose base version is older than the latest.
 * MergeAndCheckIn fetches both versions into a scratch folder, reads the working file, builds the
 * model and shows the merge window modally. The window's OnSave calls SaveMergedCheckIn, which
 * checks the latest version again, runs SS Merge on a copy once, writes the result over the
 * working file and runs SS Checkin. Every failure is an EQGTException carrying its reason.
 */
#include "uMergeCheckIn.h"

#include "SSAuto.h"
#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uFrmExplorer.h"
#include "diffview/uSSDiffRunner.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"
#include "uFrmMerge.h"
#include "vcl/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EQGTException(
            QStringLiteral("Can not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // An empty file gives an empty array here, not an error.
    return file.readAll();
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
    // Whole or not at all: the user's file is never left half written.
    QSaveFile file(path);
    // A short write counts as a failure too. Without a commit, QSaveFile drops its temporary file
    // and the target keeps its old bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EQGTException(
            QStringLiteral("Can not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

QByteArray versionText(IVSSItem &item, int version, const QString &folder)
{
    // Each version gets its own name, v<version>, so that base and latest can share one scratch
    // folder.
    QString path = QDir(folder).filePath(QStringLiteral("v%1").arg(version));
    item.VersionedItem(QString::number(version))->FetchFile(path, VSSFLAG_REPREPLACE);
    return readWhole(path);
}

// A folder only this user can enter (mkdtemp), removed with its files.
std::unique_ptr<QTemporaryDir> scratchFolder()
{
    // QTemporaryDir replaces the XXXXXX in the name. The folder and everything in it go away when
    // the unique_ptr is destroyed, on return or on a throw.
    auto scratch = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("ssmerge-XXXXXX")));
    if (!scratch->isValid())
        throw EQGTException(QStringLiteral("Can not make a temporary folder: ") + scratch->errorString());
    return scratch;
}

} // namespace

TMergeCheckout MergeCheckoutOf(IVSSItem &item, const QString &user)
{
    TMergeCheckout checkout;
    // LatestVersion is set even when no record matches, but BaseVersion then stays 0, so
    // NeedsMerge is false.
    checkout.LatestVersion = item.LatestVersion();
    auto records = item.CheckoutRecords();
    // When there are no records, count is 0, the loop is skipped and the default check-out comes
    // back. The entries are numbered from 1.
    const int count = records ? records->EntryCount() : 0;
    for (int entry = 1; entry <= count; ++entry) {
        auto record = records->EntryAt(entry);
        // Holder names match without regard to case, and the first record of the user wins.
        if (record->HolderName().compare(user, Qt::CaseInsensitive) == 0) {
            checkout.BaseVersion = record->HolderVersion();
            checkout.LocalPath = record->LocalPath();
            break;
        }
    }
    return checkout;
}

void SaveMergedCheckIn(IVSSItem &item, const TMergeCheckout &checkout, const QByteArray &yours,
                       const QByteArray &merged, const QByteArray &result, const QString &comment, const QString &ssExe,
                       bool &mergeRecorded)
{
    const QString itemPath = item.ItemPath();
    const int waitMs = QGTGlobals().ProcessWaitMs;
    const int latest = item.LatestVersion();
    // A check-in made while the window was open fails here, before anything is written. For
    // example, the window opens on latest 2 and someone else checks in 3, so latest is 3 and the
    // message names version 3.
    if (latest != checkout.LatestVersion)
        throw EQGTException(QStringLiteral("Version %1 of %2 was checked in while you merged: cancel, then check "
                                           "the file in again to merge its changes too")
                                .arg(latest)
                                .arg(itemPath));
    const std::unique_ptr<QTemporaryDir> scratch = scratchFolder();
    // The window's lambda holds mergeRecorded by reference, so after a check-in that failed, a
    // second try skips SS Merge and only writes and checks in again.
    if (!mergeRecorded) {
        // SS Merge works on a copy: the working file stays as the user left
        // it until the result replaces it whole.
        const QString copy = QDir(scratch->path()).filePath(item.ShortName());
        // The copy carries the item's short name inside the scratch folder, because -GL points SS
        // Merge at that folder.
        writeWhole(copy, yours);
        QString refusal;
        try {
            RunSourceSafeWith(ssExe, waitMs,
                              {QStringLiteral("Merge"), itemPath, QStringLiteral("-GL") + scratch->path()});
        } catch (const EQGTException &e) {
            // Conflicts end SS Merge with 100 too; the copy tells which.
            refusal = e.message();
        }
        // If the copy equals the model's starting merge, SS Merge's failure is ignored, since
        // conflicts end it that way too. If the copy differs, SS's own refusal is thrown, or a
        // general message when SS raised no error.
        if (readWhole(copy) != merged)
            throw EQGTException(
                refusal.isEmpty()
                    ? QStringLiteral("SourceSafe merged %1 differently: cancel and merge again").arg(itemPath)
                    : refusal);
        mergeRecorded = true;
    }
    // The result replaces the working file before the check-in runs, so when Checkin then fails,
    // the file holds the result.
    writeWhole(checkout.LocalPath, result);
    QString commentSwitch = QStringLiteral("-C-");
    // A comment that is empty or only whitespace gives -C-. Any other comment travels in a file,
    // named with -C@.
    if (!comment.trimmed().isEmpty()) {
        const QString commentFile = QDir(scratch->path()).filePath(QStringLiteral("comment.txt"));
        writeWhole(commentFile, comment.toUtf8());
        commentSwitch = QStringLiteral("-C@") + commentFile;
    }
    RunSourceSafeWith(ssExe, waitMs,
                      {QStringLiteral("Checkin"), itemPath,
                       QStringLiteral("-GL") + QFileInfo(checkout.LocalPath).absolutePath(), QStringLiteral("-MR"),
                       QStringLiteral("-I-N"), commentSwitch});
}

bool MergeAndCheckIn(const std::shared_ptr<IVSSItem> &item, const TMergeCheckout &checkout)
{
    const QString itemPath = item->ItemPath();
    const std::unique_ptr<QTemporaryDir> scratch = scratchFolder();
    // Both versions are fetched through the automation interface into one scratch folder. That
    // folder and its files are removed when this function returns.
    const QByteArray base = versionText(*item, checkout.BaseVersion, scratch->path());
    const QByteArray theirs = versionText(*item, checkout.LatestVersion, scratch->path());
    const QByteArray yours = readWhole(checkout.LocalPath);
    // The file is refused when the item says it is binary, or when any of the three texts holds a
    // NUL byte.
    if (item->IsBinaryFile() || base.contains('\0') || theirs.contains('\0') || yours.contains('\0'))
        throw EQGTException(QStringLiteral("Version %1 of %2 was checked in since your check-out, and a binary file "
                                           "can not be merged: undo your check-out, check the file out again and "
                                           "make your change anew")
                                .arg(checkout.LatestVersion)
                                .arg(itemPath));

    auto model = std::make_unique<TMergeModel>(base, theirs, yours, checkout.BaseVersion, checkout.LatestVersion);
    // The starting merge is taken before the window can change the model, so that
    // SaveMergedCheckIn can compare SS Merge's copy with it.
    const QByteArray merged = model->ResultBytes();
    const QString local = QDir::toNativeSeparators(checkout.LocalPath);
    const QStringList captions{QStringLiteral("Version %1 (checked out)").arg(checkout.BaseVersion),
                               QStringLiteral("Version %1 (latest in SourceSafe)").arg(checkout.LatestVersion),
                               QStringLiteral("Yours: ") + local, QStringLiteral("Result, saved to ") + local};
    TQGTFormPtr<TFrmMerge> window = TQGTForm::Make<TFrmMerge>(std::move(model), item->ShortName(), captions);
    window->setWindowTitle(QStringLiteral("Merge ") + itemPath);
    const QString ssExe = QGTRegFactory().CreateSourceSafeSettings()->SourceSafeExe();
    bool mergeRecorded = false;
    // The lambda holds references to this function's locals. It stays valid because showModal
    // returns before they go out of scope.
    window->OnSave = [&](const QByteArray &result, const QString &comment) {
        SaveMergedCheckIn(*item, checkout, yours, merged, result, comment, ssExe, mergeRecorded);
    };
    // Only a dialog result of mrOk counts as checked in.
    return qgt::vcl::showModal(window.get()) == qgt::vcl::mrOk;
}

QList<int> MergeStaleCheckIns(TFrmExplorer &explorer, const QList<int> &rows)
{
    QList<int> rest;
    // Without a database, the user name is empty.
    const QString user = explorer.Database() ? explorer.Database()->LoggedUser() : QString();
    for (const int row : rows) {
        // A row not checked out by this user gets no item and a default check-out, so it goes back
        // to the caller.
        std::shared_ptr<IVSSItem> item =
            explorer.RowStatus(row) == TFrmExplorer::rsCheckedOutMe ? explorer.RowItem(row) : nullptr;
        const TMergeCheckout checkout = item ? MergeCheckoutOf(*item, user) : TMergeCheckout{};
        // Only rows that need a merge are held back. Those rows are never returned, whether their
        // merge saved, was cancelled or failed.
        if (!checkout.NeedsMerge()) {
            rest << row;
            continue;
        }
        // Each failure is shown in its own box, and the loop goes on with the next row.
        try {
            MergeAndCheckIn(item, checkout);
        } catch (const qgt::vcl::Exception &e) {
            qgt::vcl::messageBox(e.message(), QGTGlobals().ProductName, qgt::vcl::MB_ICONSTOP);
        } catch (const EVSSAutomationError &e) {
            qgt::vcl::messageBox(e.message(), QGTGlobals().ProductName, qgt::vcl::MB_ICONSTOP);
        }
    }
    return rest;
}
