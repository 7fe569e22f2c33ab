/*
 * Attaches to one IDE editor window: finds its status bar, its editor popup menu and its text
 * control among the window's direct children by class name, then filters their events. A paint on
 * the text control or its viewport is passed on first, and ShowState is called afterwards. Key
 * presses and short-cut overrides go to the check-out offer, other control events go to
 * OnMenuCommand, and mouse presses on the status bar go to OnStatusBarMouseDown. The popup's
 * existing OnPopup handler is kept and called before the SourceSafe submenu is updated.
 * AttachToEditor sets everything up, and the destructor finds the controls again to undo the
 * hooks.
 */
#include "uEditHookComp.h"

#include "diagnostics/uQGTExceptionHandler.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegIDE.h"
#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QWidget>

namespace {

const QString kStatusBarClass = QStringLiteral("TStatusBar");
const QString kPopupMenuClass = QStringLiteral("TPopupMenu");
const QString kEditControlClass = QStringLiteral("TEditControl");
const QString kEditorPopupName = QStringLiteral("EditorLocalMenu");

bool ClassIs(const QObject *object, const QString &name)
{
    // Compares the exact meta-object class name, ignoring case, so subclasses with other names do
    // not match.
    return QString::fromLatin1(object->metaObject()->className()).compare(name, Qt::CaseInsensitive) == 0;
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
    // Only direct children are searched, and when several match the same kind, the last one found
    // wins.
    for (QObject *child : EditorWindow->children()) {
        // The component itself is a child of the window, since the constructor parents it there,
        // so it must be skipped.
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
    // The read-only word is read once at attach time; later changes to the setting are not picked
    // up.
    ReadOnlyWord = QGTRegFactory().CreateIdeSettings()->ReadOnlyText();

    const Controls controls = FindControls();
    EditorStatusBar = controls.statusBar;
    EditorPopup = controls.popup;
    EditorControl = controls.control;
    // ModePanel is set only when the status bar actually has a panel with that id.
    if (EditorStatusBar && EditorStatusBar->indexOfId(kModePanelId) >= 0)
        ModePanel = kModePanelId;
    Hook(controls);

    // Line height is the status-bar font height plus 2 pixels, e.g. a 13-pixel font gives 15.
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
    // Null when there is no control or it is not a scroll area; Hook then watches the control
    // alone.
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
        // The old handler is saved and chained inside the new one; m_popupHooked keeps Unhook from
        // restoring a handler that was never saved.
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
        // The viewport is taken again from the control passed in, not from m_watchedViewport,
        // which may already be cleared.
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

// ---------------------------------------------------------------------------
// The filters in front of the editor's controls

void TEditHookComp::PassOn(QObject *watched, QEvent *event)
{
    // While the event is re-sent, m_passingOn makes eventFilter let it through, so the filter does
    // not recurse; restoring the previous value supports nested passes.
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
            // Returning true after passing the event on stops the original delivery, so the editor
            // paints once and ShowState runs after it.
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
                // Key presses are handled only on the control itself, not on its viewport.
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
                // Every other event type on the control goes to OnMenuCommand, and its result
                // decides whether the event is consumed.
                return OnMenuCommand(event);
            }
        }
        // The press is observed but not consumed; false is returned below, so the status bar still
        // handles it.
        if (watched && watched == m_watchedStatusBar && event->type() == QEvent::MouseButtonPress && EditorStatusBar)
            OnStatusBarMouseDown(static_cast<QMouseEvent *>(event)); // and the bar's own handling goes on
    } catch (...) {
        // No exception may escape into Qt's event dispatch; after it is reported, the event goes
        // on as if unfiltered.
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
    return false;
}
