// The IDE's side of the add-in interface: tool services, modules, editors,
// readers, form views and menus. Each object holds a guarded pointer to what
// it stands for, so an interface kept by an add-in after the file closed (or
// the IDE went) answers false / empty instead of touching freed memory.
#pragma once

#include "IdeInterfaces.h"

#include <QPointer>

// IDE-side implementations of the add-in interfaces declared in IdeInterfaces.h. ToolServices is
// built around an IdeHost and reaches modules by file name and the main menu. ModuleInterface,
// EditorInterface and FormInterface are three views each built from the same kind of pointer, a
// HostModule, and MenuItemInterface wraps one QAction or the menu bar. None of these classes owns
// what it points at: every member pointer is a QPointer, which Qt sets to null when the pointed-to
// object is destroyed.
class QAction;
class QMenuBar;

namespace qgt::ide {

class IdeHost;
class HostModule;

// Its only state is m_host, a QPointer, so once the IdeHost is destroyed the pointer it reads is
// null rather than dangling.
class ToolServices : public TIToolServices {
public:
    // Explicit, so a raw IdeHost pointer never turns into tool services by implicit conversion.
    explicit ToolServices(IdeHost *host);

    bool CloseCurrentProject() override;
    bool OpenProjectFile(const QString &fileName) override;
    bool SaveFileByName(const QString &fileName) override;
    bool OpenFileInEditor(const QString &fileName) override;
    bool ReloadFileByName(const QString &fileName) override;
    QWidget *ParentWindowHandle() override;
    QString CurrentProjectName() override;
    int ProjectUnitCount() override;
    QString ProjectUnitFile(int index) override;
    int ProjectFormCount() override;
    QString ProjectFormFile(int index) override;
    QString CurrentEditorFile() override;
    bool FileIsOpenInIde(const QString &fileName) override;
    TIModuleInterface *ModuleOfFile(const QString &fileName) override;
    TIMainMenuIntf *IdeMainMenu() override;
    bool AttachNotifier(TIAddInNotifier *notifier) override;
    bool DetachNotifier(TIAddInNotifier *notifier) override;
    QString IdeRegistryKey() override;

private:
    QPointer<IdeHost> m_host;
};

// Built from a HostModule pointer; EditorInterface and FormInterface take the same kind of
// pointer, so all three can stand for one module.
class ModuleInterface : public TIModuleInterface {
public:
    explicit ModuleInterface(HostModule *module) : m_module(module) {}
    TIEditorInterface *ModuleEditor() override;
    TIFormInterface *ModuleFormView() override;
    bool ModuleIsProject() override;
    bool SaveModule(bool forceSave) override;
    bool ShowModuleSource() override;
    bool AttachModuleNotifier(TIModuleNotifier *notifier) override;
    bool DetachModuleNotifier(TIModuleNotifier *notifier) override;

private:
    QPointer<HostModule> m_module;
};

// The selection block is kept as four separate properties, start, after-position, type and
// visibility, each with its own getter and setter.
class EditorInterface : public TIEditorInterface {
public:
    explicit EditorInterface(HostModule *module) : m_module(module) {}
    QString FileName() override;
    TIEditReader *CreateReader() override;
    int LinesInBuffer() override;
    bool BufferModified() override;
    TCharPos GetBlockStart() override;
    void SetBlockStart(const TCharPos &position) override;
    TCharPos GetBlockAfter() override;
    void SetBlockAfter(const TCharPos &position) override;
    TBlockType GetBlockType() override;
    void SetBlockType(TBlockType kind) override;
    bool GetBlockVisible() override;
    void SetBlockVisible(bool visible) override;

private:
    void applySelection();

    QPointer<HostModule> m_module;
};

class FormInterface : public TIFormInterface {
public:
    explicit FormInterface(HostModule *module) : m_module(module) {}
    QString FormViewFileName() override;
    QString FormName() override;

private:
    QPointer<HostModule> m_module;
};

// One class serves both the menu bar and its items, with the bar chosen by passing a null item.
class MenuItemInterface : public TIMenuItemIntf {
public:
    // An item, or (item == nullptr) the menu bar itself.
    MenuItemInterface(IdeHost *host, QAction *item);
    bool DestroyMenuItem() override;
    int ItemIndex() override;
    int GetItemCount() override;
    TIMenuItemIntf *GetItem(int index) override;
    QString GetName() override;
    TIMenuItemIntf *ParentItem() override;
    QString GetCaption() override;
    bool SetCaption(const QString &caption) override;
    int GetShortCut() override;
    bool SetShortCut(int shortCut) override;
    int GetFlags() override;
    bool SetFlags(int mask, int flags) override;
    QString GetHint() override;
    TIMenuItemIntf *InsertItem(int index, const QString &caption, const QString &name, const QString &hint,
                               int shortCut, int context, int groupIndex, int flags, TIMenuClickEvent onClick) override;

private:
    QList<QAction *> children() const;
    bool isBar() const { return m_isBar; }

    QPointer<IdeHost> m_host;
    QPointer<QAction> m_item;
    // Kept apart from m_item because a QPointer also turns null when its QAction is deleted; a
    // null m_item alone could not tell the bar from a destroyed item.
    bool m_isBar;
};

// Holds only the host pointer; the menu item interfaces it returns are reached through that host.
class MainMenuInterface : public TIMainMenuIntf {
public:
    explicit MainMenuInterface(IdeHost *host) : m_host(host) {}
    TIMenuItemIntf *GetMenuItems() override;
    TIMenuItemIntf *FindMenuItem(const QString &name) override;

private:
    QPointer<IdeHost> m_host;
};

} // namespace qgt::ide
