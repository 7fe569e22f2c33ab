#include "uFrmFileListBox.h"

#include "core/uQGTGlobals.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmOtherFiles.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uRegProject.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Ui.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Rows narrower than the list by less than this get no hint: the text fits.
constexpr int kHintMargin = 32;
// Where a row's hint sits relative to the row's top left corner.
const QPoint kRowHintOffset(20, -2);

QString fullItemPath(TQGTItem *item)
{
    const QString path = item->GetItemPath();
    return path.isEmpty() ? item->GetLocalName() : QStringLiteral("$") + path;
}

} // namespace

TFrmFileListBox::TFrmFileListBox(QWidget *owner, TQGTProject *project) : TFrmFileList(owner, project)
{
    setObjectName(QStringLiteral("FrmFileListBox"));
    btnOther = new QPushButton(QStringLiteral("&Other.."));
    btnOther->setObjectName(QStringLiteral("btnOther"));
    btnOther->setAutoDefault(false);
    btnOther->setToolTip(QStringLiteral("Allow you to choose files that does not appear in this dialog"));
    AddRightButton(btnOther);

    vlbFileList = new TQGTListBox(pnlListox);
    vlbFileList->setObjectName(QStringLiteral("vlbFileList"));
    vlbFileList->setCheckBoxes(true);
    vlbFileList->setListStyle(lbOwnerDrawFixed);
    vlbFileList->setItemHeight(16);
    vlbFileList->setHScrollBar(false);
    vlbFileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vlbFileList->setOnDrawItem([this](TQGTListBox *list, int row, QPainter &canvas, const QRect &rect, int state) {
        drawRow(list, row, canvas, rect, state);
    });
    ListAreaLayout()->addWidget(vlbFileList, 1);
    lblFiles->setBuddy(vlbFileList);
    AttachCheckList(vlbFileList);
    connect(btnOther, &QPushButton::clicked, this, [this] { btnOtherClick(); });
}

TFrmFileListBox::~TFrmFileListBox() = default;

void TFrmFileListBox::FillList()
{
    vlbFileList->clear();
    if (!FItems)
        return;
    for (int i = 0; i < FItems->ItemCount(); ++i)
        AddItemRow(FItems->ItemAt(i));
}

int TFrmFileListBox::AddItemRow(TQGTItem *item)
{
    const bool different = LocalFileDiffers(*item);
    QString text;
    GetDisplayName(item, text);
    return vlbFileList->AddRow(text, different ? kDifferentRow : 0);
}

void TFrmFileListBox::GetDisplayName(TQGTItem *item, QString &text)
{
    text = fullItemPath(item);
    if (!FProject || !FProject->ProjectItem || item->GetItemPath().isEmpty())
        return;
    QString projectPath;
    try {
        projectPath = FProject->ProjectItem->ItemPath();
    } catch (const EVSSAutomationError &) {
        return; // the project is gone; the full path still names the file
    }
    const QString relative = RelativeItemPath(IncludeTrailingSlash(projectPath), text);
    if (!relative.contains(QStringLiteral("..")))
        text = relative;
}

QString TFrmFileListBox::DisplayTextOf(TQGTItem *item)
{
    QString text;
    if (item)
        GetDisplayName(item, text);
    return text;
}

bool TFrmFileListBox::ConfirmEmpty()
{
    return qgt::vcl::messageBox(
               QStringLiteral("No files were found for this operation.\rWould you still like to open the dialog?"),
               QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION)
           == qgt::vcl::mrYes;
}

void TFrmFileListBox::showEvent(QShowEvent *event)
{
    TFrmFileList::showEvent(event);
    // With nothing listed, the one useful thing left is to pick other files.
    if (vlbFileList->count() == 0)
        btnOther->setFocus();
}

void TFrmFileListBox::drawRow(TQGTListBox *list, int row, QPainter &canvas, const QRect &rect, int state)
{
    canvas.fillRect(rect, canvas.brush());
    QFont font = list->font();
    font.setBold(list->ItemData(row) == kDifferentRow);
    canvas.setFont(font);
    QString text = list->RowText(row);
    // The selected row fits its text to the row by leaving out leading folders.
    if (state & odSelected)
        text = ShortenPathForWidth(text, QFontMetrics(font), rect.width());
    canvas.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

bool TFrmFileListBox::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    if (info.hintControl != vlbFileList)
        return TFrmFileList::DoShowHint(hintText, canShow, info);
    const int row = vlbFileList->ItemAtPos(info.cursorPos);
    if (row < 0) {
        canShow = false;
        return true;
    }
    hintText = vlbFileList->RowText(row);
    QFont font = vlbFileList->font();
    font.setBold(vlbFileList->ItemData(row) == kDifferentRow);
    canShow = QFontMetrics(font).horizontalAdvance(hintText) > vlbFileList->width() - kHintMargin;
    const QRect rect = vlbFileList->ItemRect(row);
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    info.cursorRect = rect;
    info.hintPos = vlbFileList->mapToGlobal(rect.topLeft()) + kRowHintOffset;
    info.reshowTimeout = info.hideTimeout;
    return true;
}

void TFrmFileListBox::btnOtherClick()
{
    if (!FOtherFiles) {
        const std::shared_ptr<IVSSDatabase> database = FProject ? FProject->GetProjectDatabase() : nullptr;
        if (!database) {
            qgt::vcl::messageBox(QStringLiteral("There is no SourceSafe database to choose other files from."),
                                 QGTGlobals().ProductName, qgt::vcl::MB_ICONEXCLAMATION);
            return;
        }
        FOtherFiles = TQGTFormFactory::_Instance().CreateOtherFiles(database);
        FOtherFiles->SetOnAddFile([this](TQGTItem *item, bool alwaysAdd) { AddOtherFile(item, alwaysAdd); });
    }
    FOtherFiles->show();
    FOtherFiles->raise();
    FOtherFiles->activateWindow();
}

void TFrmFileListBox::AddOtherFile(TQGTItem *item, bool alwaysAdd)
{
    if (!item || !FItems)
        return;
    if (alwaysAdd && FProject && FProject->Settings)
        FProject->Settings->WriteExtraFile(QStringLiteral("$") + item->GetItemPath());
    ListNewItem(item);
}

bool TFrmFileListBox::ListNewItem(TQGTItem *item)
{
    const int before = FItems->ItemCount();
    const int index = FItems->AddItemCopy(item);
    // An entry of the same SourceSafe path took the copy in its place: the
    // file is listed already.
    if (index < 0 || index < before)
        return false;
    const int row = AddItemRow(FItems->ItemAt(index));
    CheckWithCompanions(row, true);
    vlbFileList->setTopIndex(row);
    return true;
}
