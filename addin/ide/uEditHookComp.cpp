#include "uEditHookComp.h"

#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "IdeInterfaces.h"
#include "operations/uQGTFilesCommands.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegIDE.h"
#include "settings/uRegOptions.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "vcl/VirtualKeys.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace {

const QString kStatusBarClass = QStringLiteral("TStatusBar");
const QString kPopupMenuClass = QStringLiteral("TPopupMenu");
const QString kEditControlClass = QStringLiteral("TEditControl");
const QString kEditorPopupName = QStringLiteral("EditorLocalMenu");

// The command a menu sends to the editor control's window when one of the
// status menu's items was chosen (the menu has closed by then).
class TMenuCommandEvent : public QEvent {
public:
    explicit TMenuCommandEvent(QAction *item) : QEvent(Type()), Item(item) {}
    static QEvent::Type Type()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    QPointer<QAction> Item;
};

bool ClassIs(const QObject *object, const QString &name)
{
    return QString::fromLatin1(object->metaObject()->className()).compare(name, Qt::CaseInsensitive) == 0;
}

QAction *NewItem(QObject *owner, const QString &caption, const QString &name)
{
    auto *item = new QAction(caption, owner);
    item->setObjectName(name);
    return item;
}

QAction *NewSeparator(QObject *owner, const QString &name)
{
    QAction *item = NewItem(owner, QStringLiteral("-"), name);
    item->setSeparator(true);
    return item;
}

// The check-out records of the file's SourceSafe item (counted from 1);
// none without an item.
std::shared_ptr<SsCheckoutCollection> CheckoutsOf(TQGTItem &item)
{
    auto ssItem = item.GetSsItem();
    return ssItem ? ssItem->CheckoutRecords() : nullptr;
}

int StateOf(TQGTItem *item) { return item ? int(ReadFileStatus(*item)) : efsNone; }

QString StateTextOf(TQGTItem *item, int state)
{
    switch (state) {
    case efsCheckedIn:
        return QStringLiteral("Checked in");
    case efsCheckedOutMe:
        return QStringLiteral("Checked out");
    case efsCheckedOutOther:
        break;
    default:
        return QStringLiteral("Not in SourceSafe");
    }
    QString text = QStringLiteral("Checked out to ");
    try {
        auto records = CheckoutsOf(*item);
        if (records && records->EntryCount() > 0) {
            text += records->EntryAt(1)->HolderName();
            if (records->EntryCount() > 1)
                text += QStringLiteral(",..");
        }
    } catch (const EVSSAutomationError &) {
        // Checked in again meanwhile: no holder to name.
    }
    return text;
}

} // namespace

TEditHookComp::TEditHookComp(QWidget *owner) : QObject(owner), EditorWindow(owner) {}

TEditHookComp::~TEditHookComp()
{
    // Looked up again: a control the window destroyed before this component
    // is simply not found any more.
    Unhook(FindControls());
    delete StatusMenu.data();
}

// ---------------------------------------------------------------------------
// Attaching and detaching

TEditHookComp::Controls TEditHookComp::FindControls() const
{
    Controls found;
    if (!EditorWindow)
        return found;
    for (QObject *child : EditorWindow->children()) {
        if (!child || child == this)
            continue; // a component the window has destroyed already
        if (ClassIs(child, kStatusBarClass)) {
            if (auto *bar = qobject_cast<TStatusBar *>(child))
                found.statusBar = bar;
        } else if (ClassIs(child, kPopupMenuClass)) {
            auto *popup = qobject_cast<TPopupMenu *>(child);
            if (popup && popup->objectName() == kEditorPopupName)
                found.popup = popup;
        } else if (ClassIs(child, kEditControlClass) && child->isWidgetType()) {
            found.control = static_cast<QWidget *>(child);
        }
    }
    return found;
}

void TEditHookComp::AttachToEditor(TQGTActiveFiles *activeFiles, TQGTActiveProjects *activeProjects,
                                   TQGTFilesCommands *filesCommands)
{
    ActiveFiles = activeFiles;
    ActiveProjects = activeProjects;
    FilesCommands = filesCommands;
    ReadOnlyWord = QGTRegFactory().CreateIdeSettings()->ReadOnlyText();

    const Controls controls = FindControls();
    EditorStatusBar = controls.statusBar;
    EditorPopup = controls.popup;
    EditorControl = controls.control;
    if (EditorStatusBar && EditorStatusBar->indexOfId(kModePanelId) >= 0)
        ModePanel = kModePanelId;
    Hook(controls);

    StatusLineHeight = QFontMetrics(QApplication::font("QStatusBar")).height() + 2;
    if (EditorPopup)
        BuildMenus();
    if (EditorStatusBar)
        AddStatusPanel();
}

QWidget *TEditHookComp::EditorViewport() const
{
    // The text control paints into its viewport, which is part of the
    // control as far as the IDE's window is concerned.
    auto *area = qobject_cast<QAbstractScrollArea *>(EditorControl.data());
    return area ? area->viewport() : nullptr;
}

void TEditHookComp::Hook(const Controls &controls)
{
    if (controls.control) {
        controls.control->installEventFilter(this);
        m_watchedControl = controls.control;
        if (QWidget *viewport = EditorViewport()) {
            viewport->installEventFilter(this);
            m_watchedViewport = viewport;
        }
    }
    if (controls.popup) {
        m_savedPopup = controls.popup->onPopup();
        m_popupHooked = true;
        controls.popup->setOnPopup([this](TPopupMenu *sender) {
            if (m_savedPopup)
                m_savedPopup(sender);
            if (SourceSafeSubmenu)
                UpdateMenu(SourceSafeSubmenu->menu() ? SourceSafeSubmenu->menu()->actions() : QList<QAction *>(),
                           SourceSafeSubmenu);
        });
    }
    if (controls.statusBar) {
        controls.statusBar->installEventFilter(this);
        m_watchedStatusBar = controls.statusBar;
        controls.statusBar->setProperty("showHint", true);
    }
}

void TEditHookComp::Unhook(const Controls &controls)
{
    if (controls.control) {
        controls.control->removeEventFilter(this);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(controls.control))
            area->viewport()->removeEventFilter(this);
    }
    if (controls.popup && m_popupHooked)
        controls.popup->setOnPopup(m_savedPopup);
    m_popupHooked = false;
    if (controls.statusBar)
        controls.statusBar->removeEventFilter(this);
    m_watchedControl = m_watchedViewport = m_watchedStatusBar = nullptr;
}

void TEditHookComp::BuildMenus()
{
    // The sub-menu's items belong to the popup (they stay when this
    // component goes); the status menu belongs to this component.
    QWidget *window = EditorWindow;
    auto *submenu = new QMenu(EditorPopup);
    const QList<QPair<const char *, const char *>> fileItems{
        {"&Get Latest Version", "QGTPMenuGet"},
        {"Check &Out", "QGTPMenuCheckOut"},
        {"Check &In", "QGTPMenuCheckIn"},
        {"&Undo Check Out", "QGTPMenuUndoCheck"},
    };
    for (const auto &[caption, name] : fileItems) {
        QAction *item = NewItem(submenu, QString::fromLatin1(caption), QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [this, item] { MenuItemClick(item); });
        submenu->addAction(item);
    }
    QAction *sourceSafe = submenu->menuAction();
    sourceSafe->setText(QGTGlobals().MenuName);
    sourceSafe->setObjectName(u"QGTPMenu"_qs);
    EditorPopup->addAction(NewSeparator(EditorPopup, u"QGTPMenuSep"_qs));
    EditorPopup->addAction(sourceSafe);
    SourceSafeSubmenu = sourceSafe;

    // A popup of the editor window (for its place on screen and its style),
    // deleted with this component.
    StatusMenu = new QMenu(window);
    StatusMenu->setObjectName(u"QGTSMenu"_qs);
    const QList<QPair<const char *, const char *>> statusItems{
        {"&Get Latest Version", "QGTSMenuGet"},
        {"Check &Out", "QGTSMenuCheckOut"},
        {"Check &In", "QGTSMenuCheckIn"},
        {"&Undo Check Out", "QGTSMenuUndoCheck"},
        {nullptr, "QGTSMenuSep"},
        {"G&et Files", "QGTSMenuGetFiles"},
        {"Check Ou&t Files", "QGTSMenuCheckOutFiles"},
        {"Check I&n Files", "QGTSMenuCheckInFiles"},
        {"Un&do Check Out Files", "QGTSMenuUndoCheckFiles"},
    };
    for (const auto &[caption, name] : statusItems) {
        const QString itemName = QString::fromLatin1(name);
        if (!caption) {
            StatusMenu->addAction(NewSeparator(StatusMenu, itemName));
            continue;
        }
        QAction *item = NewItem(StatusMenu, QString::fromLatin1(caption), itemName);
        // The chosen item reaches the editor control as a command, as the
        // menus of the IDE's windows send their commands once closed.
        connect(item, &QAction::triggered, this, [this, item] {
            if (EditorControl)
                QCoreApplication::postEvent(EditorControl, new TMenuCommandEvent(item));
            else
                MenuItemClick(item);
        });
        StatusMenu->addAction(item);
    }
    connect(StatusMenu, &QMenu::aboutToHide, this, [this] {
        if (EditorStatusBar)
            EditorStatusBar->setPanelBevel(EditorStatusBar->indexOfId(StatusPanel), TStatusBar::Bevel::Raised);
    });
}

void TEditHookComp::AddStatusPanel()
{
    TStatusBar *bar = EditorStatusBar;
    const int index = bar->addPanel(kStatusPanelWidth, TStatusBar::Bevel::Raised);
    StatusPanel = bar->panelId(index);
    bar->addPanel(0);
    if (index > 0)
        bar->setPanelWidth(index - 1, bar->panelWidth(index - 1) + 10);
}

QRect TEditHookComp::StatusPanelRect() const
{
    if (!EditorStatusBar || StatusPanel < 0)
        return {};
    return EditorStatusBar->panelRect(EditorStatusBar->indexOfId(StatusPanel));
}

// ---------------------------------------------------------------------------
// The state of the current file

bool TEditHookComp::ShowsCurrentFile()
{
    // The IDE keeps one editor window per file; a window that does not show
    // the IDE's current file must not show (or act on) that file's state.
    const QString shown = EditorWindow ? EditorWindow->windowFilePath() : QString();
    if (shown.isEmpty() || !ActiveFiles || !ActiveFiles->Services)
        return true;
    return shown == ActiveFiles->Services->CurrentEditorFile();
}

TQGTItem *TEditHookComp::CurrentItem() { return ActiveFiles ? ActiveFiles->CurrentItem() : nullptr; }

int TEditHookComp::FileState() { return StateOf(CurrentItem()); }

QString TEditHookComp::StateText()
{
    TQGTItem *item = CurrentItem();
    return StateTextOf(item, StateOf(item));
}

void TEditHookComp::ShowState()
{
    if (!EditorStatusBar || StatusPanel < 0 || !ShowsCurrentFile())
        return;
    EditorStatusBar->setPanelText(EditorStatusBar->indexOfId(StatusPanel), StateText());
}

QString TEditHookComp::HintText()
{
    TQGTItem *item = CurrentItem();
    const int state = StateOf(item);
    if (state == efsNone)
        return QString();
    auto ssItem = item->GetSsItem();
    QString spec, status;
    try {
        spec = ssItem->ItemPath();
        switch (state) {
        case efsCheckedIn:
            status = ssItem->DiffersFromWorkingFile(item->GetLocalName())
                         ? QStringLiteral("Status: Different from ") + item->GetLocalName()
                         : QStringLiteral("Status: No changes");
            break;
        case efsCheckedOutOther: {
            status = QStringLiteral("Status: Checked out to ");
            auto records = ssItem->CheckoutRecords();
            for (int i = 1; records && i <= records->EntryCount(); ++i)
                status += records->EntryAt(i)->HolderName() + QStringLiteral(", ");
            const int comma = status.lastIndexOf(u',');
            if (comma >= 0)
                status.remove(comma, 1);
            break;
        }
        case efsCheckedOutMe: {
            status = QStringLiteral("Status: Checked out to ");
            const QString me = ssItem->Database() ? ssItem->Database()->LoggedUser() : QString();
            auto records = ssItem->CheckoutRecords();
            for (int i = 1; records && i <= records->EntryCount(); ++i)
                if (records->EntryAt(i)->HolderName() == me) {
                    status += records->EntryAt(i)->LocalPath();
                    break;
                }
            break;
        }
        }
    } catch (const EVSSAutomationError &) {
        status.clear(); // the item changed under us; the panel follows at the next paint
    }
    return QStringLiteral("Spec: ") + spec + u'\r' + status;
}

bool TEditHookComp::EditorShowHint(QString &hintText, bool & /*canShow*/, qgt::vcl::HintInfo &info)
{
    if (!EditorStatusBar || info.hintControl != EditorStatusBar.data())
        return false;
    const QRect panel = StatusPanelRect();
    if (panel.isNull() || info.cursorPos.x() <= panel.left() || info.cursorPos.x() >= panel.left() + panel.width())
        return false;
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    info.cursorRect = panel;
    info.hideTimeout = 10000;
    info.hintPos =
        EditorStatusBar->mapToGlobal(QPoint(panel.left(), 0)) - QPoint(0, 2 * StatusLineHeight + StatusLineHeight / 2);
    hintText = HintText();
    return true;
}

// ---------------------------------------------------------------------------
// Menus

void TEditHookComp::UpdateMenu(const QList<QAction *> &items, QAction *submenu)
{
    const int s = FileState();
    auto item = [&](int i) { return i < items.size() ? items[i] : nullptr; };
    auto setVisible = [&](int i, bool visible) {
        if (QAction *a = item(i))
            a->setVisible(visible);
    };
    setVisible(0, s != efsNone);
    setVisible(1, s == efsCheckedIn || s == efsCheckedOutOther);
    setVisible(2, s == efsCheckedOutMe);
    setVisible(3, s == efsCheckedOutMe);
    if (items.size() > 4) {
        setVisible(4, s != efsNone);
        TQGTProject *project = ActiveProjects ? ActiveProjects->ActiveProject() : nullptr;
        const bool bound = project && project->IsBound();
        for (int i = 5; i < items.size(); ++i)
            items[i]->setEnabled(bound);
    } else if (submenu) {
        submenu->setEnabled(s != efsNone);
    }
}

void TEditHookComp::MenuItemClick(QAction *item)
{
    if (!item || !FilesCommands)
        return;
    QMenu *menu = nullptr;
    bool dialog = true;
    if (SourceSafeSubmenu && SourceSafeSubmenu->menu() && SourceSafeSubmenu->menu()->actions().contains(item)) {
        menu = SourceSafeSubmenu->menu();
        dialog = QGTRegFactory().CreateOptionsSettings()->ReadPopupComment();
    } else if (StatusMenu && StatusMenu->actions().contains(item)) {
        menu = StatusMenu;
    } else {
        return;
    }
    FilesCommands->SetProject(ActiveProjects ? ActiveProjects->ActiveProject() : nullptr);
    FilesCommands->SetCurrentItem(CurrentItem());
    switch (menu->actions().indexOf(item)) {
    case 0:
        FilesCommands->GetCurrentFile(dialog);
        break;
    case 1:
        FilesCommands->CheckOutCurrentFile(dialog);
        break;
    case 2:
        FilesCommands->CheckInCurrentFile(dialog);
        break;
    case 3:
        FilesCommands->UndoCurrentFile(dialog);
        break;
    case 5:
        FilesCommands->GetAllFiles(true);
        break;
    case 6:
        FilesCommands->CheckOutAllFiles(true);
        break;
    case 7:
        FilesCommands->CheckInAllFiles(true);
        break;
    case 8:
        FilesCommands->UndoCurrentFile(true);
        break; // the current file's, as the panel is about it
    default:
        break;
    }
}

QPoint TEditHookComp::StatusMenuPosition(const QRect &panel, const QSize &menuSize, const QRect &screen)
{
    // Never over the panel: above it when there is room, else below.
    if (panel.top() - menuSize.height() >= screen.top())
        return QPoint(panel.left(), panel.top() - menuSize.height());
    return QPoint(panel.left(), panel.top() + panel.height());
}

void TEditHookComp::PopupStatusMenu()
{
    if (!StatusMenu || !EditorStatusBar)
        return;
    const int index = EditorStatusBar->indexOfId(StatusPanel);
    EditorStatusBar->setPanelBevel(index, TStatusBar::Bevel::Lowered);
    try {
        UpdateMenu(StatusMenu->actions(), nullptr);
        const QRect panel = StatusPanelRect();
        const QRect onScreen(EditorStatusBar->mapToGlobal(panel.topLeft()), panel.size());
        const QScreen *screen =
            EditorStatusBar->screen() ? EditorStatusBar->screen() : QGuiApplication::primaryScreen();
        const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
        StatusMenu->popup(StatusMenuPosition(onScreen, StatusMenu->sizeHint(), screenRect));
    } catch (...) {
        EditorStatusBar->setPanelBevel(index, TStatusBar::Bevel::Raised);
        throw;
    }
}

void TEditHookComp::OnStatusBarMouseDown(QMouseEvent *event)
{
    const QRect panel = StatusPanelRect();
    const int x = event->position().toPoint().x();
    if (!panel.isNull() && x > panel.left() && x < panel.left() + panel.width())
        PopupStatusMenu();
}

// ---------------------------------------------------------------------------
// Typing into a read-only file

bool TEditHookComp::IsEditingKeyCode(int vk, bool ctrl, bool shift, bool quickPrefix)
{
    if (ctrl)
        return vk == 'X' || vk == 'V' || vk == 'Y';
    if (quickPrefix)
        return false;
    if (vk == vkInsert)
        return shift;
    return vk == vkReturn || vk == vkTab || vk == vkSpace || vk == vkBack || (vk >= 46 && vk <= 90)
           || (vk >= 96 && vk <= 111) || (vk >= 166 && vk <= 228);
}

bool TEditHookComp::IsEditingKey(int vk, bool ctrl, bool shift)
{
    const bool prefix = QuickPrefix;
    // Shift, Ctrl and Alt alone are part of the next key, not a key of
    // their own; any other key ends a pending prefix, Ctrl+Q starts one.
    if (vk != vkShift && vk != vkControl && vk != vkMenu && vk != 0)
        QuickPrefix = ctrl && vk == 'Q';
    if (EditorStatusBar && EditorStatusBar->simplePanel())
        return false;
    return IsEditingKeyCode(vk, ctrl, shift, prefix);
}

bool TEditHookComp::IsReadOnlyEditor()
{
    if (!EditorStatusBar || EditorStatusBar->simplePanel() || ModePanel < 0)
        return false;
    return EditorStatusBar->panelText(EditorStatusBar->indexOfId(ModePanel)).compare(ReadOnlyWord, Qt::CaseInsensitive)
           == 0;
}

bool TB3EditHookComp::IsReadOnlyEditor()
{
    TQGTItem *item = ActiveFiles ? ActiveFiles->CurrentItem() : nullptr;
    if (!item)
        return false;
    const QFileInfo file(item->GetLocalName());
    // The owner's write permission is this platform's read-only attribute.
    return file.exists() && !(file.permissions() & QFileDevice::WriteOwner);
}

bool TEditHookComp::OffersCheckOut(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    if ((modifiers & Qt::AltModifier) && !ctrl)
        return false;
    const int vk = qgt::vcl::virtualKeyFromQtKey(key.key(), modifiers & Qt::KeypadModifier);
    if (!IsEditingKeyCode(vk, ctrl, modifiers & Qt::ShiftModifier, QuickPrefix)
        || (EditorStatusBar && EditorStatusBar->simplePanel()) || !ShowsCurrentFile() || !IsReadOnlyEditor())
        return false;
    const int state = FileState();
    return state == efsCheckedIn || state == efsCheckedOutOther;
}

bool TEditHookComp::OnKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Alt without Ctrl makes a system key (menus), which the editor's
    // key-down notification never sees.
    if ((modifiers & Qt::AltModifier) && !ctrl)
        return false;
    const int vk = qgt::vcl::virtualKeyFromQtKey(event->key(), modifiers & Qt::KeypadModifier);
    if (!IsEditingKey(vk, ctrl, modifiers & Qt::ShiftModifier) || !ShowsCurrentFile() || !IsReadOnlyEditor())
        return false;
    TQGTItem *item = CurrentItem();
    const int state = StateOf(item);
    if (state == efsNone || state == efsCheckedOutMe)
        return false;

    const QString question = item->GetLocalName() + u'\r'
                             + QStringLiteral("The file is under source control and has read-only attributes.") + u'\r'
                             + QStringLiteral("Would you like to check it out?");
    QPointer<TEditHookComp> alive(this);
    const int answer =
        qgt::vcl::messageBox(question, QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION);
    if (!alive || answer != qgt::vcl::mrYes)
        return false; // the editor treats the key as any key in a read-only file
    CheckOutAndRetype(*event);
    return true;
}

void TEditHookComp::CheckOutAndRetype(const QKeyEvent &key)
{
    QPointer<TEditHookComp> alive(this);
    TIToolServices *services = ActiveFiles ? ActiveFiles->Services : nullptr;
    TQGTItem *item = CurrentItem();
    const QString fileName = item ? item->GetLocalName() : QString();

    // The selection, which reading the checked-out file again would lose.
    TCharPos start, after;
    TBlockType kind = btNonInclusive;
    bool haveSelection = false;
    if (services) {
        TInterfacePtr<TIModuleInterface> module(services->ModuleOfFile(fileName));
        TInterfacePtr<TIEditorInterface> editor(module ? module->ModuleEditor() : nullptr);
        if (editor) {
            start = editor->GetBlockStart();
            after = editor->GetBlockAfter();
            kind = editor->GetBlockType();
            haveSelection = true;
        }
    }

    try {
        FilesCommands->SetProject(ActiveProjects ? ActiveProjects->ActiveProject() : nullptr);
        FilesCommands->SetCurrentItem(item);
        FilesCommands->CheckOutCurrentFile(QGTRegFactory().CreateOptionsSettings()->ReadAutoCheckComment());
    } catch (...) {
        // The commands report what went wrong with the file; anything else
        // is reported here, and the selection is put back all the same.
        QGTExceptionHandler().HandleException(alive ? this : nullptr, std::current_exception());
    }

    if (services && haveSelection) {
        TInterfacePtr<TIModuleInterface> module(services->ModuleOfFile(fileName));
        if (module) {
            module->ShowModuleSource();
            TInterfacePtr<TIEditorInterface> editor(module->ModuleEditor());
            if (editor) {
                editor->SetBlockVisible(false);
                editor->SetBlockType(kind);
                editor->SetBlockAfter(after);
                editor->SetBlockStart(start);
                editor->SetBlockVisible(true);
            }
        }
    }

    if (!alive || !EditorControl || IsReadOnlyEditor())
        return;
    // The same key once more, with the modifiers it was typed with.
    QKeyEvent again(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                    key.nativeModifiers(), key.text(), key.isAutoRepeat(), quint16(key.count()));
    QCoreApplication::sendEvent(EditorControl, &again);
}

// ---------------------------------------------------------------------------
// The filters in front of the editor's controls

void TEditHookComp::PassOn(QObject *watched, QEvent *event)
{
    QObject *previous = m_passingOn;
    m_passingOn = watched;
    QCoreApplication::sendEvent(watched, event);
    m_passingOn = previous;
}

bool TEditHookComp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_passingOn)
        return false;
    try {
        const bool onControl = watched && (watched == m_watchedControl || watched == m_watchedViewport);
        if (onControl && EditorControl) {
            switch (int(event->type())) {
            case QEvent::Paint:
                // The editor paints first; the state is shown after.
                PassOn(watched, event);
                try {
                    ShowState();
                } catch (...) {
                    QGTExceptionHandler().HandleException(this, std::current_exception());
                }
                return true;
            case QEvent::KeyPress:
                return watched == m_watchedControl && OnKeyDown(static_cast<QKeyEvent *>(event));
            case QEvent::ShortcutOverride:
                // A read-only editor lets the IDE's short-cuts have editing
                // keys such as Ctrl+V; the key must reach the editor to be
                // offered a check-out.
                if (watched == m_watchedControl && OffersCheckOut(*static_cast<QKeyEvent *>(event))) {
                    event->accept();
                    return true;
                }
                return false;
            default:
                if (event->type() == TMenuCommandEvent::Type()) {
                    QAction *item = static_cast<TMenuCommandEvent *>(event)->Item;
                    if (StatusMenu && item && StatusMenu->actions().contains(item)) {
                        MenuItemClick(item);
                        return true;
                    }
                }
                return false;
            }
        }
        if (watched && watched == m_watchedStatusBar && event->type() == QEvent::MouseButtonPress && EditorStatusBar)
            OnStatusBarMouseDown(static_cast<QMouseEvent *>(event)); // and the bar's own handling goes on
    } catch (...) {
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
    return false;
}
