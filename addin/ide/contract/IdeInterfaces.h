// The IDE's add-in interface: the classes through which an IDE and its
// version-control manager talk to each other. This header is the contract
// between the two programs, as an SDK header is; the IDE host implements the
// IDE's side, the add-in the manager's side. It depends on Qt Core only.
//
// Conventions of the interface:
// - Every object is a TInterface with a reference count that starts at 1.
//   Objects handed out by the IDE (modules, editors, readers, form views,
//   menus) belong to the caller, who gives them back with Free() (= Release).
// - Objects the add-in hands to the IDE (client, notifiers) are not
//   reference-counted by the IDE on attach; the add-in detaches and frees them.
// - Strings are QString. Files are absolute local paths.
// - No operation throws into the caller's code across this boundary: the IDE
//   side catches its own errors and answers false / empty / nullptr.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// Base of every interface object: a reference count and the interface
// version. Release deletes the object when the count reaches zero.
class TInterface {
public:
    TInterface() = default;
    TInterface(const TInterface &) = delete;
    TInterface &operator=(const TInterface &) = delete;

    virtual int AddRef() { return ++m_refCount; }
    virtual int Release()
    {
        const int count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    virtual int GetVersion() { return 3; }

    // Gives the reference back; the object may be gone afterwards.
    void Free() { Release(); }

protected:
    virtual ~TInterface() = default;

private:
    int m_refCount = 1;
};

// Holds an interface handed out by the other side and gives it back (Free)
// when the holder goes, however the scope ends.
struct TInterfaceFree {
    void operator()(TInterface *object) const
    {
        if (object)
            object->Free();
    }
};
template <class T>
using TInterfacePtr = std::unique_ptr<T, TInterfaceFree>;

// ---------------------------------------------------------------------------
// Notifications from the IDE to the add-in

// Codes of TIAddInNotifier::FileNotification.
enum TFileNotification : unsigned char {
    fnFileOpening = 0, // cancel stops the opening
    fnFileOpened = 1,
    fnFileClosing = 2,    // cancel keeps the file open
    fnProjectOpening = 3, // cancel stops the opening
    fnProjectOpened = 4,
    fnProjectClosing = 5, // cancel keeps the project open
    fnAddedToProject = 6,
    fnRemovedFromProject = 7,
};

// Codes of TIAddInNotifier::EventNotification.
enum TEventNotification : unsigned char {
    enBeforeCompile = 0,
    enAfterCompile = 1,
};

// Codes of TIModuleNotifier::Notify.
enum TNotifyCode : unsigned char {
    ncModuleDeleted = 0, // the module is going away; detach now
    ncModuleRenamed = 1,
    ncEditorModified = 2,
    ncFormModified = 3, // the form was changed in the designer
    ncEditorSelected = 4,
    ncFormSelected = 5, // the form's designer became the active window
    ncBeforeSave = 6,
    ncAfterSave = 7,
};

// Notifications about files and projects, attached with AttachNotifier.
class TIAddInNotifier : public TInterface {
public:
    virtual void FileNotification(TFileNotification code, const QString &fileName, bool &cancel) = 0;
    virtual void EventNotification(TEventNotification code, bool &cancel) = 0;
};

// Notifications about one module, attached with AttachModuleNotifier.
// The IDE tolerates a notifier that detaches (and frees) itself while being
// notified.
class TIModuleNotifier : public TInterface {
public:
    virtual void Notify(TNotifyCode code) = 0;
    virtual void ComponentRenamed(void *componentHandle, const QString &oldName, const QString &newName) = 0;
};

// ---------------------------------------------------------------------------
// The version-control client the manager hands to the IDE

// Verb state bits answered by QueryVerbState.
enum TVerbState : int { vsEnabled = 0x01, vsChecked = 0x02 };

class TIVCSClient : public TInterface {
public:
    virtual QString QueryIdent() = 0;
    virtual void RunVerb(int index) = 0;
    virtual QString QueryMenuName() = 0;
    virtual QString QueryVerbText(int index) = 0;
    virtual int QueryVerbCount() = 0;
    virtual int QueryVerbState(int index) = 0;
    virtual void NotifyProjectChanged() = 0;
};

// ---------------------------------------------------------------------------
// Editor access

// A position in an editor's text: 1-based character column and line.
struct TCharPos {
    int CharIndex = 1;
    int Line = 1;
    friend bool operator==(const TCharPos &, const TCharPos &) = default;
};

// Kinds of editor selection.
enum TBlockType : int {
    btInclusive = 0,    // from start up to and including the character at the end
    btLine = 1,         // whole lines from the start line to the end line
    btColumn = 2,       // a rectangle (shown by the IDE as a stream selection)
    btNonInclusive = 3, // from start up to, not including, the end
};

// Reads the text of an editor as UTF-8 bytes, from any byte position.
class TIEditReader : public TInterface {
public:
    // Copies up to `count` bytes starting at byte `position` into `buffer`;
    // returns the number copied (0 at or past the end).
    virtual int GetText(qint64 position, char *buffer, int count) = 0;
};

// The text of one module as the editor holds it, with its selection.
class TIEditorInterface : public TInterface {
public:
    virtual QString FileName() = 0;
    virtual TIEditReader *CreateReader() = 0; // caller frees; nullptr if the editor is gone
    virtual int LinesInBuffer() = 0;
    virtual bool BufferModified() = 0;

    virtual TCharPos GetBlockStart() = 0;
    virtual void SetBlockStart(const TCharPos &position) = 0;
    virtual TCharPos GetBlockAfter() = 0;
    virtual void SetBlockAfter(const TCharPos &position) = 0;
    virtual TBlockType GetBlockType() = 0;
    virtual void SetBlockType(TBlockType kind) = 0;
    virtual bool GetBlockVisible() = 0;
    virtual void SetBlockVisible(bool visible) = 0;
};

// The form of a module in the form designer.
class TIFormInterface : public TInterface {
public:
    virtual QString FormViewFileName() = 0; // the form file (".dfm")
    virtual QString FormName() = 0;
};

// ---------------------------------------------------------------------------
// Modules: one per file open in the IDE

class TIModuleInterface : public TInterface {
public:
    virtual TIEditorInterface *ModuleEditor() = 0; // caller frees; nullptr without editor
    virtual TIFormInterface *ModuleFormView() = 0; // caller frees; nullptr without form
    virtual bool ModuleIsProject() = 0;
    virtual bool SaveModule(bool forceSave) = 0; // false when the file cannot be written
    virtual bool ShowModuleSource() = 0;         // brings the source editor to the front
    virtual bool AttachModuleNotifier(TIModuleNotifier *notifier) = 0;
    virtual bool DetachModuleNotifier(TIModuleNotifier *notifier) = 0;
};

// ---------------------------------------------------------------------------
// Menus

// Flag bits of menu items (InsertItem, GetFlags, SetFlags). The add-in's
// usual value 6 is enabled + visible.
enum TIMenuFlag : int {
    mfInvalid = 0x01,
    mfEnabled = 0x02,
    mfVisible = 0x04,
    mfChecked = 0x08,
    mfBreak = 0x10,
    mfBarBreak = 0x20,
    mfRadioItem = 0x40,
};

class TIMenuItemIntf;
using TIMenuClickEvent = std::function<void(TIMenuItemIntf *sender)>;

// One item of the IDE's main menu (a sub-menu when it has items).
class TIMenuItemIntf : public TInterface {
public:
    virtual bool DestroyMenuItem() = 0; // removes an item the add-in inserted
    virtual int ItemIndex() = 0;        // position in its parent, -1 at the top
    virtual int GetItemCount() = 0;
    virtual TIMenuItemIntf *GetItem(int index) = 0; // caller frees
    virtual QString GetName() = 0;
    virtual TIMenuItemIntf *ParentItem() = 0; // caller frees; nullptr at the top
    virtual QString GetCaption() = 0;
    virtual bool SetCaption(const QString &caption) = 0;
    virtual int GetShortCut() = 0; // key code with modifier bits, 0 none
    virtual bool SetShortCut(int shortCut) = 0;
    virtual int GetFlags() = 0;
    virtual bool SetFlags(int mask, int flags) = 0;
    virtual QString GetHint() = 0;
    // Inserts a new item at `index` (appends when beyond the end); caller
    // frees the returned interface, the item itself stays in the menu.
    virtual TIMenuItemIntf *InsertItem(int index, const QString &caption, const QString &name, const QString &hint,
                                       int shortCut, int context, int groupIndex, int flags,
                                       TIMenuClickEvent onClick) = 0;
};

class TIMainMenuIntf : public TInterface {
public:
    virtual TIMenuItemIntf *GetMenuItems() = 0;                    // the bar; caller frees
    virtual TIMenuItemIntf *FindMenuItem(const QString &name) = 0; // caller frees; nullptr if none
};

// ---------------------------------------------------------------------------
// Tool services: the IDE itself

class TIToolServices : public TInterface {
public:
    virtual bool CloseCurrentProject() = 0;
    virtual bool OpenProjectFile(const QString &fileName) = 0;
    virtual bool SaveFileByName(const QString &fileName) = 0;
    virtual bool OpenFileInEditor(const QString &fileName) = 0;
    virtual bool ReloadFileByName(const QString &fileName) = 0;
    virtual QWidget *ParentWindowHandle() = 0;
    virtual QString CurrentProjectName() = 0;
    virtual int ProjectUnitCount() = 0;
    virtual QString ProjectUnitFile(int index) = 0;
    virtual int ProjectFormCount() = 0;
    virtual QString ProjectFormFile(int index) = 0;
    virtual QString CurrentEditorFile() = 0;
    virtual bool FileIsOpenInIde(const QString &fileName) = 0;
    virtual TIModuleInterface *ModuleOfFile(const QString &fileName) = 0; // caller frees
    virtual TIMainMenuIntf *IdeMainMenu() = 0;                            // caller frees
    virtual bool AttachNotifier(TIAddInNotifier *notifier) = 0;
    virtual bool DetachNotifier(TIAddInNotifier *notifier) = 0;
    virtual QString IdeRegistryKey() = 0; // e.g. "Software\Borland\Delphi\3.0"
};

// The version-control manager's entry, exported by name "QGTENTRY": given the
// IDE's tool services, returns the client (reference count 1, owned by the
// IDE, which releases it at exit) or nullptr when the manager cannot start.
extern "C" {
typedef TIVCSClient *(*TQGTEntryFunction)(TIToolServices *services);
}
inline constexpr const char *kVcsEntryName = "QGTENTRY";
