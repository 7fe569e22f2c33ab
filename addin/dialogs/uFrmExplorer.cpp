// The explorer's life (one per process), its placement, its window events,
// the selected project with its title and the project's file list.
#include "uFrmExplorer.h"

#include "dialogs/MinimizeName.h"
#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Application.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QSplitter>
#include <QTreeWidget>

namespace {

constexpr int kDesignWidth = 605;
constexpr int kDesignHeight = 418;
constexpr int kProjectsWidth = 161;

const QString ProjectsWidthValue = QStringLiteral("ProjectsWidth");

// The one explorer of the process; cleared when it closes.
QPointer<TFrmExplorer> &theExplorer()
{
    static QPointer<TFrmExplorer> explorer;
    return explorer;
}

// A closed explorer until the event loop has deleted it.
QPointer<TFrmExplorer> &closedExplorer()
{
    static QPointer<TFrmExplorer> explorer;
    return explorer;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation: one explorer per process

TFrmExplorer *TQGTFormFactory::CreateExplorer(const std::shared_ptr<IVSSDatabase> &database, const QString &projectPath)
{
    return UnderHourglass([&] {
        QPointer<TFrmExplorer> &explorer = theExplorer();
        if (!explorer)
            explorer = CreateForm<TFrmExplorer>(ApplicationOwner(), database).release();
        explorer->SetDatabase(database);
        explorer->ShowTree(projectPath);
        return explorer.data();
    });
}

TFrmExplorer *TFrmExplorer::Current() { return theExplorer().data(); }

void TFrmExplorer::CloseExplorer()
{
    if (TFrmExplorer *open = theExplorer().data()) {
        theExplorer() = nullptr;
        open->BeforeDestruction();
        delete open;
    }
    // A closed one must not wait for an event loop that outlives its code.
    delete closedExplorer().data();
}

TFrmExplorer::TFrmExplorer(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database) : TFrmTree(owner, database)
{
    setObjectName(QStringLiteral("FrmExplorer"));
    setWindowTitle(QStringLiteral("Project Explorer"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    buildControls();
    buildMenus();
    buildToolBar();
    buildPopupMenus();
    RebuildDatabaseItems();
    resize(kDesignWidth, kDesignHeight);
    applyProjectsWidth(kProjectsWidth);
    KeepSizeAsReference();
    UpdateTitle();
}

TFrmExplorer::~TFrmExplorer()
{
    // The controls go after this part of the form: what they report while
    // going must not reach it.
    m_commandsUpdate = false;
    disconnect(m_focusWatch);
    lvFileList->disconnect(this);
    tvProjects->disconnect(this);
    if (theExplorer().data() == this)
        theExplorer() = nullptr;
}

// ---------------------------------------------------------------------------
// Placement

void TFrmExplorer::applyProjectsWidth(int width)
{
    if (layout())
        layout()->activate();
    const int total = SplitterH->width() - SplitterH->handleWidth();
    if (total > width)
        SplitterH->setSizes({width, total - width});
}

void TFrmExplorer::LoadWindowSettings()
{
    TFrmTree::LoadWindowSettings();
    applyProjectsWidth(ReadWindowValue(ProjectsWidthValue, pnlProjects->width()));
    for (int column = 0; column < ColumnCount; ++column)
        lvFileList->setColumnWidth(column, ReadWindowValue(QStringLiteral("ColumnWidth") + QString::number(column),
                                                           lvFileList->columnWidth(column)));
    UpdateTitle();
}

void TFrmExplorer::SaveWindowSettings()
{
    TFrmTree::SaveWindowSettings();
    WriteWindowValue(ProjectsWidthValue, pnlProjects->width());
    for (int column = 0; column < ColumnCount; ++column)
        WriteWindowValue(QStringLiteral("ColumnWidth") + QString::number(column), lvFileList->columnWidth(column));
}

void TFrmExplorer::Resized(int widthChange, int heightChange)
{
    TFrmTree::Resized(widthChange, heightChange);
    UpdateTitle();
}

// ---------------------------------------------------------------------------
// Window life

void TFrmExplorer::showEvent(QShowEvent *event)
{
    TFrmTree::showEvent(event);
    tvProjects->setFocus();
    UpdateCommands();
}

void TFrmExplorer::changeEvent(QEvent *event)
{
    TFrmTree::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateCommands();
}

void TFrmExplorer::closeEvent(QCloseEvent *event)
{
    // Closing frees the window; the next CreateExplorer makes a new one.
    event->accept();
    if (theExplorer().data() == this)
        theExplorer() = nullptr;
    closedExplorer() = this;
    Release();
}

void TFrmExplorer::reject()
{
    // Escape closes the explorer as its Close item does.
    close();
}

bool TFrmExplorer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvFileList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5) {
        FillFileList();
        return true;
    }
    return TFrmTree::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The selected project

void TFrmExplorer::TreeSelectionChanged()
{
    TFrmTree::TreeSelectionChanged();
    projectSelected();
}

void TFrmExplorer::projectSelected()
{
    qgt::vcl::HourglassGuard hourglass;
    UpdateTitle();
    FillFileList();
    UpdateCommands();
}

std::shared_ptr<IVSSItem> TFrmExplorer::SelectedProjectItem()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || !Database())
        return nullptr;
    return Database()->LookUpItem(NodePath(node));
}

QString TFrmExplorer::ItemPathOf(const QString &nodePath)
{
    QString path = QStringLiteral("$") + nodePath;
    if (path.size() > 2 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

void TFrmExplorer::UpdateTitle()
{
    QTreeWidgetItem *node = SelectedNode();
    sbarTitle->setPanelWidth(0, kTitlePathWidth);
    sbarTitle->setPanelWidth(1, kTitleFolderWidth);
    const QFontMetrics metrics = sbarTitle->fontMetrics();
    if (!node) {
        sbarTitle->setPanelText(0, QString());
        sbarTitle->setPanelText(1, QString());
        return;
    }
    sbarTitle->setPanelText(0, ShortenPathForWidth(ItemPathOf(NodePath(node)), metrics, kTitlePathWidth));
    QString folder;
    try {
        folder = SelectedProjectItem()->WorkingFilePath();
    } catch (const EVSSAutomationError &e) {
        // The project went away meanwhile: say so and read its parent anew.
        ShowErrorBox(e.message());
        sbarTitle->setPanelText(1, QString());
        if (QTreeWidgetItem *parent = node->parent())
            RefreshNode(parent);
        return;
    }
    sbarTitle->setPanelText(1, MinimizeName(QDir::toNativeSeparators(folder), metrics, kTitleFolderWidth));
}

// ---------------------------------------------------------------------------
// The project's files

void TFrmExplorer::FillFileList()
{
    qgt::vcl::HourglassGuard hourglass;
    m_commandsUpdate = false;
    lvFileList->setUpdatesEnabled(false);
    lvFileList->clear();
    try {
        if (std::shared_ptr<IVSSItem> project = SelectedProjectItem())
            lvFileList->AddFilesOf(*project);
    } catch (const EVSSAutomationError &) {
        // The title has said what is wrong with the project; its list stays empty.
    }
    if (lvFileList->SortedColumn() != colName)
        SortBy(lvFileList->SortedColumn());
    lvFileList->setUpdatesEnabled(true);
    m_commandsUpdate = true;
    UpdateCommands();
}

void TFrmExplorer::SortBy(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    mnuSortItems[column]->setChecked(true);
    lvFileList->SortRows(column);
}

std::shared_ptr<IVSSItem> TFrmExplorer::RowItem(int row)
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || !Database() || row < 0 || row >= RowCount())
        return nullptr;
    try {
        return Database()->LookUpItem(NodePath(node) + RowText(row, colName), RowStatus(row) == rsDeleted);
    } catch (const EVSSAutomationError &) {
        return nullptr;
    }
}

bool TFrmExplorer::TreeHasFocus() const { return focusWidget() == tvProjects; }

bool TFrmExplorer::FilesHaveFocus() const { return focusWidget() == lvFileList; }

bool TFrmExplorer::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    if (info.hintControl != lvFileList)
        return TFrmTree::DoShowHint(hintText, canShow, info);
    const int row = lvFileList->RowAt(info.cursorPos);
    std::shared_ptr<IVSSItem> item = RowItem(row);
    if (!item) {
        canShow = false;
        return true;
    }
    hintText = TExplorerFileList::CommentHint(*item);
    canShow = true;
    lvFileList->PlaceRowHint(row, info);
    return true;
}
