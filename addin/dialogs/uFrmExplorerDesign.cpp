// The explorer's design: its controls, menus, tool bar and pop-up menus,
// each item wired to its command, and the File menu's database items.
#include "uFrmExplorer.h"

#include "core/uQGTGlobals.h"
#include "dialogs/uFrmAbout.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegVSS.h"
#include "vcl/StatusBar.h"
#include "vcl/VirtualKeys.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>

namespace {

// Fixed sizes in pixels: the tool bar's height, the side of each square tool button, and the width
// of the splitter handle.
constexpr int kToolBarHeight = 33;
constexpr int kButtonSize = 25;
constexpr int kSplitterWidth = 3;

} // namespace

// Builds the controls that are not in the designed layout and wires their signals. It must run
// before buildToolBar, which looks up the frame made here and uses lvFileList's images.
void TFrmExplorer::buildControls()
{
    // The tool bar is the top panel, with a bevel line above and below.
    pnlTop->setFixedHeight(kToolBarHeight);
    // The sunken frame fills the top panel; buildToolBar later lays the tool buttons inside it.
    auto *topFrame = new QFrame(pnlTop);
    topFrame->setFrameShape(QFrame::StyledPanel);
    topFrame->setFrameShadow(QFrame::Sunken);
    auto *topLayout = new QVBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(topFrame);
    pnlLeft->hide();
    pnlRight->hide();

    // The title bar above the file list has two panels of fixed widths.
    sbarTitle = new TStatusBar;
    sbarTitle->setObjectName(QStringLiteral("sbarTitle"));
    sbarTitle->addPanel(kTitlePathWidth);
    sbarTitle->addPanel(kTitleFolderWidth);

    lvFileList = new TExplorerFileList;
    lvFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The form receives the file list's events before the list itself does.
    lvFileList->installEventFilter(this);
    // Both views send customContextMenuRequested instead of showing a default menu; the handlers
    // below show the pop-ups.
    tvProjects->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *filesPanel = new QWidget;
    filesPanel->setObjectName(QStringLiteral("pnlFiles"));
    auto *filesLayout = new QVBoxLayout(filesPanel);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(0);
    filesLayout->addWidget(sbarTitle);
    // Stretch 1 gives the file list all the spare height below the title bar.
    filesLayout->addWidget(lvFileList, 1);

    // The project panel and the files share the middle row through the
    // splitter; the project panel keeps its width when the form grows.
    SplitterH = new QSplitter(Qt::Horizontal);
    SplitterH->setObjectName(QStringLiteral("SplitterH"));
    SplitterH->setHandleWidth(kSplitterWidth);
    SplitterH->setChildrenCollapsible(false);
    // The main layout's second item must be the middle row's box layout holding pnlProjects. The
    // project panel moves from it into the splitter, and the splitter takes its place with stretch
    // 1.
    auto *middle = static_cast<QBoxLayout *>(mainLayout->itemAt(1)->layout());
    middle->removeWidget(pnlProjects);
    SplitterH->addWidget(pnlProjects);
    SplitterH->addWidget(filesPanel);
    // Stretch factors 0 and 1 give every extra pixel of width to the files panel, so the project
    // panel keeps its width.
    SplitterH->setStretchFactor(0, 0);
    SplitterH->setStretchFactor(1, 1);
    middle->insertWidget(1, SplitterH, 1);
    pnlProjectsTop->setAutoFillBackground(true);
    lblProjects->setFrameShape(QFrame::Panel);
    lblProjects->setFrameShadow(QFrame::Sunken);

    // A drag changes the files panel's width, so the title is updated after each move.
    connect(SplitterH, &QSplitter::splitterMoved, this, [this] { UpdateTitle(); });
    // A header click sorts by that column's index, the same index the Sort menu items pass.
    connect(lvFileList->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(lvFileList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCommands(); });
    connect(lvFileList, &QTreeWidget::itemDoubleClicked, this, [this] { ViewClick(); });
    // m_focusWatch holds the connection to the application's focus signal. The states are
    // recomputed only when the focus enters or leaves the tree or the file list, since only those
    // two decide the commands.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *before, QWidget *now) {
        if (before == tvProjects || before == lvFileList || now == tvProjects || now == lvFileList)
            UpdateCommands();
    });
    // The right-click focuses the list first, so UpdateCommands sees the files as focused. Then
    // the menu opens at the click point in screen coordinates.
    connect(lvFileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        lvFileList->setFocus();
        UpdateCommands();
        pmnuFiles->popup(lvFileList->viewport()->mapToGlobal(pos));
    });
    // A click on empty space selects no new node and keeps the current one.
    connect(tvProjects, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The node under the mouse becomes the selected one first.
        if (QTreeWidgetItem *node = tvProjects->itemAt(pos))
            SelectNode(node);
        tvProjects->setFocus();
        UpdateCommands();
        pmnuProjects->popup(tvProjects->viewport()->mapToGlobal(pos));
    });
}

// Adds an item that runs RunFileOperation with the given code. The code is also stored as the
// action's data, which toolButton copies to the button's "tag" property.
QAction *TFrmExplorer::fileOperationItem(QMenu *menu, const QString &caption, int operation)
{
    QAction *item = menu->addAction(caption);
    item->setData(operation);
    connect(item, &QAction::triggered, this, [this, operation] { RunFileOperation(operation); });
    return item;
}

void TFrmExplorer::buildMenus()
{
    // The menu bar is drawn inside the form rather than as the platform's native bar, and the main
    // layout places it above its rows.
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuMain->setNativeMenuBar(false);
    mainLayout->setMenuBar(mnuMain);
    // This helper adds an item whose trigger calls a member function that takes no arguments.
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
    // Two separators are added. RebuildDatabaseItems inserts its items before the Close separator,
    // so they sit between the two.
    mnuDatabaseSeparator = mnuFile->addSeparator();
    mnuCloseSeparator = mnuFile->addSeparator();
    mnuClose = mnuFile->addAction(QStringLiteral("&Close"));
    connect(mnuClose, &QAction::triggered, this, [this] { close(); });

    mnuSourceSafe = mnuMain->addMenu(QGTGlobals().MenuName);
    mnuGetLatest = fileOperationItem(mnuSourceSafe, QStringLiteral("&Get Latest Version..."), foGetLatest);
    mnuCheckOut = fileOperationItem(mnuSourceSafe, QStringLiteral("Check &Out..."), foCheckOut);
    mnuCheckIn = fileOperationItem(mnuSourceSafe, QStringLiteral("Check &In..."), foCheckIn);
    mnuUndoCheckOut = fileOperationItem(mnuSourceSafe, QStringLiteral("&Undo Check Out..."), foUndoCheckOut);
    // Delete goes through DeleteClick rather than fileOperationItem, so the same item deletes a
    // project when the tree has the focus. Its data is set here so the Delete button gets the
    // operation code as its tag too.
    mnuDelete = item(mnuSourceSafe, QStringLiteral("&Delete..."), &TFrmExplorer::DeleteClick);
    mnuDelete->setData(int(foDelete));
    mnuDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    mnuRecover = fileOperationItem(mnuSourceSafe, QStringLiteral("&Recover..."), foRecover);
    mnuPurge = fileOperationItem(mnuSourceSafe, QStringLiteral("&Purge..."), foPurge);
    mnuPurge->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The operation shortcuts of the options: Get Latest, Check In, Check
    // Out, Undo Check Out, as on the IDE's menu.
    std::unique_ptr<TRegOptions> options = QGTRegFactory().CreateOptionsSettings();
    // The array follows the option index passed to ReadShortCut. Index 1, for example, sets Check
    // In's key.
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
    // The group is exclusive, so checking one sort item unchecks the one checked before.
    SortGroup = new QActionGroup(this);
    SortGroup->setExclusive(true);
    // There is one caption per column, indexed by column number, so ColumnCount must not exceed
    // the six captions.
    const QStringList sortCaptions{QStringLiteral("&Name"),    QStringLiteral("&Status"),     QStringLiteral("&User"),
                                   QStringLiteral("&Machine"), QStringLiteral("&Loacl Path"), QStringLiteral("&Date")};
    for (int column = 0; column < ColumnCount; ++column) {
        QAction *sort = mnuSort->addAction(sortCaptions[column]);
        sort->setCheckable(true);
        sort->setActionGroup(SortGroup);
        connect(sort, &QAction::triggered, this, [this, column] { SortBy(column); });
        mnuSortItems << sort;
    }
    // The Name item starts checked.
    mnuSortItems[colName]->setChecked(true);
    mnuRefresh = item(mnuViewMenu, QStringLiteral("&Refresh"), &TFrmExplorer::RefreshClick);
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));

    mnuHelp = mnuMain->addMenu(QStringLiteral("&Help"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About.."));
    // A new About form is made each time and shown modally.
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
    // The Sort items sit in a submenu of View, so the loop over the bar's menus misses them and
    // they are added here.
    addActions(mnuSort->actions());
}

// Makes a flat square button that triggers the given action, so the button and the menu item share
// one handler. Its enabled state is not tied to the action; UpdateCommands sets both. Taking no
// focus keeps the focus on the tree or the list when the button is clicked.
QToolButton *TFrmExplorer::toolButton(const char *name, const QString &hint, QAction *action)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    // For operation items the tag is the operation code; for other actions it is the action's
    // empty data.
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
    // Check Out uses the file list's image for the checked-out-by-me status, indexed by row
    // status.
    btnCheckOut->setIcon(lvFileList->imglFiles[rsCheckedOutMe]);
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

    // This is the first QFrame child of pnlTop, the frame made in buildControls.
    auto *frame = pnlTop->findChild<QFrame *>();
    auto *buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->setSpacing(0);
    // Three groups: project commands, file operations, and viewing. Each group is followed by an
    // 8-pixel gap, and the final stretch keeps the buttons at the left.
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
    // pmnuProjectItems collects the project pop-up's items so that UpdateCommands can enable them
    // all together by projectCommands.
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
    // UpdateCommands enables and disables these file pop-up items alongside the matching main-menu
    // items.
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
    // This Delete calls RunFileOperation directly, not DeleteClick, because the pop-up only ever
    // acts on files.
    pmnuDelete = fileOperationItem(pmnuFiles, QStringLiteral("&Delete..."), foDelete);
    pmnuDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    pmnuRecover = fileOperationItem(pmnuFiles, QStringLiteral("&Recover..."), foRecover);
    pmnuPurge = fileOperationItem(pmnuFiles, QStringLiteral("&Purge..."), foPurge);
    pmnuPurge->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The pop-up's shortcuts are shown only; the form's own items take the keys.
    for (QAction *action : pmnuFiles->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
}

// Deletes the previous database items, then adds one per configured name, numbered from 1 as
// accelerators. Names A and B give "&1 A" and "&2 B". Each item opens the name captured when it
// was built.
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
        // Inserting before the Close separator keeps the items in name order above Close.
        mnuFile->insertAction(mnuCloseSeparator, entry);
        mnuDatabaseItems << entry;
    }
}
