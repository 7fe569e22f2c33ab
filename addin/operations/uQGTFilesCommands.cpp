/*
 * Carries out the file commands. Each public command hands RunCommand a builder for its scope, an
 * operation and a DialogKind. RunCommand builds the list under an hourglass through BuildFiles,
 * which sets the command's project and current item as context and the operation as filter, then
 * either shows a file-list dialog or runs the operation at once. Both paths attach a log window to
 * the operation first and bring the current file's editor forward at the end. SyncOnOpen and
 * SyncOnClose build the same way but ask a yes/no question first, and ShowHistory builds without a
 * filter.
 */
#include "uQGTFilesCommands.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uFrmAdvanced.h"
#include "dialogs/uFrmExecuteLog.h"
#include "dialogs/uFrmFileList.h"
#include "dialogs/uFrmHistory.h"
#include "dialogs/uQGTFormFactory.h"
#include "IdeInterfaces.h"
#include "operations/uQGTExecute.h"
#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTFileListBuilder.h"
#include "operations/uQGTFileListBuilderFactory.h"
#include "operations/uQGTSyncListBuilders.h"
#include "sourcesafe/uQGTAssert.h"
#include "sourcesafe/uQGTProjects.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/Hourglass.h"
#include "vcl/Ui.h"

#include <QFileInfo>

// Keeps the addresses of the three factory singletons and starts with an empty Selection of its
// own.
TQGTFilesCommands::TQGTFilesCommands()
    : Builders(&QGTFileListBuilderFactory()), Forms(&TQGTFormFactory::_Instance()), Operations(&QGTExecuteFactory()),
      Selection(QGTFactory().CreateItems())
{
}

TQGTFilesCommands::~TQGTFilesCommands() = default;

void TQGTFilesCommands::SetSelectionMode(unsigned char mode) { SelectionMode = mode; }

// Replaces Selection with copies of the given items; null leaves Selection empty but still
// switches to smSelection.
void TQGTFilesCommands::SetSelection(TQGTItems *items)
{
    Selection->ClearItems();
    if (items)
        for (int i = 0; i < items->ItemCount(); ++i)
            Selection->AddItemCopy(items->ItemAt(i));
    SelectionMode = smSelection;
}

void TQGTFilesCommands::SetProject(TQGTProject *project) { CmdProject = project; }

// Holds an independent copy, so the caller's item may go away; null drops the previous current
// item.
void TQGTFilesCommands::SetCurrentItem(TQGTItem *item) { CmdItem = item ? QGTFactory().CopyItem(*item) : nullptr; }

// ---------------------------------------------------------------------------
// The commands

namespace {
// The dialog captions; the tests compare them verbatim.
const QString GetCaption = QStringLiteral("Get Latest Version");
const QString CheckOutCaption = QStringLiteral("Check Out");
const QString CheckInCaption = QStringLiteral("Check In");
const QString UndoCaption = QStringLiteral("Undo Check Out");
const QString AddCaption = QStringLiteral("Add To Version Control");
const QString RemoveCaption = QStringLiteral("Remove From Version Control");
const QString SynchronizeCaption = QStringLiteral("Synchronize");
const QString SyncProjectCaption = QStringLiteral("Synchronize Project");
} // namespace

// Example with X for SourceSafeName: title Proj1, 2 new and 1 changed gives "Project Proj1 has 2
// new files in X, and 1 file that has changed in X. Would you like to get these files now?".
QString SyncOnOpenQuestion(const QString &projectTitle, int newCount, int changedCount)
{
    const QString start = QStringLiteral("Project ") + projectTitle + QStringLiteral(" has");
    const QString sourceSafe = QGTGlobals().SourceSafeName;
    const QString newPart = QString::number(newCount)
                            + (newCount == 1 ? QStringLiteral(" new file in ") : QStringLiteral(" new files in "))
                            + sourceSafe;
    const QString changedPart = QString::number(changedCount)
                                + (changedCount == 1 ? QStringLiteral(" file that has changed in ")
                                                     : QStringLiteral(" files that has changed in "))
                                + sourceSafe;
    // The singular wording is used only when new and changed together come to fewer than 2, for
    // example 1 new and 0 changed.
    const QString question = newCount + changedCount < 2 ? QStringLiteral("Would you like to get this file now?")
                                                         : QStringLiteral("Would you like to get these files now?");
    // With no new files the new part is left out: 0 new and 1 changed gives "Project Proj1 has 1
    // file that has changed in X. Would you like to get this file now?".
    if (newCount <= 0)
        return start + u' ' + changedPart + QStringLiteral(". ") + question;
    QString text = start + u' ' + newPart;
    // A changed count of 0 drops the changed part, so 3 new and 0 changed stops after "3 new files
    // in X".
    if (changedCount > 0)
        text += QStringLiteral(", and ") + changedPart;
    return text + QStringLiteral(". ") + question;
}

QString SyncOnCloseQuestion(const QString &projectTitle)
{
    return QStringLiteral("Project ") + projectTitle
           + QStringLiteral(" is not synchronized, Would you like to synchronize it now?");
}

// Each file command below differs only in the builder, the operation and the dialog kind it passes
// to RunCommand.
void TQGTFilesCommands::GetAllFiles(bool withDialog)
{
    RunCommand(Builders->MakeAllSourceSafeFilesBuilder(), Operations->MakeGet(),
               {ListKind::NoComment, PanelKind::Get, GetCaption}, withDialog);
}

void TQGTFilesCommands::GetCurrentFile(bool withDialog)
{
    RunCommand(Builders->MakeCurrentFileBuilder(), Operations->MakeGet(),
               {ListKind::NoComment, PanelKind::Get, GetCaption}, withDialog);
}

void TQGTFilesCommands::GetDifferentFiles(bool withDialog)
{
    RunCommand(Builders->MakeDifferentFilesBuilder(), Operations->MakeGet(),
               {ListKind::NoComment, PanelKind::Get, GetCaption}, withDialog);
}

void TQGTFilesCommands::CheckOutCurrentFile(bool withDialog)
{
    RunCommand(Builders->MakeCurrentFileBuilder(), Operations->MakeCheckOut(),
               {ListKind::Comment, PanelKind::CheckOut, CheckOutCaption}, withDialog);
}

void TQGTFilesCommands::CheckOutAllFiles(bool withDialog)
{
    RunCommand(Builders->MakeAllSourceSafeFilesBuilder(), Operations->MakeCheckOut(),
               {ListKind::Comment, PanelKind::CheckOut, CheckOutCaption}, withDialog);
}

void TQGTFilesCommands::CheckInCurrentFile(bool withDialog)
{
    RunCommand(Builders->MakeCurrentFileBuilder(), Operations->MakeCheckIn(),
               {ListKind::CheckIn, PanelKind::None, CheckInCaption}, withDialog);
}

void TQGTFilesCommands::CheckInAllFiles(bool withDialog)
{
    RunCommand(Builders->MakeAllSourceSafeFilesBuilder(), Operations->MakeCheckIn(),
               {ListKind::CheckIn, PanelKind::None, CheckInCaption}, withDialog);
}

void TQGTFilesCommands::UndoCurrentFile(bool withDialog)
{
    RunCommand(Builders->MakeCurrentFileBuilder(), Operations->MakeUndoCheckOut(),
               {ListKind::NoComment, PanelKind::Undo, UndoCaption}, withDialog);
}

void TQGTFilesCommands::UndoAllFiles(bool withDialog)
{
    RunCommand(Builders->MakeAllSourceSafeFilesBuilder(), Operations->MakeUndoCheckOut(),
               {ListKind::NoComment, PanelKind::Undo, UndoCaption}, withDialog);
}

void TQGTFilesCommands::SynchronizeFiles(bool withDialog)
{
    RunCommand(Builders->MakeSynchronizeBuilder(), Operations->MakeSynchronize(),
               {ListKind::Synchronize, PanelKind::None, SynchronizeCaption}, withDialog);
}

void TQGTFilesCommands::AddCurrentFile(bool withDialog)
{
    RunCommand(Builders->MakeCurrentFileBuilder(), Operations->MakeAddFile(),
               {ListKind::Add, PanelKind::None, AddCaption}, withDialog);
}

// Adding all files uses the local-files builder, since the files to add need not be in SourceSafe
// yet.
void TQGTFilesCommands::AddAllFiles(bool withDialog)
{
    RunCommand(Builders->MakeAllLocalFilesBuilder(), Operations->MakeAddFile(),
               {ListKind::Add, PanelKind::None, AddCaption}, withDialog);
}

void TQGTFilesCommands::RemoveCurrentFile(bool withDialog)
{
    RunCommand(Builders->MakeCurrentFileBuilder(), Operations->MakeRemoveFile(),
               {ListKind::NoComment, PanelKind::None, RemoveCaption}, withDialog);
}

void TQGTFilesCommands::RemoveAllFiles(bool withDialog)
{
    RunCommand(Builders->MakeAllSourceSafeFilesBuilder(), Operations->MakeRemoveFile(),
               {ListKind::NoComment, PanelKind::None, RemoveCaption}, withDialog);
}

// The Get operation filters the list, and the sync-open builder is cast so the new and changed
// counts it gathers while building can be read.
void TQGTFilesCommands::SyncOnOpen()
{
    std::unique_ptr<TQGTExecute> operation = Operations->MakeGet();
    std::unique_ptr<TQGTFileListBuilder> builder = Builders->MakeSyncOpenBuilder();
    auto *counting = dynamic_cast<TQGTSyncOpenListBuilder *>(builder.get());
    // If the factory gave another kind of builder, the assertion reports it, and the return below
    // keeps the null pointer from being used.
    QGTAssert(counting != nullptr, QStringLiteral("The sync-on-open builder must count new and changed files"),
              "uQGTFilesCommands");
    std::unique_ptr<TQGTItems> files;
    {
        // The hourglass covers only the build and is gone before the question appears.
        qgt::vcl::HourglassGuard hourglass;
        files = BuildFiles(*builder, operation.get());
    }
    if (files->ItemCount() == 0 || !counting)
        return;
    OfferProjectSync(files.get(), operation.get(),
                     SyncOnOpenQuestion(ProjectTitle(), counting->NewCount, counting->ChangedCount));
}

void TQGTFilesCommands::SyncOnClose()
{
    std::unique_ptr<TQGTExecute> operation = Operations->MakeSyncClose();
    std::unique_ptr<TQGTFileListBuilder> builder = Builders->MakeSyncCloseBuilder();
    std::unique_ptr<TQGTItems> files;
    {
        qgt::vcl::HourglassGuard hourglass;
        files = BuildFiles(*builder, operation.get());
    }
    if (files->ItemCount() == 0)
        return;
    OfferProjectSync(files.get(), operation.get(), SyncOnCloseQuestion(ProjectTitle()));
}

void TQGTFilesCommands::OfferProjectSync(TQGTItems *files, TQGTExecute *operation, const QString &question)
{
    const TQGTGlobals &globals = QGTGlobals();
    // Any answer but Yes ends the offer with no dialog and no log.
    if (qgt::vcl::messageBox(question, globals.ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION)
        != qgt::vcl::mrYes)
        return;
    // The log is attached before Init hands the operation to the dialog, and it stays alive until
    // this function returns.
    TQGTFormPtr<TFrmExecuteLog> log = HandLog(operation);
    TQGTFormPtr<TFrmFileList> dialog = MakeDialog({ListKind::NoComment, PanelKind::Get, SyncProjectCaption});
    dialog->Init(files, operation);
    // Every row is ticked whatever SelectionMode says; this path leaves SelectionMode and
    // Selection untouched.
    dialog->CheckAll(true);
    dialog->UpdateStatus();
    dialog->ShowModal();
}

QString TQGTFilesCommands::ProjectTitle() const
{
    // completeBaseName strips only the last suffix, so "C:/w/Project1.dpr" gives "Project1";
    // without a project the title is empty.
    return CmdProject ? QFileInfo(CmdProject->Name).completeBaseName() : QString();
}

void TQGTFilesCommands::ShowHistory(bool all)
{
    qgt::vcl::HourglassGuard hourglass;
    std::unique_ptr<TQGTFileListBuilder> builder =
        all ? Builders->MakeAllSourceSafeFilesBuilder() : Builders->MakeProjectFilesBuilder();
    // With no operation there is no filter, so every file the builder accepts is listed.
    std::unique_ptr<TQGTItems> files = BuildFiles(*builder, nullptr);
    if (files->ItemCount() == 0) {
        qgt::vcl::messageBox(QStringLiteral("Nothing was found for this command!"), QGTGlobals().ProductName,
                             qgt::vcl::MB_ICONEXCLAMATION);
        return;
    }
    TQGTFormPtr<TFrmHistory> history = Forms->CreateHistory();
    history->setWindowTitle(QStringLiteral("Show History"));
    history->SetFiles(files.get(), CmdProject);
    // The history window selects the current file through a one-item list, which is empty when
    // there is no current item.
    std::unique_ptr<TQGTItems> current = QGTFactory().CreateItems();
    if (CmdItem)
        current->AddItemCopy(CmdItem.get());
    history->SelectFile(current.get());
    ResetSelection();
    history->ShowModal();
}

// ---------------------------------------------------------------------------
// The common run

void TQGTFilesCommands::RunCommand(std::unique_ptr<TQGTFileListBuilder> builder, std::unique_ptr<TQGTExecute> operation,
                                   const DialogKind &dialog, bool withDialog)
{
    // The builder and the operation are owned here and live until the dialog or the run is over;
    // an error from the build leaves before anything is shown.
    std::unique_ptr<TQGTItems> files;
    {
        qgt::vcl::HourglassGuard hourglass;
        files = BuildFiles(*builder, operation.get());
    }
    if (withDialog) {
        // No hourglass while the dialog waits for the user; its O&K and
        // A&pply show one for their runs.
        RunWithDialog(files.get(), operation.get(), dialog);
    } else {
        qgt::vcl::HourglassGuard hourglass;
        RunWithoutDialog(files.get(), operation.get());
    }
}

std::unique_ptr<TQGTItems> TQGTFilesCommands::BuildFiles(TQGTFileListBuilder &builder, TQGTExecute *operation)
{
    std::unique_ptr<TQGTItems> files = QGTFactory().CreateItems();
    // The context must be set before BuildList; a null operation means no filter.
    builder.SetContext(CmdProject, CmdItem.get());
    builder.SetFilter(operation);
    builder.BuildList(files.get());
    return files;
}

void TQGTFilesCommands::RunWithDialog(TQGTItems *files, TQGTExecute *operation, const DialogKind &kind)
{
    TQGTFormPtr<TFrmFileList> dialog = MakeDialog(kind);
    // On an empty list the dialog asks first; refusing ends the command with no log, no reset of
    // the preselection and no editor brought forward.
    if (files->ItemCount() == 0 && !dialog->ConfirmEmpty())
        return;
    // The log must be attached before Init so that every run from the dialog reports into it.
    TQGTFormPtr<TFrmExecuteLog> log = HandLog(operation);
    dialog->Init(files, operation);
    // Preselect reads SelectionMode and Selection, so it must run before ResetSelection clears
    // them.
    Preselect(*dialog);
    ResetSelection();
    dialog->ShowModal();
    // The dialog is destroyed before the editor is brought forward; the log lives until the
    // function returns.
    dialog.reset();
    BringEditorToFront();
}

void TQGTFilesCommands::RunWithoutDialog(TQGTItems *files, TQGTExecute *operation)
{
    TQGTFormPtr<TFrmExecuteLog> log = HandLog(operation);
    // Runs on every listed file with an empty comment.
    operation->AssignFiles(files);
    operation->Execute(QString());
    BringEditorToFront();
}

TQGTFormPtr<TFrmExecuteLog> TQGTFilesCommands::HandLog(TQGTExecute *operation)
{
    TQGTFormPtr<TFrmExecuteLog> log = Forms->CreateExecuteLog();
    // The operation keeps only a raw pointer, so the returned form must outlive its runs.
    operation->Log = log.get();
    return log;
}

TQGTFormPtr<TFrmFileList> TQGTFilesCommands::MakeDialog(const DialogKind &kind)
{
    TQGTFormPtr<TFrmFileList> dialog;
    switch (kind.list) {
    case ListKind::NoComment:
        dialog = Forms->CreateFileListNoComment(CmdProject);
        break;
    case ListKind::Comment:
        dialog = Forms->CreateFileListComment(CmdProject);
        break;
    case ListKind::CheckIn:
        dialog = Forms->CreateFileListCheckIn(CmdProject);
        break;
    case ListKind::Add:
        dialog = Forms->CreateFileListAdd(CmdProject);
        break;
    case ListKind::Synchronize:
        dialog = Forms->CreateSynchronize();
        break;
    }
    // Each advanced panel is created with the dialog passed in and then installed into it.
    switch (kind.panel) {
    case PanelKind::None:
        break;
    case PanelKind::Get:
        dialog->SetAdvancedPanel(Forms->CreateAdvancedGet(dialog.get()));
        break;
    case PanelKind::CheckOut:
        dialog->SetAdvancedPanel(Forms->CreateAdvancedCheckOut(dialog.get()));
        break;
    case PanelKind::Undo:
        dialog->SetAdvancedPanel(Forms->CreateAdvancedUndo(dialog.get()));
        break;
    }
    dialog->setWindowTitle(kind.caption);
    return dialog;
}

void TQGTFilesCommands::Preselect(TFrmFileList &dialog)
{
    // Mode 1 rebuilds Selection from the current item, leaving it empty when there is none; mode 0
    // and any unknown mode keep the dialog's own default.
    switch (SelectionMode) {
    case smCurrentItem:
        Selection->ClearItems();
        if (CmdItem)
            Selection->AddItemCopy(CmdItem.get());
        dialog.CheckItems(Selection.get());
        break;
    case smAll:
        dialog.CheckAll(true);
        break;
    case smSelection:
        dialog.CheckItems(Selection.get());
        break;
    default:
        break;
    }
}

void TQGTFilesCommands::ResetSelection()
{
    SelectionMode = smCurrentItem;
    Selection->ClearItems();
}

bool TQGTFilesCommands::IsSpecialFile(const QString &fileName)
{
    // The name is lowercased first, so "ALL.BPG" counts. suffix is the last extension, and
    // "_tlb.pas" is matched anywhere, so "Project1_TLB.pas" counts but "tlb.pas" does not.
    const QString lower = fileName.toLower();
    const QString extension = QFileInfo(lower).suffix();
    return extension == u"tlb" || extension == u"bpg" || lower.contains(u"_tlb.pas");
}

void TQGTFilesCommands::BringEditorToFront()
{
    TIToolServices *services = QGTGlobals().Services;
    // Nothing is done without a current item or without the IDE's services.
    if (!CmdItem || !services)
        return;
    const QString fileName = CmdItem->GetLocalName();
    // An item with no local name, known only in SourceSafe, has no editor to show.
    if (fileName.isEmpty() || IsSpecialFile(fileName))
        return;
    TInterfacePtr<TIModuleInterface> module(services->ModuleOfFile(fileName));
    if (module && !module->ModuleIsProject())
        module->ShowModuleSource();
}
