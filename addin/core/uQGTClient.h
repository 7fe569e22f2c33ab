// TQGTClient: the version-control client the IDE holds. It answers the IDE's
// questions about verbs with an empty list and builds the add-in's own menu
// instead, using the IDE's periodic verb-count question as the moment to
// build it (once the IDE's version-control menu exists) and afterwards to
// refresh its enabled states. It is told when the current project changes.
//
// Ownership: the IDE owns the client (reference count from TInterface) and
// releases it at exit; the client owns the objects it creates. `Services`
// comes from TQGTGlobals and is not owned.
// Errors: the IDE-facing operations never throw; exceptions are passed to the
// exception handler with the client as the sender; so are those of the
// constructor's automatic update check, which never costs the IDE its client.
//
// The objects the client creates and owns: the active project and file
// lists, the menu builder, the add-in notifier (attached to the IDE for the
// client's life) and the IDE hook.
#pragma once

#include "IdeInterfaces.h"

#include <QString>

#include <memory>

class TQGTActiveProjects;
class TQGTActiveFiles;
class TQGTMenu;
class TQGTNotifier;
class TIDEHook;

class TQGTClient : public TIVCSClient {
public:
    TQGTClient();

    QString QueryIdent() override;
    void RunVerb(int index) override;
    QString QueryMenuName() override;
    QString QueryVerbText(int index) override;
    int QueryVerbCount() override;
    int QueryVerbState(int index) override;
    void NotifyProjectChanged() override;

    bool IsMenuBuilt() const { return MenuBuilt; }

    static QString Ident() { return QStringLiteral("Tessaline.Quillgate"); }

protected:
    ~TQGTClient() override;

    // The menu's build operation: true when the IDE's version-control menu
    // item was found and the menu built.
    virtual bool BuildMenu();
    // The menu's refresh of its enabled states.
    virtual void RefreshMenu();
    // Forgets the open files and the project bindings (the project closed).
    virtual void ClearActiveLists();
    // Starts the update checker quietly (the general commands' CheckForUpdates).
    virtual void CheckForUpdatesQuietly();

    // The update tip, shown after the first successful build while the tips
    // section says so; afterwards it is switched off.
    void ShowUpdateTip();
    // Asks the options whether an automatic update check is due and runs it.
    void AutomaticUpdateCheck();

    bool MenuBuilt = false;
    TIToolServices *Services = nullptr;                 // not owned
    std::unique_ptr<TQGTActiveProjects> ActiveProjects; // owned
    std::unique_ptr<TQGTActiveFiles> ActiveFiles;       // owned
    std::unique_ptr<TQGTMenu> Menu;                     // owned
    TInterfacePtr<TQGTNotifier> Notifier;               // owned; an IDE interface object, freed with Free
    std::unique_ptr<TIDEHook> IdeHook;                  // owned
};
