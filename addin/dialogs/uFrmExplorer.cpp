#include "uFrmExplorer.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/FileStateImage.h"
#include "dialogs/MinimizeName.h"
#include "dialogs/uFrmAbout.h"
#include "dialogs/uFrmExecuteLog.h"
#include "dialogs/uFrmHistory.h"
#include "dialogs/uFrmLabel.h"
#include "dialogs/uQGTFormFactory.h"
#include "IdeInterfaces.h"
#include "operations/uQGTExecute.h"
#include "operations/uQGTExecuteFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegVSS.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTLogin.h"
#include "sourcesafe/uQGTProjects.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "vcl/VirtualKeys.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kDesignWidth = 605;
constexpr int kDesignHeight = 418;
constexpr int kToolBarHeight = 33;
constexpr int kButtonSize = 25;
constexpr int kProjectsWidth = 161;
constexpr int kSplitterWidth = 3;
constexpr int kTitlePathWidth = 200;
constexpr int kTitleFolderWidth = 300;
constexpr int kCommentHintReshowMs = 600;
constexpr int kColumnWidths[TFrmExplorer::ColumnCount] = {100, 65, 100, 55, 160, 80};
constexpr int kStatusRole = Qt::UserRole;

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

bool askYesNo(const QString &question)
{
    return qgt::vcl::messageBox(question, QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION)
           == qgt::vcl::mrYes;
}

// A page crossed out in red: a file deleted in SourceSafe.
QIcon DeletedFileImage()
{
    QPixmap pixmap = FileStateImage(VSSFILE_NOTCHECKEDOUT).pixmap(16, 16);
    QPainter p(&pixmap);
    QPen pen(QColor(0xc0, 0x00, 0x00));
    pen.setWidth(2);
    p.setPen(pen);
    p.drawLine(3, 3, 13, 13);
    p.drawLine(13, 3, 3, 13);
    return QIcon(pixmap);
}

// The SourceSafe form of a node path: "$" before it, no "/" after it
// (except for the root "$/").
QString ItemPathOf(const QString &nodePath)
{
    QString path = QStringLiteral("$") + nodePath;
    if (path.size() > 2 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

std::unique_ptr<TQGTExecute> MakeOperation(int operation)
{
    TQGTExecuteFactory &factory = QGTExecuteFactory();
    switch (operation) {
    case TFrmExplorer::foGetLatest:
        return factory.MakeGet();
    case TFrmExplorer::foCheckOut:
        return factory.MakeCheckOut();
    case TFrmExplorer::foCheckIn:
        return factory.MakeCheckIn();
    case TFrmExplorer::foUndoCheckOut:
        return factory.MakeUndoCheckOut();
    case TFrmExplorer::foDelete:
        return factory.MakeRemoveFile();
    case TFrmExplorer::foRecover:
        return factory.MakeRecover();
    case TFrmExplorer::foPurge:
        return factory.MakePurge();
    default:
        return nullptr;
    }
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

// The design's 65 pixels fit the status texts in the IDE's small dialog
// font; here the column starts wide enough for the longest of them, so no
// row reads "Checked...". A width the user stored still wins.
int TFrmExplorer::StatusColumnStartWidth(const QFontMetrics &metrics)
{
    constexpr int margins = 16; // the view's padding on both sides of a cell
    int width = kColumnWidths[colStatus];
    for (int status = rsCheckedIn; status <= rsDeleted; ++status)
        width = std::max(width, metrics.horizontalAdvance(StatusText(status)) + margins);
    return width;
}

QString TFrmExplorer::StatusText(int status)
{
    switch (status) {
    case rsCheckedIn:
        return QStringLiteral("Checked In");
    case rsCheckedOutOther:
        return QStringLiteral("Checked Out to");
    case rsCheckedOutMe:
        return QStringLiteral("Checked Out");
    case rsDeleted:
        return QStringLiteral("Deleted");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Design

void TFrmExplorer::buildControls()
{
    imglFiles = {FileStateImage(0), FileStateImage(1), FileStateImage(2), DeletedFileImage()};

    // The tool bar is the top panel, with a bevel line above and below.
    pnlTop->setFixedHeight(kToolBarHeight);
    auto *topFrame = new QFrame(pnlTop);
    topFrame->setFrameShape(QFrame::StyledPanel);
    topFrame->setFrameShadow(QFrame::Sunken);
    auto *topLayout = new QVBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(topFrame);
    pnlLeft->hide();
    pnlRight->hide();

    sbarTitle = new TStatusBar;
    sbarTitle->setObjectName(QStringLiteral("sbarTitle"));
    sbarTitle->addPanel(kTitlePathWidth);
    sbarTitle->addPanel(kTitleFolderWidth);

    lvFileList = new QTreeWidget;
    lvFileList->setObjectName(QStringLiteral("lvFileList"));
    lvFileList->setRootIsDecorated(false);
    lvFileList->setItemsExpandable(false);
    lvFileList->setUniformRowHeights(true);
    lvFileList->setAllColumnsShowFocus(true);
    lvFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFileList->setIconSize(QSize(16, 16));
    lvFileList->setColumnCount(ColumnCount);
    lvFileList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("User"),
                                 QStringLiteral("Machine"), QStringLiteral("Local Path"), QStringLiteral("Date")});
    lvFileList->header()->setSectionsClickable(true);
    lvFileList->header()->setStretchLastSection(false);
    for (int column = 0; column < ColumnCount; ++column)
        lvFileList->setColumnWidth(column, kColumnWidths[column]);
    lvFileList->setColumnWidth(colStatus, StatusColumnStartWidth(lvFileList->fontMetrics()));
    lvFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    lvFileList->installEventFilter(this);
    tvProjects->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *filesPanel = new QWidget;
    filesPanel->setObjectName(QStringLiteral("pnlFiles"));
    auto *filesLayout = new QVBoxLayout(filesPanel);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(0);
    filesLayout->addWidget(sbarTitle);
    filesLayout->addWidget(lvFileList, 1);

    // The project panel and the files share the middle row through the
    // splitter; the project panel keeps its width when the form grows.
    SplitterH = new QSplitter(Qt::Horizontal);
    SplitterH->setObjectName(QStringLiteral("SplitterH"));
    SplitterH->setHandleWidth(kSplitterWidth);
    SplitterH->setChildrenCollapsible(false);
    auto *middle = static_cast<QBoxLayout *>(mainLayout->itemAt(1)->layout());
    middle->removeWidget(pnlProjects);
    SplitterH->addWidget(pnlProjects);
    SplitterH->addWidget(filesPanel);
    SplitterH->setStretchFactor(0, 0);
    SplitterH->setStretchFactor(1, 1);
    middle->insertWidget(1, SplitterH, 1);
    pnlProjectsTop->setAutoFillBackground(true);
    lblProjects->setFrameShape(QFrame::Panel);
    lblProjects->setFrameShadow(QFrame::Sunken);

    connect(SplitterH, &QSplitter::splitterMoved, this, [this] { UpdateTitle(); });
    connect(lvFileList->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(lvFileList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCommands(); });
    connect(lvFileList, &QTreeWidget::itemDoubleClicked, this, [this] { ViewClick(); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *before, QWidget *now) {
        if (before == tvProjects || before == lvFileList || now == tvProjects || now == lvFileList)
            UpdateCommands();
    });
    connect(lvFileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        lvFileList->setFocus();
        UpdateCommands();
        pmnuFiles->popup(lvFileList->viewport()->mapToGlobal(pos));
    });
    connect(tvProjects, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The node under the mouse becomes the selected one first.
        if (QTreeWidgetItem *node = tvProjects->itemAt(pos))
            SelectNode(node);
        tvProjects->setFocus();
        UpdateCommands();
        pmnuProjects->popup(tvProjects->viewport()->mapToGlobal(pos));
    });
}

QAction *TFrmExplorer::fileOperationItem(QMenu *menu, const QString &caption, int operation)
{
    QAction *item = menu->addAction(caption);
    item->setData(operation);
    connect(item, &QAction::triggered, this, [this, operation] { RunFileOperation(operation); });
    return item;
}

void TFrmExplorer::buildMenus()
{
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuMain->setNativeMenuBar(false);
    mainLayout->setMenuBar(mnuMain);
    auto item = [this](QMenu *menu, const QString &caption, void (TFrmExplorer::*click)()) {
        QAction *action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, [this, click] { (this->*click)(); });
        return action;
    };

    mnuFile = mnuMain->addMenu(QStringLiteral("&File"));
    mnuShowAllProjects = item(mnuFile, QStringLiteral("&Show All Projects"), &TFrmExplorer::ShowAllProjects);
    mnuExploreProject = item(mnuFile, QStringLiteral("&Explore Project..."), &TFrmExplorer::ExploreProject);
    mnuExploreProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuDatabase = item(mnuFile, QStringLiteral("&Database..."), &TFrmExplorer::DatabaseClick);
    mnuDatabase->setStatusTip(QStringLiteral("Change the current database"));
    mnuDatabase->setToolTip(QStringLiteral("Change the current database"));
    mnuCreateProject = item(mnuFile, QStringLiteral("&Create Project..."), &TFrmExplorer::CreateProject);
    mnuWorkingFolder = item(mnuFile, QStringLiteral("Set &Working Folder..."), &TFrmExplorer::SetWorkingFolder);
    mnuLabel = item(mnuFile, QStringLiteral("&Label..."), &TFrmExplorer::LabelClick);
    mnuDatabaseSeparator = mnuFile->addSeparator();
    mnuCloseSeparator = mnuFile->addSeparator();
    mnuClose = mnuFile->addAction(QStringLiteral("&Close"));
    connect(mnuClose, &QAction::triggered, this, [this] { close(); });

    mnuSourceSafe = mnuMain->addMenu(QGTGlobals().MenuName);
    mnuGetLatest = fileOperationItem(mnuSourceSafe, QStringLiteral("&Get Latest Version..."), foGetLatest);
    mnuCheckOut = fileOperationItem(mnuSourceSafe, QStringLiteral("Check &Out..."), foCheckOut);
    mnuCheckIn = fileOperationItem(mnuSourceSafe, QStringLiteral("Check &In..."), foCheckIn);
    mnuUndoCheckOut = fileOperationItem(mnuSourceSafe, QStringLiteral("&Undo Check Out..."), foUndoCheckOut);
    mnuDelete = item(mnuSourceSafe, QStringLiteral("&Delete..."), &TFrmExplorer::DeleteClick);
    mnuDelete->setData(int(foDelete));
    mnuDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    mnuRecover = fileOperationItem(mnuSourceSafe, QStringLiteral("&Recover..."), foRecover);
    mnuPurge = fileOperationItem(mnuSourceSafe, QStringLiteral("&Purge..."), foPurge);
    mnuPurge->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The operation shortcuts of the options: Get Latest, Check In, Check
    // Out, Undo Check Out, as on the IDE's menu.
    std::unique_ptr<TRegOptions> options = QGTRegFactory().CreateOptionsSettings();
    QAction *const shortcutTargets[] = {mnuGetLatest, mnuCheckIn, mnuCheckOut, mnuUndoCheckOut};
    for (int index = 0; index < 4; ++index)
        shortcutTargets[index]->setShortcut(qgt::vcl::keySequenceFromShortCut(options->ReadShortCut(index)));

    mnuTools = mnuMain->addMenu(QStringLiteral("&Tools"));
    mnuShowHistory = item(mnuTools, QStringLiteral("Show &History..."), &TFrmExplorer::ShowHistoryClick);
    mnuShowDifference = item(mnuTools, QStringLiteral("Show &Difference..."), &TFrmExplorer::ShowDifferenceClick);
    mnuOpenInIde = item(mnuTools, QStringLiteral("&Open In IDE..."), &TFrmExplorer::OpenInIdeClick);
    mnuView = item(mnuTools, QStringLiteral("&View..."), &TFrmExplorer::ViewClick);

    mnuViewMenu = mnuMain->addMenu(QStringLiteral("&View"));
    mnuSort = mnuViewMenu->addMenu(QStringLiteral("&Sort"));
    SortGroup = new QActionGroup(this);
    SortGroup->setExclusive(true);
    const QStringList sortCaptions{QStringLiteral("&Name"),    QStringLiteral("&Status"),     QStringLiteral("&User"),
                                   QStringLiteral("&Machine"), QStringLiteral("&Loacl Path"), QStringLiteral("&Date")};
    for (int column = 0; column < ColumnCount; ++column) {
        QAction *sort = mnuSort->addAction(sortCaptions[column]);
        sort->setCheckable(true);
        sort->setActionGroup(SortGroup);
        connect(sort, &QAction::triggered, this, [this, column] { SortBy(column); });
        mnuSortItems << sort;
    }
    mnuSortItems[colName]->setChecked(true);
    mnuRefresh = item(mnuViewMenu, QStringLiteral("&Refresh"), &TFrmExplorer::RefreshClick);
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));

    mnuHelp = mnuMain->addMenu(QStringLiteral("&Help"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About.."));
    connect(mnuAbout, &QAction::triggered, this, [] {
        TQGTFormPtr<TFrmAbout> about = TQGTFormFactory::_Instance().CreateAbout();
        about->ShowModal();
    });

    // The menus' items follow the focus and the selection when they open.
    for (QMenu *menu : {mnuFile, mnuSourceSafe, mnuTools})
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    // Shortcuts work while the form is the active window, whatever control
    // has the focus.
    for (QAction *action : mnuMain->actions())
        if (QMenu *menu = action->menu())
            addActions(menu->actions());
    addActions(mnuSort->actions());
}

QToolButton *TFrmExplorer::toolButton(const char *name, const QString &hint, QAction *action)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("tag", action->data());
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    return button;
}

void TFrmExplorer::buildToolBar()
{
    QStyle *style = QApplication::style();
    btnCreateProj = toolButton("btnCreateProj", QStringLiteral("Create project"), mnuCreateProject);
    btnCreateProj->setIcon(style->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnWorkingFolder = toolButton("btnWorkingFolder", QStringLiteral("Set working folder"), mnuWorkingFolder);
    btnWorkingFolder->setIcon(style->standardIcon(QStyle::SP_DirHomeIcon));
    btnLabel = toolButton("btnLabel", QStringLiteral("Label project"), mnuLabel);
    btnLabel->setIcon(style->standardIcon(QStyle::SP_FileDialogInfoView));
    btnGet = toolButton("btnGet", QStringLiteral("Get latest version"), mnuGetLatest);
    btnGet->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
    btnCheckOut = toolButton("btnCheckOut", QStringLiteral("Check out"), mnuCheckOut);
    btnCheckOut->setIcon(imglFiles[rsCheckedOutMe]);
    btnCheckIn = toolButton("btnCheckIn", QStringLiteral("Check in"), mnuCheckIn);
    btnCheckIn->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
    btnUndo = toolButton("btnUndo", QStringLiteral("Undo check out"), mnuUndoCheckOut);
    btnUndo->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
    btnDelete = toolButton("btnDelete", QStringLiteral("Delete/Purge"), mnuDelete);
    btnDelete->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    btnHistory = toolButton("btnHistory", QStringLiteral("Show history"), mnuShowHistory);
    btnHistory->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnDiff = toolButton("btnDiff", QStringLiteral("Show differences"), mnuShowDifference);
    btnDiff->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    btnView = toolButton("btnView", QStringLiteral("View file"), mnuView);
    btnView->setIcon(style->standardIcon(QStyle::SP_FileIcon));

    auto *frame = pnlTop->findChild<QFrame *>();
    auto *buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->setSpacing(0);
    const QList<QList<QToolButton *>> groups{{btnCreateProj, btnWorkingFolder, btnLabel},
                                             {btnGet, btnCheckOut, btnCheckIn, btnUndo, btnDelete},
                                             {btnHistory, btnDiff, btnView}};
    for (const auto &group : groups) {
        for (QToolButton *button : group)
            buttons->addWidget(button);
        buttons->addSpacing(8);
    }
    buttons->addStretch(1);
}

void TFrmExplorer::buildPopupMenus()
{
    pmnuProjects = new QMenu(this);
    pmnuProjects->setObjectName(QStringLiteral("pmnuProjects"));
    pmnuProjectItems << fileOperationItem(pmnuProjects, QStringLiteral("&Get Latest Version.."), foGetLatest)
                     << fileOperationItem(pmnuProjects, QStringLiteral("Check &Out..."), foCheckOut)
                     << fileOperationItem(pmnuProjects, QStringLiteral("Check &In..."), foCheckIn)
                     << fileOperationItem(pmnuProjects, QStringLiteral("&Undo Check Out..."), foUndoCheckOut);
    pmnuProjectItems << pmnuProjects->addAction(QStringLiteral("Show &History..."), this,
                                                [this] { ShowHistoryClick(); });
    pmnuProjects->addSeparator();
    pmnuProjectItems << pmnuProjects->addAction(QStringLiteral("&Label..."), this, [this] { LabelClick(); })
                     << pmnuProjects->addAction(QStringLiteral("&Create Project..."), this, [this] { CreateProject(); })
                     << pmnuProjects->addAction(QStringLiteral("Set &Working Folder"), this,
                                                [this] { SetWorkingFolder(); });
    pmnuProjects->addSeparator();
    pmnuProjectItems << pmnuProjects->addAction(QStringLiteral("&Delete"), this, [this] { DeleteProject(); });

    pmnuFiles = new QMenu(this);
    pmnuFiles->setObjectName(QStringLiteral("pmnuFiles"));
    pmnuGetLatest = fileOperationItem(pmnuFiles, QStringLiteral("&Get Latest Version.."), foGetLatest);
    pmnuCheckOut = fileOperationItem(pmnuFiles, QStringLiteral("Check &Out..."), foCheckOut);
    pmnuCheckIn = fileOperationItem(pmnuFiles, QStringLiteral("Check &In..."), foCheckIn);
    pmnuUndoCheckOut = fileOperationItem(pmnuFiles, QStringLiteral("&Undo Check Out..."), foUndoCheckOut);
    pmnuFiles->addSeparator();
    pmnuOpenInIde = pmnuFiles->addAction(QStringLiteral("O&pen In IDE..."), this, [this] { OpenInIdeClick(); });
    pmnuView = pmnuFiles->addAction(QStringLiteral("&View..."), this, [this] { ViewClick(); });
    pmnuShowDifference =
        pmnuFiles->addAction(QStringLiteral("Show &Difference..."), this, [this] { ShowDifferenceClick(); });
    pmnuLabel = pmnuFiles->addAction(QStringLiteral("&Label..."), this, [this] { LabelClick(); });
    pmnuFiles->addSeparator();
    pmnuDelete = fileOperationItem(pmnuFiles, QStringLiteral("&Delete..."), foDelete);
    pmnuDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    pmnuRecover = fileOperationItem(pmnuFiles, QStringLiteral("&Recover..."), foRecover);
    pmnuPurge = fileOperationItem(pmnuFiles, QStringLiteral("&Purge..."), foPurge);
    pmnuPurge->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The pop-up's shortcuts are shown only; the form's own items take the keys.
    for (QAction *action : pmnuFiles->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
}

void TFrmExplorer::RebuildDatabaseItems()
{
    for (QAction *old : std::as_const(mnuDatabaseItems)) {
        mnuFile->removeAction(old);
        delete old;
    }
    mnuDatabaseItems.clear();
    QStringList names;
    QGTRegFactory().CreateSourceSafeSettings()->DatabaseNames(names);
    for (int index = 0; index < names.size(); ++index) {
        const QString name = names[index];
        auto *entry = new QAction(QStringLiteral("&") + QString::number(index + 1) + u' ' + name, mnuFile);
        connect(entry, &QAction::triggered, this, [this, name] { OpenDatabase(name); });
        mnuFile->insertAction(mnuCloseSeparator, entry);
        mnuDatabaseItems << entry;
    }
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
// The selected project and its files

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

void TFrmExplorer::FillFileList()
{
    qgt::vcl::HourglassGuard hourglass;
    m_commandsUpdate = false;
    lvFileList->setUpdatesEnabled(false);
    lvFileList->clear();
    try {
        if (std::shared_ptr<IVSSItem> project = SelectedProjectItem()) {
            auto children = project->ChildItems(true);
            for (int i = 1; i <= children->EntryCount(); ++i) {
                auto child = children->EntryAt(i);
                if (child->ItemKind() != VSSITEM_FILE)
                    continue;
                const int status = child->IsMarkedDeleted() ? int(rsDeleted) : child->CheckoutStatus();
                QStringList columns{child->ShortName(), StatusText(status), QString(), QString(), QString(), QString()};
                if (status == rsCheckedOutOther || status == rsCheckedOutMe) {
                    auto checkouts = child->CheckoutRecords();
                    if (checkouts->EntryCount() > 0) {
                        auto first = checkouts->EntryAt(1);
                        QString users = first->HolderName();
                        for (int c = 2; c <= checkouts->EntryCount(); ++c)
                            users += u',' + checkouts->EntryAt(c)->HolderName();
                        columns[colUser] = users;
                        columns[colMachine] = first->Machine();
                        columns[colLocalPath] = QDir::toNativeSeparators(first->LocalPath());
                        columns[colDate] = QLocale::system().toString(first->Date(), QLocale::ShortFormat);
                    }
                }
                auto *row = new QTreeWidgetItem(columns);
                row->setIcon(colName, imglFiles.value(status));
                row->setData(colName, kStatusRole, status);
                lvFileList->addTopLevelItem(row);
            }
        }
    } catch (const EVSSAutomationError &) {
        // The title has said what is wrong with the project; its list stays empty.
    }
    if (m_sortColumn != colName)
        SortBy(m_sortColumn);
    lvFileList->setUpdatesEnabled(true);
    m_commandsUpdate = true;
    UpdateCommands();
}

void TFrmExplorer::SortBy(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    mnuSortItems[column]->setChecked(true);
    QList<QTreeWidgetItem *> rows;
    QList<QTreeWidgetItem *> selected = lvFileList->selectedItems();
    QTreeWidgetItem *current = lvFileList->currentItem();
    {
        const QSignalBlocker quiet(lvFileList);
        while (lvFileList->topLevelItemCount() > 0)
            rows << lvFileList->takeTopLevelItem(0);
        // Texts are compared as they stand, dates too.
        std::stable_sort(rows.begin(), rows.end(), [column](QTreeWidgetItem *a, QTreeWidgetItem *b) {
            return a->text(column).compare(b->text(column), Qt::CaseInsensitive) < 0;
        });
        lvFileList->addTopLevelItems(rows);
        if (current)
            lvFileList->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem *row : std::as_const(selected))
            row->setSelected(true);
    }
}

int TFrmExplorer::RowCount() const { return lvFileList->topLevelItemCount(); }

QString TFrmExplorer::RowText(int row, int column) const
{
    QTreeWidgetItem *item = lvFileList->topLevelItem(row);
    return item ? item->text(column) : QString();
}

int TFrmExplorer::RowStatus(int row) const
{
    QTreeWidgetItem *item = lvFileList->topLevelItem(row);
    return item ? item->data(colName, kStatusRole).toInt() : -1;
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

QList<int> TFrmExplorer::SelectedRows() const
{
    QList<int> rows;
    for (int row = 0; row < RowCount(); ++row)
        if (lvFileList->topLevelItem(row)->isSelected())
            rows << row;
    return rows;
}

bool TFrmExplorer::TreeHasFocus() const { return focusWidget() == tvProjects; }

bool TFrmExplorer::FilesHaveFocus() const { return focusWidget() == lvFileList; }

// ---------------------------------------------------------------------------
// Command states

void TFrmExplorer::UpdateCommands()
{
    if (!m_commandsUpdate)
        return;
    const bool projectCommands = TreeHasFocus() && SelectedNode() != nullptr;
    const QList<int> selected = SelectedRows();
    const bool fileCommands = FilesHaveFocus() && !selected.isEmpty();
    const bool oneRow = fileCommands && selected.size() == 1;
    auto enable = [](std::initializer_list<QObject *> targets, bool on) {
        for (QObject *target : targets) {
            if (auto *action = qobject_cast<QAction *>(target))
                action->setEnabled(on);
            else if (auto *widget = qobject_cast<QWidget *>(target))
                widget->setEnabled(on);
        }
    };

    enable({mnuCreateProject, mnuWorkingFolder, btnCreateProj, btnWorkingFolder}, projectCommands);
    for (QAction *item : std::as_const(pmnuProjectItems))
        item->setEnabled(projectCommands);
    enable({mnuRecover, mnuPurge, mnuView, mnuOpenInIde, btnView}, fileCommands);
    for (QAction *item : pmnuFiles->actions())
        item->setEnabled(fileCommands);
    enable({mnuShowDifference, pmnuShowDifference, btnDiff}, oneRow);

    if (oneRow) {
        const int status = RowStatus(selected.first());
        enable({mnuGetLatest, btnGet}, true);
        enable({mnuCheckOut, pmnuCheckOut, btnCheckOut}, status != rsCheckedOutMe);
        enable({mnuCheckIn, pmnuCheckIn, btnCheckIn, mnuUndoCheckOut, pmnuUndoCheckOut, btnUndo},
               status == rsCheckedOutMe);
        enable({mnuRecover, pmnuRecover}, status == rsDeleted);
        enable({mnuDelete, pmnuDelete, btnDelete}, status != rsDeleted);
    } else {
        enable({mnuGetLatest, mnuCheckOut, mnuCheckIn, mnuUndoCheckOut, btnGet, btnCheckOut, btnCheckIn, btnUndo},
               true);
        enable({mnuRecover, pmnuRecover}, fileCommands);
        enable({mnuDelete, btnDelete}, true);
    }
    enable({mnuLabel, pmnuLabel, btnLabel}, selected.size() == 1 || projectCommands);
}

// ---------------------------------------------------------------------------
// File operations

void TFrmExplorer::RunFileOperation(int operation)
{
    qgt::vcl::HourglassGuard hourglass;
    if (operation == foDelete && !askYesNo(QStringLiteral("Are you sure you want to delete the selected files?")))
        return;
    if (operation == foPurge
        && !askYesNo(QStringLiteral("This will permanently delete the file. Are you sure you want to continue?")))
        return;
    std::unique_ptr<TQGTExecute> run = MakeOperation(operation);
    if (!run)
        return;
    // The selected rows, or every row when none is selected.
    QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        for (int row = 0; row < RowCount(); ++row)
            rows << row;
    std::unique_ptr<TQGTItems> list = QGTFactory().CreateItems();
    for (int row : std::as_const(rows))
        if (std::shared_ptr<IVSSItem> item = RowItem(row))
            list->TakeItem(QGTFactory().CreateItemFromItems(item, Database()));
    TQGTFormPtr<TFrmExecuteLog> log = TQGTFormFactory::_Instance().CreateExecuteLog();
    run->Log = log.get();
    run->AssignFiles(list.get());
    run->Execute(QString());
    run.reset();
    list.reset();
    FillFileList();
}

void TFrmExplorer::DeleteClick()
{
    if (FilesHaveFocus() && !SelectedRows().isEmpty())
        RunFileOperation(foDelete);
    else
        DeleteProject();
}

void TFrmExplorer::DeleteProject()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || !Database())
        return;
    if (!askYesNo(QStringLiteral("Are you sure you want to delete the selected project?")))
        return;
    Database()->LookUpItem(NodePath(node))->MarkDeleted(true);
    if (QTreeWidgetItem *parent = node->parent())
        RefreshNode(parent);
}

// ---------------------------------------------------------------------------
// Projects

void TFrmExplorer::ShowAllProjects() { ShowTree(QStringLiteral("/")); }

void TFrmExplorer::ExploreProject()
{
    QTreeWidgetItem *root = tvProjects->topLevelItemCount() > 0 ? tvProjects->topLevelItem(0) : nullptr;
    QString path = root ? ItemPathOf(NodePath(root)) : QStringLiteral("$/");
    if (!qgt::vcl::inputQuery(QStringLiteral("Explore Project"),
                              QStringLiteral("Enter the name of the project to explore:"), path))
        return;
    path = path.trimmed();
    if (!path.isEmpty())
        ShowTree(path);
}

void TFrmExplorer::CreateProject()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || !Database())
        return;
    QString name;
    if (!qgt::vcl::inputQuery(QStringLiteral("Create Project"), QStringLiteral("Enter project name:"), name))
        return;
    Database()->LookUpItem(NodePath(node))->CreateSubproject(name, QString());
    RefreshNode(node);
}

void TFrmExplorer::SetWorkingFolder()
{
    std::shared_ptr<IVSSItem> project = SelectedProjectItem();
    if (!project)
        return;
    const QString folder = qgt::vcl::selectFolder(QStringLiteral("Set Working Folder"), project->WorkingFilePath());
    if (folder.isEmpty())
        return;
    // The chooser may name a folder that is not there yet; it is made.
    if (!QDir().mkpath(folder))
        throw EQGTException(QStringLiteral("Cannot create the folder ") + folder);
    project->SetWorkingFilePath(folder);
    UpdateTitle();
}

void TFrmExplorer::LabelClick()
{
    std::shared_ptr<IVSSItem> target;
    if (!TreeHasFocus()) {
        const QList<int> rows = SelectedRows();
        if (rows.size() == 1)
            target = RowItem(rows.first());
    } else {
        target = SelectedProjectItem();
    }
    if (!target)
        return;
    TQGTFormPtr<TFrmLabel> dialog = TQGTFormFactory::_Instance().CreateLabel(target, Database());
    dialog->ShowModal();
}

// ---------------------------------------------------------------------------
// Looking at files

void TFrmExplorer::ShowHistoryClick()
{
    std::shared_ptr<IVSSItem> projectItem = SelectedProjectItem();
    if (!projectItem)
        return;
    qgt::vcl::HourglassGuard hourglass;
    std::unique_ptr<TQGTProject> project = QGTFactory().CreateProjectFromItems(projectItem, Database());
    std::unique_ptr<TQGTItems> files = QGTFactory().CreateItems();
    for (int row = 0; row < RowCount(); ++row)
        if (std::shared_ptr<IVSSItem> item = RowItem(row))
            files->TakeItem(QGTFactory().CreateItemFromItems(item, Database()));
    if (files->ItemCount() == 0) {
        qgt::vcl::messageBox(QStringLiteral("Nothing was found for this command!"), QGTGlobals().ProductName,
                             qgt::vcl::MB_ICONEXCLAMATION);
        return;
    }
    std::unique_ptr<TQGTItems> current = QGTFactory().CreateItems();
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty())
        if (std::shared_ptr<IVSSItem> item = RowItem(rows.first()))
            current->TakeItem(QGTFactory().CreateItemFromItems(item, Database()));
    TQGTFormPtr<TFrmHistory> history = TQGTFormFactory::_Instance().CreateHistory();
    history->setWindowTitle(QStringLiteral("Show History"));
    history->SetFiles(files.get(), project.get());
    history->SelectFile(current.get());
    history->ShowModal();
}

void TFrmExplorer::ShowDifferenceClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    if (std::shared_ptr<IVSSItem> item = RowItem(rows.first()))
        QGTFactory().CreateItemFromItems(item, Database())->CompareWithSourceSafe();
}

void TFrmExplorer::ViewClick()
{
    for (int row : SelectedRows())
        if (std::shared_ptr<IVSSItem> item = RowItem(row))
            QGTFactory().CreateItemFromItems(item, Database())->ViewSourceSafeVersion();
}

void TFrmExplorer::OpenInIdeClick()
{
    TIToolServices *services = QGTGlobals().Services;
    if (!services) {
        // SourceSafe's Explorer runs without an IDE; hiding its only window
        // would leave the program running with nothing on the screen.
        qgt::vcl::messageBox(
            QStringLiteral("There is no IDE to open the files in: this explorer was not started from an IDE."),
            QGTGlobals().ProductName, qgt::vcl::MB_ICONEXCLAMATION);
        return;
    }
    std::unique_ptr<TQGTItems> list = QGTFactory().CreateItems();
    for (int row : SelectedRows())
        if (std::shared_ptr<IVSSItem> item = RowItem(row))
            list->TakeItem(QGTFactory().CreateItemFromItems(item, Database()));
    if (list->ItemCount() == 0)
        return;
    {
        TQGTFormPtr<TFrmExecuteLog> log = TQGTFormFactory::_Instance().CreateExecuteLog();
        std::unique_ptr<TQGTExecute> get = QGTExecuteFactory().MakeGet();
        get->Log = log.get();
        get->AssignFiles(list.get());
        get->GetFlags().ReplaceFiles = VSSFLAG_REPSKIP; // a writable local copy is the user's work
        get->Execute(QString(), &get->GetFlags());
    }
    for (int index = 0; index < list->ItemCount(); ++index) {
        const QString file = list->ItemAt(index)->GetLocalName();
        if (QFileInfo(file).isFile())
            services->OpenFileInEditor(file);
    }
    hide();
}

void TFrmExplorer::RefreshClick()
{
    if (TreeHasFocus())
        RefreshNode(SelectedNode());
    else
        FillFileList();
}

// ---------------------------------------------------------------------------
// Databases

void TFrmExplorer::DatabaseClick()
{
    const std::shared_ptr<IVSSDatabase> before = Database();
    btnDataBaseClick();
    RebuildDatabaseItems();
    if (Database() != before)
        Q_EMIT DatabaseChanged();
}

void TFrmExplorer::OpenDatabase(const QString &name)
{
    const QString iniPath = QGTRegFactory().CreateSourceSafeSettings()->DatabaseIniPath(name);
    std::unique_ptr<TQGTLogin> login = QGTFactory().CreateLogin();
    std::shared_ptr<IVSSDatabase> database = login->Login(iniPath);
    if (!database)
        return;
    SetDatabase(database);
    ShowTree(QStringLiteral("/"));
    Q_EMIT DatabaseChanged();
}

// ---------------------------------------------------------------------------
// Hints

bool TFrmExplorer::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    if (info.hintControl != lvFileList)
        return TFrmTree::DoShowHint(hintText, canShow, info);
    const QPoint inViewport = lvFileList->viewport()->mapFrom(lvFileList, info.cursorPos);
    QTreeWidgetItem *rowItem = lvFileList->itemAt(inViewport);
    const int row = rowItem ? lvFileList->indexOfTopLevelItem(rowItem) : -1;
    std::shared_ptr<IVSSItem> item = RowItem(row);
    if (!item) {
        canShow = false;
        return true;
    }
    QString comment;
    try {
        auto versions = item->HistoryList(0);
        comment = versions->EntryCount() > 0 ? versions->EntryAt(1)->Comment() : QString();
        comment = comment.trimmed().isEmpty() ? QStringLiteral("(No comment)") : comment;
    } catch (const EVSSAutomationError &e) {
        comment = QStringLiteral("Error: ") + e.message();
    }
    hintText = QStringLiteral("Comment:") + comment;
    canShow = true;
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    const QRect rowRect = lvFileList->visualItemRect(rowItem);
    info.hintPos = lvFileList->viewport()->mapToGlobal(rowRect.topLeft() + QPoint(lvFileList->columnWidth(0), 0));
    info.cursorRect = QRect(lvFileList->viewport()->mapTo(lvFileList, rowRect.topLeft()), rowRect.size());
    info.reshowTimeout = kCommentHintReshowMs;
    return true;
}
