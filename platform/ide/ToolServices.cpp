/*
 * Adapts the IDE host to the add-in interfaces. ToolServices forwards project, file, notifier and
 * registry queries to IdeHost. ModuleInterface, FormInterface and EditorInterface wrap one
 * HostModule, and MenuItemInterface and MainMenuInterface wrap the main window's QActions, with a
 * null item standing for the menu bar. Every method checks its host, module or item pointer first
 * and answers false, empty, zero or null when it is missing, and each accessor that returns an
 * interface creates a new wrapper with new. The editor block lives in the module's shared `block`
 * field: the getters refresh it from the live selection, the setters only store into it, and
 * SetBlockVisible(true) applies it to the editor.
 */
#include "ToolServices.h"

#include "EditWindow.h"
#include "HostModule.h"
#include "IdeHost.h"
#include "MainWindow.h"
#include "vcl/Application.h"
#include "vcl/MenuItems.h"
#include "vcl/VirtualKeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextDocument>
#include <cstring>

namespace qgt::ide {

// ---------------------------------------------------------------------------
// Tool services

ToolServices::ToolServices(IdeHost *host) : m_host(host) {}

// Each forwarder answers false, null or empty when the host is missing; the host call decides the
// result otherwise.
bool ToolServices::CloseCurrentProject() { return m_host && m_host->closeProject(); }
bool ToolServices::OpenProjectFile(const QString &f) { return m_host && m_host->openProject(f); }
bool ToolServices::SaveFileByName(const QString &f) { return m_host && m_host->saveFile(f); }
bool ToolServices::OpenFileInEditor(const QString &f) { return m_host && m_host->openFile(f) != nullptr; }
bool ToolServices::ReloadFileByName(const QString &f) { return m_host && m_host->reloadFile(f); }
QWidget *ToolServices::ParentWindowHandle() { return m_host ? m_host->mainWindow() : nullptr; }
QString ToolServices::CurrentProjectName() { return m_host ? m_host->projectFile() : QString(); }
// The add-in walks the project one index at a time: each call reads the
// host's parsed project model, which is parsed again only after a change.
int ToolServices::ProjectUnitCount() { return m_host ? int(m_host->projectModel().unitFiles().size()) : 0; }
int ToolServices::ProjectFormCount() { return m_host ? int(m_host->projectModel().formFiles().size()) : 0; }

QString ToolServices::ProjectUnitFile(int index)
{
    if (!m_host)
        return {};
    const QStringList &files = m_host->projectModel().unitFiles();
    // An index out of range returns an empty string instead of failing, so reading past the count
    // is harmless.
    return index >= 0 && index < files.size() ? files[index] : QString();
}

QString ToolServices::ProjectFormFile(int index)
{
    if (!m_host)
        return {};
    const QStringList &files = m_host->projectModel().formFiles();
    return index >= 0 && index < files.size() ? files[index] : QString();
}

QString ToolServices::CurrentEditorFile() { return m_host ? m_host->currentEditorFile() : QString(); }
// The pointer converts to bool, so any open module gives true.
bool ToolServices::FileIsOpenInIde(const QString &f) { return m_host && m_host->moduleOf(f); }

TIModuleInterface *ToolServices::ModuleOfFile(const QString &fileName)
{
    HostModule *module = m_host ? m_host->moduleOf(fileName) : nullptr;
    // Each call makes a new wrapper, and a file that is not open gives null.
    return module ? new ModuleInterface(module) : nullptr;
}

TIMainMenuIntf *ToolServices::IdeMainMenu()
{
    // Without a main window there is no menu to wrap, so null is returned.
    return m_host && m_host->mainWindow() ? new MainMenuInterface(m_host) : nullptr;
}

bool ToolServices::AttachNotifier(TIAddInNotifier *n) { return m_host && m_host->attachNotifier(n); }
bool ToolServices::DetachNotifier(TIAddInNotifier *n) { return m_host && m_host->detachNotifier(n); }
QString ToolServices::IdeRegistryKey() { return m_host ? m_host->personality().registryKey() : QString(); }

// ---------------------------------------------------------------------------
// Modules

TIEditorInterface *ModuleInterface::ModuleEditor() { return m_module ? new EditorInterface(m_module) : nullptr; }

TIFormInterface *ModuleInterface::ModuleFormView()
{
    return m_module && m_module->hasForm() ? new FormInterface(m_module) : nullptr;
}

bool ModuleInterface::ModuleIsProject() { return m_module && m_module->isProject(); }

bool ModuleInterface::SaveModule(bool forceSave)
{
    if (!m_module)
        return false;
    QString error;
    // The error text goes only to the warning log; the add-in sees just false.
    if (!m_module->save(forceSave, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

bool ModuleInterface::ShowModuleSource()
{
    if (!m_module)
        return false;
    m_module->showSource();
    return true;
}

bool ModuleInterface::AttachModuleNotifier(TIModuleNotifier *n) { return m_module && m_module->attachNotifier(n); }
bool ModuleInterface::DetachModuleNotifier(TIModuleNotifier *n) { return m_module && m_module->detachNotifier(n); }

QString FormInterface::FormViewFileName() { return m_module ? m_module->formFile() : QString(); }
QString FormInterface::FormName() { return m_module ? m_module->formName() : QString(); }

// ---------------------------------------------------------------------------
// Editor

namespace {

class EditReader : public TIEditReader {
public:
    // The reader owns its own copy of the bytes, so edits made later are not seen through it.
    explicit EditReader(QByteArray text) : m_text(std::move(text)) {}
    int GetText(qint64 position, char *buffer, int count) override
    {
        // Example: with 10 bytes, position 8 and count 5 give n = 2 and return 2, while position
        // 10 returns 0, which tells the caller the end was reached.
        if (position < 0 || count <= 0 || position >= m_text.size())
            return 0;
        const int n = int(qMin<qint64>(count, m_text.size() - position));
        std::memcpy(buffer, m_text.constData() + position, size_t(n));
        return n;
    }

private:
    QByteArray m_text; // the text as it was when the reader was made
};

TCharPos charPosOf(const QTextDocument *doc, int position)
{
    const QTextBlock block = doc->findBlock(position);
    return TCharPos{position - block.position() + 1, block.blockNumber() + 1};
}

int positionOf(const QTextDocument *doc, const TCharPos &pos)
{
    // The line is clamped to 1..blockCount and the column to 1..block.length(), and that length
    // counts the line break. Example: on the line "abc" (length 4), column 9 becomes 4, which is
    // the position just after 'c'.
    const int line = qBound(1, pos.Line, doc->blockCount());
    const QTextBlock block = doc->findBlockByNumber(line - 1);
    const int column = qBound(1, pos.CharIndex, block.length());
    return block.position() + column - 1;
}

} // namespace

QString EditorInterface::FileName() { return m_module ? m_module->fileName() : QString(); }

TIEditReader *EditorInterface::CreateReader()
{
    if (!m_module)
        return nullptr;
    QString text = m_module->text();
    // The reader sees CRLF line ends, so the offsets it takes are UTF-8 byte offsets into that
    // converted text, not document positions.
    text.replace(u"\n"_qs, u"\r\n"_qs);
    return new EditReader(text.toUtf8());
}

int EditorInterface::LinesInBuffer() { return m_module ? m_module->document()->blockCount() : 0; }
bool EditorInterface::BufferModified() { return m_module && m_module->document()->isModified(); }

// Without a visible block the editor has an empty one at the cursor: start
// and end are the cursor's position and the kind is non-inclusive, so that
// putting back what was read leaves the cursor where it was.
namespace {
bool hasEditCursor(HostModule *module) { return module && module->hasEditWindow(); }
} // namespace

TCharPos EditorInterface::GetBlockStart()
{
    if (!m_module)
        return {};
    if (hasEditCursor(m_module)) {
        const QTextCursor cursor = m_module->editWindow()->editControl()->textCursor();
        // The live selection start is copied into the shared block; without an edit window the
        // value last stored is returned unchanged.
        m_module->block.start = charPosOf(m_module->document(), cursor.selectionStart());
    }
    return m_module->block.start;
}

TCharPos EditorInterface::GetBlockAfter()
{
    if (!m_module)
        return {};
    if (hasEditCursor(m_module)) {
        const QTextCursor cursor = m_module->editWindow()->editControl()->textCursor();
        // For an inclusive block, `after` names the last selected character, so the end is pulled
        // back by one; applySelection adds it back. Example: a selection of positions 5..8 stores
        // position 7.
        const int inclusive = cursor.hasSelection() && m_module->block.type == btInclusive ? 1 : 0;
        m_module->block.after = charPosOf(m_module->document(), cursor.selectionEnd() - inclusive);
    }
    return m_module->block.after;
}

TBlockType EditorInterface::GetBlockType()
{
    if (!m_module)
        return btNonInclusive;
    // With an edit window but no selection, the type always reads non-inclusive, whatever type was
    // stored.
    if (hasEditCursor(m_module) && !GetBlockVisible())
        return btNonInclusive;
    return m_module->block.type;
}

bool EditorInterface::GetBlockVisible()
{
    // The block counts as visible only while the editor has a real selection.
    return m_module && m_module->hasEditWindow() && m_module->editWindow()->editControl()->textCursor().hasSelection();
}

// The setters only store values; the editor does not change until SetBlockVisible(true).
void EditorInterface::SetBlockStart(const TCharPos &p)
{
    if (m_module)
        m_module->block.start = p;
}

void EditorInterface::SetBlockAfter(const TCharPos &p)
{
    if (m_module)
        m_module->block.after = p;
}

void EditorInterface::SetBlockType(TBlockType kind)
{
    if (m_module)
        m_module->block.type = kind;
}

void EditorInterface::SetBlockVisible(bool visible)
{
    if (!m_module)
        return;
    TEditControl *edit = m_module->editWindow()->editControl();
    QTextCursor cursor = edit->textCursor();
    if (!visible) {
        // Hiding the block drops the selection but leaves the cursor at its current position.
        cursor.clearSelection();
        edit->setTextCursor(cursor);
        return;
    }
    applySelection();
}

void EditorInterface::applySelection()
{
    const QTextDocument *doc = m_module->document();
    const HostModule::Block &b = m_module->block;
    int start = positionOf(doc, b.start);
    int end = positionOf(doc, b.after);
    // An empty block that is not a line block becomes a plain cursor; a line block still selects
    // its whole line.
    if (b.type != btLine && start == end) {
        // An empty block: just the cursor.
        QTextCursor cursor(m_module->document());
        cursor.setPosition(start);
        m_module->editWindow()->editControl()->setTextCursor(cursor);
        return;
    }
    if (b.type == btInclusive)
        end = qMin(end + 1, doc->characterCount() - 1);
    if (b.type == btLine) {
        start = doc->findBlock(start).position();
        const QTextBlock last = doc->findBlock(end);
        end = qMin(last.position() + last.length(), doc->characterCount() - 1);
    }
    TEditControl *edit = m_module->editWindow()->editControl();
    QTextCursor cursor(m_module->document());
    cursor.setPosition(start);
    // qMax turns a block whose end lies before its start into an empty selection at the start.
    cursor.setPosition(qMax(start, end), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// ---------------------------------------------------------------------------
// Menus

MenuItemInterface::MenuItemInterface(IdeHost *host, QAction *item)
    : m_host(host), m_item(item), m_isBar(item == nullptr)
{
}

QList<QAction *> MenuItemInterface::children() const
{
    // The bar wrapper lists the menu bar's top-level actions; an item wrapper lists its sub-items.
    if (m_isBar)
        return m_host && m_host->mainWindow() ? m_host->mainWindow()->menuBar()->actions() : QList<QAction *>();
    return m_item ? vcl::subItems(m_item) : QList<QAction *>();
}

bool MenuItemInterface::DestroyMenuItem()
{
    if (m_isBar || !m_item)
        return false;
    // The bar can never be destroyed. Qt removes a deleted action from every widget it was added
    // to.
    delete m_item.data();
    return true;
}

int MenuItemInterface::ItemIndex()
{
    if (m_isBar || !m_item)
        return -1;
    // This is the position among the parent's sub-items; a top-level item falls back to its place
    // on the menu bar, and -1 means it was found in neither.
    const int index = vcl::itemIndex(m_item);
    if (index >= 0)
        return index;
    return m_host && m_host->mainWindow() ? int(m_host->mainWindow()->menuBar()->actions().indexOf(m_item)) : -1;
}

int MenuItemInterface::GetItemCount() { return int(children().size()); }

TIMenuItemIntf *MenuItemInterface::GetItem(int index)
{
    const QList<QAction *> items = children();
    // The list is read again on each call, and each call returns a new wrapper, or null when the
    // index is out of range.
    return index >= 0 && index < items.size() ? new MenuItemInterface(m_host, items[index]) : nullptr;
}

QString MenuItemInterface::GetName() { return m_item ? m_item->objectName() : QString(); }

TIMenuItemIntf *MenuItemInterface::ParentItem()
{
    if (m_isBar || !m_item)
        return nullptr;
    if (QAction *parent = vcl::parentItem(m_item))
        return new MenuItemInterface(m_host, parent);
    // A top-level item's parent is the bar.
    return new MenuItemInterface(m_host, nullptr);
}

QString MenuItemInterface::GetCaption() { return m_item ? m_item->text() : QString(); }

bool MenuItemInterface::SetCaption(const QString &caption)
{
    if (!m_item)
        return false;
    m_item->setText(caption);
    return true;
}

// The vcl helpers convert between the integer shortcut code and the QKeySequence.
int MenuItemInterface::GetShortCut() { return m_item ? vcl::shortCutFromKeySequence(m_item->shortcut()) : 0; }

bool MenuItemInterface::SetShortCut(int shortCut)
{
    if (!m_item)
        return false;
    m_item->setShortcut(vcl::keySequenceFromShortCut(shortCut));
    return true;
}

int MenuItemInterface::GetFlags()
{
    // mfInvalid is returned only when there is no item; otherwise the flags are built from the
    // action's current state.
    if (!m_item)
        return mfInvalid;
    int flags = 0;
    if (m_item->isEnabled())
        flags |= mfEnabled;
    if (m_item->isVisible())
        flags |= mfVisible;
    if (m_item->isChecked())
        flags |= mfChecked;
    return flags;
}

bool MenuItemInterface::SetFlags(int mask, int flags)
{
    if (!m_item)
        return false;
    // Only the bits set in mask change. Example: mask = mfChecked with flags = 0 unchecks the item
    // and leaves it enabled and visible.
    if (mask & mfEnabled)
        m_item->setEnabled(flags & mfEnabled);
    if (mask & mfVisible)
        m_item->setVisible(flags & mfVisible);
    if (mask & mfChecked) {
        // The item becomes checkable when it is checked, and clearing the check never takes
        // checkability away.
        m_item->setCheckable(m_item->isCheckable() || (flags & mfChecked));
        m_item->setChecked(flags & mfChecked);
    }
    return true;
}

QString MenuItemInterface::GetHint() { return m_item ? m_item->statusTip() : QString(); }

TIMenuItemIntf *MenuItemInterface::InsertItem(int index, const QString &caption, const QString &name,
                                              const QString &hint, int shortCut, int /*context*/, int /*groupIndex*/,
                                              int flags, TIMenuClickEvent onClick)
{
    // The bar wrapper needs the main window, and an item wrapper also needs a live item.
    if (!m_host || !m_host->mainWindow() || (!m_isBar && !m_item))
        return nullptr;
    // Items an add-in inserts belong to the main form, as the IDE's own do.
    auto *item = new QAction(caption, m_host->mainWindow());
    item->setObjectName(name);
    item->setStatusTip(hint);
    item->setToolTip(hint);
    // The caption "-" makes the new item a separator.
    item->setSeparator(caption == u"-");
    item->setShortcut(vcl::keySequenceFromShortCut(shortCut));
    item->setEnabled(flags & mfEnabled);
    item->setVisible(flags & mfVisible);
    item->setCheckable(flags & mfChecked);
    item->setChecked(flags & mfChecked);
    if (onClick) {
        // The host is held through a QPointer, so a click after the host is gone gives the sender
        // a null host.
        QPointer<IdeHost> host = m_host;
        QObject::connect(item, &QAction::triggered, item, [host, item, onClick] {
            // Each click gets a fresh sender wrapper that is freed after the handler returns, and
            // any exception goes to the application's handler instead of leaving the slot.
            auto *sender = new MenuItemInterface(host, item);
            try {
                onClick(sender);
            } catch (...) {
                vcl::Application::instance().handleException(item, std::current_exception());
            }
            sender->Free();
        });
    }
    if (m_isBar) {
        QMenuBar *bar = m_host->mainWindow()->menuBar();
        const QList<QAction *> items = bar->actions();
        // An index out of range passes null, which appends the item at the end of the bar.
        bar->insertAction(index >= 0 && index < items.size() ? items[index] : nullptr, item);
    } else {
        vcl::insertItem(m_item, index, item);
    }
    return new MenuItemInterface(m_host, item);
}

TIMenuItemIntf *MainMenuInterface::GetMenuItems() { return m_host ? new MenuItemInterface(m_host, nullptr) : nullptr; }

TIMenuItemIntf *MainMenuInterface::FindMenuItem(const QString &name)
{
    if (!m_host || !m_host->mainWindow())
        return nullptr;
    // Searches only through the main window's findItem, unlike the script's findAction, which also
    // looks at application-owned and popup items.
    QAction *item = m_host->mainWindow()->findItem(name);
    return item ? new MenuItemInterface(m_host, item) : nullptr;
}

} // namespace qgt::ide
