/*
 * Specialises the check-in dialog for adding files: it has its own title, always opens even when
 * no files were found, and shows local names relative to the project's folder. On its first show
 * it ticks keep-checked-out and runs that box's handler. Extra files picked with the Other button
 * become items, are refused if their local name is already listed or the operation does not accept
 * them, and otherwise go to ListNewItem.
 */
#include "uFrmFileListAdd.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uQGTFormFactory.h"
#include "operations/uQGTExecute.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

TQGTFormPtr<TFrmFileList> TQGTFormFactory::CreateFileListAdd(TQGTProject *project)
{
    // The form factory makes the dialog with the application as owner.
    return CreateForm<TFrmFileListAdd>(ApplicationOwner(), project);
}

TFrmFileListAdd::TFrmFileListAdd(QWidget *owner, TQGTProject *project) : TFrmFileListCheckin(owner, project)
{
    setObjectName(QStringLiteral("FrmFileListAdd"));
    setWindowTitle(QStringLiteral("Add files to source control"));
}

TFrmFileListAdd::~TFrmFileListAdd() = default;

bool TFrmFileListAdd::ConfirmEmpty() { return true; }

QString TFrmFileListAdd::projectFolder() const
{
    // With no project, or a project with an empty name, the folder is empty and names are shown as
    // full local paths.
    if (!FProject || FProject->Name.isEmpty())
        return QString();
    // A folder binding's name ends in a separator; its folder is itself.
    return QFileInfo(FProject->Name).absolutePath();
}

void TFrmFileListAdd::GetDisplayName(TQGTItem *item, QString &text)
{
    const QString local = item->GetLocalName();
    const QString folder = projectFolder();
    // For the folder "C:/Proj" and the local file "C:/Proj/src/a.cpp" the text is "src/a.cpp",
    // with separators made native.
    text = QDir::toNativeSeparators(folder.isEmpty() ? local : QDir(folder).relativeFilePath(local));
}

void TFrmFileListAdd::showEvent(QShowEvent *event)
{
    TFrmFileListCheckin::showEvent(event);
    // The flag keeps the user's later choice from being overridden when the dialog is shown again.
    if (!m_shown) {
        m_shown = true;
        chkbKeepCheckedOut->setChecked(true);
        chkbKeepCheckedOutClick();
    }
}

void TFrmFileListAdd::btnOtherClick()
{
    const QStringList files = qgt::vcl::openFiles(opendOtherCaption(), projectFolder(), QGTGlobals().FileFilter, true);
    for (const QString &file : files)
        AddLocalFile(file);
}

bool TFrmFileListAdd::AddLocalFile(const QString &fileName)
{
    if (!FItems || !FExecute || fileName.isEmpty())
        return false;
    // The duplicate test compares local names exactly, letter case included.
    std::unique_ptr<TQGTItem> item = QGTFactory().CreateItemByName(fileName, FProject);
    // A file outside any bound project has no SourceSafe path to merge on;
    // its local path tells that it is listed already.
    for (int i = 0; i < FItems->ItemCount(); ++i)
        if (FItems->ItemAt(i)->GetLocalName() == item->GetLocalName())
            return false;
    // Files the operation refuses are dropped without being listed.
    if (!FExecute->Accepts(item.get()))
        return false;
    return ListNewItem(item.get());
}
