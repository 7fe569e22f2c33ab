// TEditHookComp: the add-in's component on an IDE editor window, made by the
// IDE hook (through the factory's CreateEditHook) when an editor window is
// activated with the editor integration switched on, and named
// "EditorHookComp" so that the window gets at most one. The window owns it.
//
// The IDE offers no interface to its editor window, so the component finds
// the window's controls by class name ("TStatusBar", the "TPopupMenu" named
// "EditorLocalMenu", "TEditControl") and puts itself in front of them:
// - a SourceSafe sub-menu ("QGTPMenu") at the end of the editor's popup menu,
//   brought up to date each time the popup opens;
// - a status panel after the IDE's own, showing the SourceSafe state of the
//   current file after every paint of the editor, with a hint naming the
//   holders and a menu of its own ("QGTSMenu") on a mouse press;
// - a watch on the keys typed into the editor: an editing key in a read-only
//   file that SourceSafe holds checked in offers a check-out, and after one
//   the key is delivered again as if nothing had happened.
// Event filters stand for the replaced window procedure and events; every
// one of them passes on what it does not take, and destruction removes them
// all. A control that is not found only turns off the part that needs it.
//
// TB3EditHookComp (C++Builder 3) differs only in IsReadOnlyEditor: it asks
// the file's read-only attribute instead of the IDE's status text.
//
// Errors: exceptions inside the filters go to the exception handler with
// the component as sender; the editor goes on.
//
// Units: uEditHookComp.cpp attaches, detaches and filters;
// uEditHookStatusPanel.cpp shows the state and the hint, uEditHookMenus.cpp
// the menus, uEditHookKeys.cpp watches the keys; the state and its texts are
// uEditFileState's.
#pragma once

#include "dialogs/uQGTHintManager.h"
#include "ide/uEditFileState.h"

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TPopupMenu;
class TStatusBar;
class TQGTActiveFiles;
class TQGTActiveProjects;
class TQGTFilesCommands;
class TQGTItem;

// Windows virtual-key codes the editing-key rule names.
enum TEditVirtualKey : int {
    vkBack = 8,
    vkTab = 9,
    vkReturn = 13,
    vkShift = 16,
    vkControl = 17,
    vkMenu = 18,
    vkSpace = 32,
    vkInsert = 45,
};

class TEditHookComp : public QObject, public IEditorHintHandler {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uEditHookComp")
public:
    explicit TEditHookComp(QWidget *owner);
    ~TEditHookComp() override;

    // True when the editor shows the current file as read-only.
    virtual bool IsReadOnlyEditor();
    // Called once right after construction; none of the arguments is owned.
    virtual void AttachToEditor(TQGTActiveFiles *activeFiles, TQGTActiveProjects *activeProjects,
                                TQGTFilesCommands *filesCommands);

    // The status panel's hint, asked by the hint manager for every control
    // of the editor window; true when it has filled in the hint.
    bool EditorShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) override;

    // --- Decisions, callable on their own --------------------------------

    // Whether the key is an editing key for the rule of the editor's classic
    // key layout, given whether a Ctrl+Q prefix is pending. Pure.
    static bool IsEditingKeyCode(int virtualKey, bool ctrl, bool shift, bool quickPrefix);
    // The rule with this editor's state: no key is an editing key while the
    // status bar shows a simple text. Also keeps QuickPrefix: Ctrl+Q sets it
    // and the next key other than Shift, Ctrl or Alt alone clears it, so the
    // prefix covers the second key of a two-key command and nothing after.
    bool IsEditingKey(int virtualKey, bool ctrl, bool shift);
    // The state of the current file, read afresh from SourceSafe.
    int FileState();
    // The panel's text for the current file ("Checked in", ...).
    QString StateText();
    // The hint's text for the current file: "Spec: ..." CR "Status: ...".
    QString HintText();
    // Sets the panel's text from the current file (what runs after a paint).
    void ShowState();
    // The status panel's rectangle in status bar coordinates (empty without).
    QRect StatusPanelRect() const;
    // Brings the items of `menu` (SourceSafeSubmenu or StatusMenu's items) up
    // to date with the current file's state.
    void UpdateMenu(const QList<QAction *> &items, QAction *submenu);
    // A click on an item of either menu: the item's command on the current file.
    void MenuItemClick(QAction *item);
    // Opens StatusMenu over the status panel, as a mouse press on it does.
    void PopupStatusMenu();
    // Where StatusMenu opens for a panel at `panel` (screen), a menu of
    // `menuSize` and a screen `screen`: at the panel's left edge, above the
    // panel when it fits there, else below it. Pure.
    static QPoint StatusMenuPosition(const QRect &panel, const QSize &menuSize, const QRect &screen);

    TQGTActiveFiles *ActiveFiles = nullptr;       // not owned
    TQGTActiveProjects *ActiveProjects = nullptr; // not owned
    TQGTFilesCommands *FilesCommands = nullptr;   // not owned
    QString ReadOnlyWord;
    int StatusLineHeight = 0;
    QWidget *EditorWindow = nullptr; // the owner
    QPointer<TStatusBar> EditorStatusBar;
    QPointer<TPopupMenu> EditorPopup;
    QPointer<QWidget> EditorControl;
    int ModePanel = -1; // panel identifier, -1 when none
    QPointer<QAction> SourceSafeSubmenu;
    QPointer<QMenu> StatusMenu; // owned
    int StatusPanel = -1;       // panel identifier, -1 when none
    bool QuickPrefix = false;

    static constexpr int kModePanelId = 2;
    static constexpr int kStatusPanelWidth = 143;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Controls {
        TStatusBar *statusBar = nullptr;
        TPopupMenu *popup = nullptr;
        QWidget *control = nullptr;
    };
    Controls FindControls() const;
    void Hook(const Controls &controls);
    void Unhook(const Controls &controls);
    void BuildMenus();
    void AddStatusPanel();
    QWidget *EditorViewport() const;
    bool ShowsCurrentFile();
    TQGTItem *CurrentItem();
    // Runs the watched object's own handling of `event` now (the handler
    // this component stands in front of).
    void PassOn(QObject *watched, QEvent *event);
    bool OnKeyDown(QKeyEvent *event);
    // Whether the key, typed now, would be offered a check-out (no side effects).
    bool OffersCheckOut(const QKeyEvent &key);
    void OnStatusBarMouseDown(QMouseEvent *event);
    // A status menu's item chosen, as it reaches the editor control once the
    // menu has closed; false for any other event.
    bool OnMenuCommand(QEvent *event);
    void CheckOutAndRetype(const QKeyEvent &key);

    std::function<void(TPopupMenu *)> m_savedPopup; // the popup event replaced
    // The watched objects, for telling events apart only: an event may come
    // while one of them is half destroyed, when it must not be touched.
    const QObject *m_watchedControl = nullptr;
    const QObject *m_watchedViewport = nullptr;
    const QObject *m_watchedStatusBar = nullptr;
    bool m_popupHooked = false;
    QObject *m_passingOn = nullptr; // the object whose own handling runs now
};

class TB3EditHookComp : public TEditHookComp {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uEditHookComp")
public:
    using TEditHookComp::TEditHookComp;
    // True exactly when the current file's local file is read-only.
    bool IsReadOnlyEditor() override;
};
