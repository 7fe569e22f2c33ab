// TQGTMenu: the add-in's "S&ourceSafe" menu in the IDE, plus its items in
// the IDE's File and View menus. It builds the items once the IDE's
// version-control menu exists, keeps their captions and enabled states in
// step with the current project and editor file (Refresh and the opening
// rule of each sub-menu), applies the user's shortcuts, and hands each choice
// to a command object. TQGTMenuD3 is the one concrete menu, used by both IDEs.
//
// Ownership: the command objects are the menu's; the active lists are the
// client's. The menu items sit in the IDE's menus (each owned by the menu it
// was inserted into); the menu removes them when it is freed, since their
// handlers point into it. Errors raised by commands are not caught here: they
// reach the IDE's exception handling.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class TIMenuItemIntf;
class TQGTActiveFiles;
class TQGTActiveProjects;
class TQGTFileListBuilderFactory;
class TQGTFilesCommands;
class TQGTItem;
class TQGTProject;
class TQGTProjectCommands;

class TQGTMenu {
public:
    // `projects` and `files` are the client's and outlive the menu.
    TQGTMenu(TQGTActiveProjects *projects, TQGTActiveFiles *files);
    virtual ~TQGTMenu();
    TQGTMenu(const TQGTMenu &) = delete;
    TQGTMenu &operator=(const TQGTMenu &) = delete;

    // True when the IDE's version-control menu was found and the menu built.
    virtual bool Build() = 0;
    virtual void Refresh() = 0;
    virtual void ApplyShortcuts() = 0;

protected:
    std::unique_ptr<TQGTFilesCommands> FilesCommands;
    std::unique_ptr<TQGTProjectCommands> ProjectCommands;
    // The general commands (options, help, about, update check, SourceSafe
    // Explorer) join here with their unit.
    TQGTActiveProjects *ActiveProjects = nullptr; // not owned
    TQGTActiveFiles *ActiveFiles = nullptr;       // not owned
    TQGTFileListBuilderFactory *BuilderFactory = nullptr;
};

class TQGTMenuD3 : public TQGTMenu {
public:
    using TQGTMenu::TQGTMenu;
    ~TQGTMenuD3() override;

    bool Build() override;
    void Refresh() override;
    void ApplyShortcuts() override;

    // Inserts an item into `parent` at `position` (which then moves on by
    // one). A caption "-" makes a separator named parent's name + "Sep" +
    // its position.
    virtual QAction *AddItem(QAction *parent, int &position, std::function<void()> onClick, const QString &name,
                             const QString &caption);
    virtual bool FindTopItem();
    virtual void BuildItems();
    virtual void AddIdeMenuItems();

    QAction *TopItem = nullptr;
    QAction *QGTMnuGetLatest = nullptr;
    QAction *QGTMnuGetCurrent = nullptr;
    QAction *QGTMnuGetDiff = nullptr;
    QAction *QGTMnuGetFiles = nullptr;
    QAction *QGTMnuCheckOut = nullptr;
    QAction *QGTMenuCheckOutCurrent = nullptr;
    QAction *QGTMenuCheckOutFiles = nullptr;
    QAction *QGTMnuCheckIn = nullptr;
    QAction *QGTMenuCheckInCurrent = nullptr;
    QAction *QGTMenuCheckInFiles = nullptr;
    QAction *QGTMnuUndoCheckOut = nullptr;
    QAction *QGTMenuUndoCheckCurrent = nullptr;
    QAction *QGTMenuUndoCheckFiles = nullptr;
    QAction *QGTMnuSynchronize = nullptr;
    QAction *QGTMnuAddToControl = nullptr;
    QAction *QGTMenuAddCurrent = nullptr;
    QAction *QGTMenuAddFiles = nullptr;
    QAction *QGTMnuRemove = nullptr;
    QAction *QGTMnuRemoveCurrent = nullptr;
    QAction *QGTMnuRemoveFiles = nullptr;
    QAction *QGTMnuShowHistory = nullptr;
    QAction *QGTMnuShowDiff = nullptr;
    QAction *QGTMnuProjectExplorer = nullptr;
    QAction *QGTMnuProjectDiff = nullptr;
    QAction *QGTMnuShare = nullptr;
    QAction *QGTMnuExecSourceSafe = nullptr;
    QAction *QGTMnuOptions = nullptr;
    QAction *QGTMnuHelp = nullptr;
    QAction *QGTMnuHelpContents = nullptr;
    QAction *QGTMnuHelpAbout = nullptr;
    QAction *QGTMnuHelpCheckUpdate = nullptr;

protected:
    TQGTProject *CurrentProject();
    TQGTItem *CurrentItem();
    bool ProjectIsBound();
    // The current file, when it is in SourceSafe.
    TQGTItem *CurrentItemInSourceSafe();

    // The opening rules of the sub-menus.
    void OpenFileSubMenu(QAction *currentFileItem, const QList<QAction *> &subItems,
                         const std::function<bool(TQGTItem *)> &currentEnabled);
    void OpenGetLatest();
    void OpenCheckOut();
    void OpenCheckIn();
    void OpenUndoCheckOut();
    void OpenRemove();
    void OpenAddToSourceSafe();

    // Dispatch of the file-command items: the command runs on the current
    // project; `withCurrentItem` hands it the current file, `dialogDefault`
    // leaves the rows to the dialog's own preselection.
    void RunFileCommand(void (TQGTFilesCommands::*command)(bool), bool withCurrentItem, bool dialogDefault);
    void AddCurrentFileClick();
    // "Show Di&fferences...": the current file against SourceSafe.
    void ShowDifferencesClick();
    void AddProjectClick();
    void OpenFromSourceSafeClick();

    // The handler of "&Current File" under Add To SourceSafe, set by the
    // opening rule (add the file, or add the project).
    std::function<void()> AddCurrentHandler;

private:
    QAction *makeSubMenuItem(QAction *parent, int &position, void (TQGTMenuD3::*opening)(), const QString &name,
                             const QString &caption);
    // Applies the shortcuts again after the settings-changed notice.
    std::unique_ptr<QObject> m_settingsWatch;
    // The items inserted into the IDE's own menus (held interfaces), removed
    // with the menu.
    TIMenuItemIntf *m_openFromItem = nullptr;
    TIMenuItemIntf *m_toolBarItem = nullptr;
};
