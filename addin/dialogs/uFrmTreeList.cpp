#include "uFrmTreeList.h"

#include "dialogs/FileStateImage.h"
#include "dialogs/QGTListBox.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"

#include <QLayout>
#include <QPainter>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 438;
constexpr int kDesignHeight = 316;
constexpr int kFileListWidth = 133;
constexpr int kSplitterWidth = 3;
const QString FileListWidthValue = QStringLiteral("FileListWidth");

} // namespace

TFrmTreeList::TFrmTreeList(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database) : TFrmTree(owner, database)
{
    setObjectName(QStringLiteral("FrmTreeList"));
    buildControls();
    resize(kDesignWidth, kDesignHeight);
    applyFileListWidth(kFileListWidth);
    KeepSizeAsReference();
    UpdateTitle();
}

TFrmTreeList::~TFrmTreeList() = default;

void TFrmTreeList::buildControls()
{
    imglFiles = {FileStateImage(0), FileStateImage(1), FileStateImage(2)};
    sbarTitle = new TStatusBar;
    sbarTitle->setObjectName(QStringLiteral("sbarTitle"));
    sbarTitle->addPanel(250);
    sbarTitle->addPanel(50);
    lbFileList = new TQGTListBox;
    lbFileList->setObjectName(QStringLiteral("lbFileList"));
    lbFileList->setListStyle(lbOwnerDrawFixed);
    lbFileList->setItemHeight(16);
    lbFileList->setOnDrawItem(
        [this](TQGTListBox *, int row, QPainter &canvas, const QRect &rect, int) { drawRow(canvas, rect, row); });
    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(kSplitterWidth);
    Splitter->setChildrenCollapsible(false);
    projectsLayout->removeWidget(tvProjects);
    Splitter->addWidget(tvProjects);
    Splitter->addWidget(lbFileList);
    // The file list keeps its width; the tree takes what the form gains.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    projectsLayout->insertWidget(1, sbarTitle);
    projectsLayout->insertWidget(2, Splitter, 1);

    connect(Splitter, &QSplitter::splitterMoved, this, [this] { UpdateTitle(); });
}

void TFrmTreeList::applyFileListWidth(int width)
{
    // Lays the form out at its present size first, so the splitter knows
    // how much room it shares out.
    if (layout())
        layout()->activate();
    const int total = Splitter->width() - Splitter->handleWidth();
    if (total > width)
        Splitter->setSizes({total - width, width});
}

int TFrmTreeList::FileListWidth() const { return lbFileList->width(); }

void TFrmTreeList::LoadWindowSettings()
{
    TFrmTree::LoadWindowSettings();
    applyFileListWidth(ReadWindowValue(FileListWidthValue, FileListWidth()));
    UpdateTitle();
}

void TFrmTreeList::SaveWindowSettings()
{
    TFrmTree::SaveWindowSettings();
    WriteWindowValue(FileListWidthValue, FileListWidth());
}

void TFrmTreeList::Resized(int widthChange, int heightChange)
{
    TFrmTree::Resized(widthChange, heightChange);
    UpdateTitle();
}

void TFrmTreeList::TreeSelectionChanged()
{
    TFrmTree::TreeSelectionChanged();
    UpdateTitle();
    LoadFileList();
}

void TFrmTreeList::UpdateTitle()
{
    const int width = tvProjects->width() + Splitter->handleWidth() / 2;
    sbarTitle->setPanelWidth(0, width);
    sbarTitle->setPanelText(0, ShortenPathForWidth(NodePath(SelectedNode()), sbarTitle->fontMetrics(), width));
}

void TFrmTreeList::LoadFileList()
{
    qgt::vcl::HourglassGuard hourglass;
    lbFileList->setUpdatesEnabled(false);
    lbFileList->clear();
    QTreeWidgetItem *node = SelectedNode();
    if (node && Database()) {
        try {
            auto children = Database()->LookUpItem(NodePath(node))->ChildItems(false);
            for (int i = 1; i <= children->EntryCount(); ++i) {
                auto child = children->EntryAt(i);
                if (child->ItemKind() == VSSITEM_FILE)
                    lbFileList->AddRow(child->ShortName(), quint32(child->CheckoutStatus()));
            }
        } catch (const EVSSAutomationError &) {
            // A project that cannot be read simply shows no files.
        }
    }
    lbFileList->setUpdatesEnabled(true);
}

QStringList TFrmTreeList::SelectedFileNames() const
{
    QStringList names;
    for (int row = 0; row < lbFileList->count(); ++row)
        if (lbFileList->item(row)->isSelected())
            names << lbFileList->RowText(row);
    return names;
}

void TFrmTreeList::drawRow(QPainter &canvas, const QRect &rect, int row)
{
    canvas.fillRect(rect, canvas.brush());
    const int state = int(lbFileList->ItemData(row));
    if (state >= 0 && state < imglFiles.size())
        imglFiles[state].paint(&canvas, QRect(rect.left() + 2, rect.top(), kFileImageWidth, 16));
    canvas.drawText(QRect(rect.left() + kFileImageWidth + 6, rect.top(), rect.width(), rect.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lbFileList->RowText(row));
}

bool TFrmTreeList::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    if (info.hintControl != lbFileList)
        return TFrmTree::DoShowHint(hintText, canShow, info);
    const int row = lbFileList->ItemAtPos(info.cursorPos);
    if (row < 0) {
        canShow = false;
        return true;
    }
    hintText = lbFileList->RowText(row);
    // Only a name that the list cuts off needs a hint.
    canShow = lbFileList->fontMetrics().horizontalAdvance(hintText) > lbFileList->width() - kFileImageWidth - 25;
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    const QRect rowRect = lbFileList->ItemRect(row);
    info.hintPos = lbFileList->mapToGlobal(rowRect.topLeft()) + QPoint(kFileImageWidth + 4, -2);
    info.cursorRect = rowRect;
    info.reshowTimeout = info.hideTimeout;
    return true;
}
