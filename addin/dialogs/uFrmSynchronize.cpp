#include "uFrmSynchronize.h"

#include "core/uQGTGlobals.h"
#include "dialogs/QGTHListBox.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uQGTFormFactory.h"
#include "operations/uQGTExecute.h"
#include "settings/uFlags.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/Ui.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "vcl/PopupMenu.h"

namespace {

// Files checked in by the synchronization stay checked out (the flag word's
// keep-checked-out value).
constexpr qint32 kKeepCheckedOut = 0x20000;

struct SectionSetting {
    int section;
    const char *value;
};
constexpr SectionSetting kSectionSettings[] = {
    {1, "SectionNameWidth"},
    {2, "SectionStatusWidth"},
    {3, "SectionOperationWidth"},
};

THeaderSection section(const QString &text, int width, bool fixed = false)
{
    THeaderSection s;
    s.text = text;
    s.width = width;
    if (fixed) {
        s.minWidth = width;
        s.maxWidth = width;
        s.allowClick = false;
    }
    return s;
}

} // namespace

TQGTFormPtr<TFrmFileList> TQGTFormFactory::CreateSynchronize()
{
    return CreateForm<TFrmSynchronize>(ApplicationOwner());
}

QString SynchronizeStatusText(TQGTItem &item)
{
    if (!item.IsInSourceSafe())
        return QStringLiteral("Not In Source Control");
    return LocalFileMissing(item) ? QStringLiteral("Not on local disk") : QStringLiteral("Different");
}

QString SynchronizeOperationText(TQGTItem &item)
{
    if (!item.IsInSourceSafe())
        return QStringLiteral("Add");
    if (!LocalFileMissing(item) && ReadFileStatus(item) == TQGTFileStatus::CheckedOutMe)
        return QStringLiteral("Check In and keep");
    return QStringLiteral("Get Latest");
}

TFrmSynchronize::TFrmSynchronize(QWidget *owner) : TFrmFileList(owner, nullptr)
{
    setObjectName(QStringLiteral("FrmSynchronize"));
    setWindowTitle(QStringLiteral("Synchronize"));

    vlbFileList = new THQGTListbox(pnlListox);
    vlbFileList->setObjectName(QStringLiteral("vlbFileList"));
    vlbFileList->setFrameShadow(QFrame::Sunken);
    vlbFileList->setCheckBoxes(true);
    vlbFileList->setIntegralHeight(false);
    vlbFileList->setItemHeight(16);
    vlbFileList->setMultiSelect(false);
    vlbFileList->setSorted(false);
    vlbFileList->setDelimChar(QLatin1Char('\t'));
    vlbFileList->setLBStyle(hlbStandard);
    vlbFileList->setPopupMenu(popupFileList);
    vlbFileList->setToolTip(QStringLiteral(
        "List of files that need synchronization, their status and what action needed to synchronize them"));
    vlbFileList->setSections({section(QString(), 18, true), section(QStringLiteral("Name"), 200),
                              section(QStringLiteral("Status"), 120), section(QStringLiteral("Operation"), 111)});
    // The inner list carries the rows; scripts and tests find it by name.
    vlbFileList->QGTListBox()->setObjectName(QStringLiteral("vlbFileListRows"));
    ListAreaLayout()->addWidget(vlbFileList, 1);
    lblFiles->setBuddy(vlbFileList->QGTListBox());
    AttachCheckList(vlbFileList->QGTListBox());
    resize(534, 231);
}

TFrmSynchronize::~TFrmSynchronize() = default;

TQGTListBox *TFrmSynchronize::CheckList() { return vlbFileList ? vlbFileList->QGTListBox() : nullptr; }

void TFrmSynchronize::LoadWindowSettings()
{
    TFrmFileList::LoadWindowSettings();
    for (const SectionSetting &s : kSectionSettings)
        vlbFileList->setSectionWidth(
            s.section, ReadWindowValue(QString::fromLatin1(s.value), vlbFileList->SectionWidth(s.section)));
}

void TFrmSynchronize::SaveWindowSettings()
{
    for (const SectionSetting &s : kSectionSettings)
        WriteWindowValue(QString::fromLatin1(s.value), vlbFileList->SectionWidth(s.section));
    TFrmFileList::SaveWindowSettings();
}

QString TFrmSynchronize::RowText(TQGTItem &item)
{
    const QString name = item.GetItemPath().isEmpty() ? item.GetLocalName() : QStringLiteral("$") + item.GetItemPath();
    return name + u'\t' + SynchronizeStatusText(item) + u'\t' + SynchronizeOperationText(item);
}

void TFrmSynchronize::FillList()
{
    TQGTListBox *list = CheckList();
    list->clear();
    if (!FItems)
        return;
    for (int i = 0; i < FItems->ItemCount(); ++i)
        list->AddRow(RowText(*FItems->ItemAt(i)), 0);
}

QString TFrmSynchronize::RowName(int row) { return TFrmFileList::RowName(row).section(u'\t', 0, 0); }

bool TFrmSynchronize::ConfirmEmpty()
{
    qgt::vcl::messageBox(AlreadySynchronizedText(), QGTGlobals().ProductName, qgt::vcl::MB_ICONINFORMATION);
    return false;
}

void TFrmSynchronize::Init(TQGTItems *items, TQGTExecute *operation)
{
    TFrmFileList::Init(items, operation);
    if (FFlags)
        FFlags->KeepCheckedOut = kKeepCheckedOut;
}

void TFrmSynchronize::CheckItems(TQGTItems * /*items*/) {}

void TFrmSynchronize::RunAll() { FExecute->Execute(QString(), FFlags); }

void TFrmSynchronize::RunOne(int row) { FExecute->ExecuteOne(row, QString(), FFlags ? *FFlags : FExecute->GetFlags()); }

void TFrmSynchronize::UpdateStatus()
{
    const int checked = CheckedCount();
    const int rows = CheckList() ? CheckList()->count() : 0;
    btnOKToAll->setEnabled(checked > 0);
    btnOK->setEnabled(checked > 0);
    SetSelectAllMode(checked < rows || rows == 0);
}
