/*
 * Builds the item model. A TQGTItem is resolved from a SourceSafe item, from a SourceSafe path, or
 * from a local name through a project, falling back to a binding of the file's own folder. Its
 * state is read from SourceSafe on demand: GetSsItem looks the item up again only after MarkStale,
 * and GetLocalName asks once for the working file when the item came from SourceSafe. TQGTItems
 * owns its entries in a vector, next to a case-folded path index that is rebuilt lazily after a
 * deletion. EntryFreed lets TQGTActiveFiles move its Current pointer before an entry is destroyed.
 * A file-scope count of live items is checked at static destruction.
 */
#include "uQGTItems.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "IdeInterfaces.h"
#include "sourcesafe/uQGTAssert.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Hourglass.h"
#include "win/FileNames.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Unit name appended to the assertion texts raised in this file.
constexpr const char *Unit = "uQGTItems";

// Live TQGTItem count, shared by every item's m_live member through Counter().
int VCount = 0;

struct LeakCheck {
    // Runs at static destruction. A nonzero count means some items outlived the add-in, and it is
    // written to standard error because the exception handler may already be gone.
    ~LeakCheck()
    {
        if (VCount != 0)
            ReportAssertionAtExit(QStringLiteral("VCount is ") + QString::number(VCount), Unit);
    }
} leakCheck;

// Drops a leading "$": "$/Proj/u.pas" gives "/Proj/u.pas", and a path without it comes back
// unchanged.
QString withoutRoot(const QString &path) { return path.startsWith(u'$') ? path.mid(1) : path; }

// The IDE's module of a file, given back however the caller's scope ends.
struct ModuleRef {
    // Null when the IDE has no module for the file; then nothing is freed.
    TIModuleInterface *module;
    ~ModuleRef()
    {
        if (module)
            module->Free();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// TQGTItem

TQGTItem::TQGTItem(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSDatabase> &database)
    : SsItem(item), ItemDatabase(database)
{
    // A null item leaves the path empty, so TakeItem never indexes or merges this entry.
    if (item)
        ItemPathNoRoot = withoutRoot(item->ItemPath());
}

TQGTItem::TQGTItem(const QString &localName, TQGTProject *project) : LocalName(localName), LocalKnown(true)
{
    // An unbound or null project means nothing is looked up: the item keeps the project and gets
    // no path.
    if (project && project->IsBound())
        LocateThroughProject(project);
    else
        ItemProject = project;
    // The database comes from whichever project ends up in ItemProject; after a folder binding
    // that is the folder's project, and with no project it stays null.
    ItemDatabase = ItemProject ? ItemProject->ProjectDatabase : nullptr;
}

// The path is set from the argument first, so a file that is not found still reports the path it
// was asked for.
TQGTItem::TQGTItem(const QString &itemPath, const std::shared_ptr<IVSSDatabase> &database)
    : ItemPathNoRoot(withoutRoot(itemPath)), ItemDatabase(database)
{
    if (!database)
        return;
    try {
        auto found = database->LookUpItem(itemPath, false);
        // A project path given for a file names no file.
        if (found && found->ItemKind() != VSSITEM_PROJECT) {
            SsItem = found;
            // On a match the stored path takes SourceSafe's spelling ("$/Proj/U.PAS" becomes
            // "/Proj/u.pas"). LocalKnown false makes GetLocalName ask for the working file later.
            ItemPathNoRoot = withoutRoot(found->ItemPath());
            LocalKnown = false;
        }
    } catch (const EVSSAutomationError &) {
        // Nothing there: the item stays outside SourceSafe.
    }
}

// The copy's OwnsProject is false. Sharing m_folderProject keeps a folder project alive, so the
// raw ItemProject pointer stays valid after the original is gone.
TQGTItem::TQGTItem(const TQGTItem &other)
    : SsItem(other.SsItem), Stale(other.Stale), LocalName(other.LocalName), LocalKnown(other.LocalKnown),
      ItemPathNoRoot(withoutRoot(other.ItemPathNoRoot)), ItemDatabase(other.ItemDatabase),
      ItemProject(other.ItemProject), OwnsProject(false), m_folderProject(other.m_folderProject)
{
}

TQGTItem::~TQGTItem() = default;

int &TQGTItem::Counter() { return VCount; }

int TQGTItem::LiveCount() { return VCount; }

void TQGTItem::LocateThroughProject(TQGTProject *project)
{
    ItemProject = project;
    // The path is taken from the location even when no item exists there, so a new file still
    // knows where it would go.
    TQGTItemLocation location = LocateLocalFile(*project, LocalName);
    ItemPathNoRoot = location.ItemPathNoRoot;
    SsItem = location.Item;
    if (SsItem) {
        // A found item's own path replaces the computed one, giving SourceSafe's letter case.
        ItemPathNoRoot = withoutRoot(SsItem->ItemPath());
        return;
    }
    if (!NeedsFolderBinding(*project, location))
        return; // not yet in SourceSafe; the path tells where it belongs
    // A file outside the project's tree may sit in a folder bound of its own.
    const QString folder = qgt::win::extractFileDir(LocalName) + u'/';
    // The folder project is held by a shared pointer, so it is freed on every early return below;
    // the item keeps it only when the file is found there.
    std::shared_ptr<TQGTProject> folderProject(QGTFactory().CreateProjectByName(folder));
    if (!folderProject->IsBound())
        return;
    TQGTItemLocation inFolder = LocateLocalFile(*folderProject, LocalName);
    ItemPathNoRoot = inFolder.ItemPathNoRoot;
    if (!inFolder.Item)
        return;
    SsItem = inFolder.Item;
    ItemPathNoRoot = withoutRoot(SsItem->ItemPath());
    // From here ItemProject points into m_folderProject, and OwnsProject records that. The
    // constructor then takes ItemDatabase from this folder project.
    m_folderProject = folderProject;
    ItemProject = folderProject.get();
    OwnsProject = true;
}

// Null when no IDE services are set. Each IDE method below checks for that and then does nothing;
// SaveInIde answers false.
TIToolServices *TQGTItem::Services() { return QGTGlobals().Services; }

std::shared_ptr<IVSSItem> TQGTItem::GetSsItem()
{
    // A stale item without a database keeps its old SsItem and stays stale.
    if (Stale && ItemDatabase) {
        SsItem.reset();
        // An empty path would name the root project, not this file.
        if (!ItemPathNoRoot.isEmpty()) {
            try {
                auto found = ItemDatabase->LookUpItem(ItemPathNoRoot, false);
                // A project at that path, or nothing at all, leaves SsItem null.
                if (found && found->ItemKind() != VSSITEM_PROJECT)
                    SsItem = found;
            } catch (const EVSSAutomationError &) {
                // Gone meanwhile: no item.
            }
        }
        // Cleared even when the lookup failed, so later calls return the cached answer without
        // asking SourceSafe again.
        Stale = false;
    }
    return SsItem;
}

bool TQGTItem::IsInSourceSafe() { return GetSsItem() != nullptr; }

QString TQGTItem::GetLocalName()
{
    // Only items built from SourceSafe start with LocalKnown false. The working path is asked for
    // once and cached; it is empty when there is no item or no working folder.
    if (!LocalKnown) {
        LocalName.clear();
        if (auto item = GetSsItem()) {
            try {
                LocalName = item->WorkingFilePath();
            } catch (const EVSSAutomationError &) {
                // No working folder to be had: no local name.
            }
        }
        LocalKnown = true;
    }
    return LocalName;
}

QString TQGTItem::GetItemPath() { return ItemPathNoRoot; }

bool TQGTItem::SaveInIde()
{
    TIToolServices *services = Services();
    if (!services)
        return false;
    // ModuleRef frees the module however the function returns, including the early return through
    // SaveModule.
    ModuleRef ref{services->ModuleOfFile(GetLocalName())};
    if (ref.module)
        return ref.module->SaveModule(false);
    return services->SaveFileByName(GetLocalName());
}

void TQGTItem::ShowInEditor()
{
    TIToolServices *services = Services();
    if (!services)
        return;
    // Without an open module there is nothing to bring forward, so the call does nothing.
    ModuleRef ref{services->ModuleOfFile(GetLocalName())};
    if (ref.module)
        ref.module->ShowModuleSource();
}

void TQGTItem::ReloadInIde(bool makeWritable)
{
    TIToolServices *services = Services();
    if (!services)
        return;
    const QString name = GetLocalName();
    if (!makeWritable) {
        services->ReloadFileByName(name);
        return;
    }
    // The IDE keeps a read-only file's editor read-only; let it read the file
    // as writable once, then put the file's own mode back. Only the owner's
    // write bit, the read-only attribute of this platform, changes.
    struct stat status {};
    const QByteArray native = QFile::encodeName(name);
    // The mode from stat is kept so the second chmod restores the exact bits. If stat fails, no
    // mode is touched, but both reloads still happen.
    const bool known = ::stat(native.constData(), &status) == 0;
    if (known)
        ::chmod(native.constData(), status.st_mode | S_IWUSR);
    // The first reload sees the file writable. The second, after the mode is put back, lets the
    // IDE see the restored read-only state.
    services->ReloadFileByName(name);
    if (known)
        ::chmod(native.constData(), status.st_mode);
    services->ReloadFileByName(name);
}

void TQGTItem::ViewSourceSafeVersion()
{
    // The hourglass shows for as long as the guard lives, which covers the whole view.
    qgt::vcl::HourglassGuard hourglass;
    QGTFactory().CreateViewCommands()->ViewItem(*this);
}

void TQGTItem::ViewLocalFile()
{
    const std::shared_ptr<IVSSItem> item = GetSsItem();
    // Without a SourceSafe item, the file is viewed as text.
    const bool binary = item && item->IsBinaryFile();
    QGTFactory().CreateViewCommands()->ViewFile(GetLocalName(), binary);
}

// Each compare makes a fresh view-commands object, which lives only for this call.
void TQGTItem::CompareWithSourceSafe() { QGTFactory().CreateViewCommands()->CompareWithLocal(*this); }

void TQGTItem::CompareWithItem(TQGTItem &other) { QGTFactory().CreateViewCommands()->CompareItems(*this, other); }

void TQGTB3Item::ReloadInIde(bool /*makeWritable*/)
{
    // Only one reload, and the file's mode is never touched.
    if (TIToolServices *services = Services())
        services->ReloadFileByName(GetLocalName());
}

// ---------------------------------------------------------------------------
// File status

TQGTFileStatus ReadFileStatus(TQGTItem &item)
{
    try {
        auto ssItem = item.GetSsItem();
        // A project item also reads as not in SourceSafe.
        if (!ssItem || ssItem->ItemKind() == VSSITEM_PROJECT)
            return TQGTFileStatus::NotInSourceSafe;
        // Any other check-out value, including not checked out, reads as checked in.
        switch (ssItem->CheckoutStatus()) {
        case VSSFILE_CHECKEDOUT:
            return TQGTFileStatus::CheckedOutOther;
        case VSSFILE_CHECKEDOUT_ME:
            return TQGTFileStatus::CheckedOutMe;
        default:
            return TQGTFileStatus::CheckedIn;
        }
    } catch (const EVSSAutomationError &) {
        return TQGTFileStatus::NotInSourceSafe;
    }
}

QString FileStatusText(TQGTItem &item)
{
    switch (ReadFileStatus(item)) {
    case TQGTFileStatus::NotInSourceSafe:
        return QStringLiteral("Not in SourceSafe");
    case TQGTFileStatus::CheckedIn:
        return QStringLiteral("Checked in");
    case TQGTFileStatus::CheckedOutMe:
        return QStringLiteral("Checked out");
    case TQGTFileStatus::CheckedOutOther:
        break;
    }
    // The holder is looked up only for CheckedOutOther. GetSsItem returns the answer
    // ReadFileStatus just cached, and EntryAt(1) is read only when the record count is above zero.
    QString holder;
    try {
        auto records = item.GetSsItem()->CheckoutRecords();
        if (records && records->EntryCount() > 0)
            holder = records->EntryAt(1)->HolderName();
    } catch (const EVSSAutomationError &) {
        // Checked in again meanwhile: no holder to name.
    }
    // When no holder is found, the text ends in "to " with nothing after it.
    return QStringLiteral("Checked out to ") + holder;
}

bool LocalFileMissing(TQGTItem &item) { return !QFileInfo::exists(item.GetLocalName()); }

bool LocalFileDiffers(TQGTItem &item)
{
    auto ssItem = item.GetSsItem();
    // A missing local file or no item reads as "not different" rather than as an error.
    if (!ssItem || LocalFileMissing(item))
        return false;
    try {
        return ssItem->DiffersFromWorkingFile(item.GetLocalName());
    } catch (const EVSSAutomationError &) {
        return false;
    }
}

bool ItemIsDeleted(TQGTItem &item)
{
    auto ssItem = item.GetSsItem();
    try {
        return ssItem && ssItem->IsMarkedDeleted();
    } catch (const EVSSAutomationError &) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// TQGTItems

TQGTItems::TQGTItems() = default;

TQGTItems::~TQGTItems() { m_items.clear(); }

TQGTItem *TQGTItems::ItemAt(int index)
{
    // An index outside the list gives null, never an exception.
    if (index < 0 || index >= ItemCount())
        return nullptr;
    return m_items[size_t(index)].get();
}

int TQGTItems::ItemCount() { return int(m_items.size()); }

void TQGTItems::AssignItems(TQGTItems *other)
{
    ClearItems();
    if (!other)
        return;
    for (int i = 0; i < other->ItemCount(); ++i)
        AddItemCopy(other->ItemAt(i));
}

int TQGTItems::AddItemCopy(const TQGTItem *item)
{
    if (!item)
        return -1;
    // Copying through the factory keeps the item's class; the tests show a TQGTB3Item copies as
    // one.
    return TakeItem(QGTFactory().CopyItem(*item));
}

int TQGTItems::TakeItem(std::unique_ptr<TQGTItem> item)
{
    if (!item)
        return -1;
    // Only entries with a path are merged or indexed.
    if (!item->ItemPathNoRoot.isEmpty()) {
        const int index = IndexOfItemPath(item->ItemPathNoRoot);
        if (index >= 0) {
            // The later item wins, in the place of the earlier one.
            EntryFreed(m_items[size_t(index)].get(), item.get());
            m_items[size_t(index)] = std::move(item);
            return index;
        }
        // While the index is invalid it is not updated here; the next lookup rebuilds it from
        // every entry, including this one. ItemCount() before the push_back is the new entry's
        // index.
        if (m_indexValid)
            m_index.insert(PathKey(item->ItemPathNoRoot), ItemCount());
    }
    m_items.push_back(std::move(item));
    return ItemCount() - 1;
}

void TQGTItems::DeleteItem(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    EntryFreed(m_items[size_t(index)].get(), nullptr);
    m_items.erase(m_items.begin() + index);
    // The index is rebuilt only when a lookup needs it, so several deletions cost one rebuild.
    m_indexValid = false; // the entries after it moved up
}

void TQGTItems::ClearItems()
{
    for (const auto &item : m_items)
        EntryFreed(item.get(), nullptr);
    m_items.clear();
    m_index.clear();
    // An empty list's index is valid, so entries added next are indexed at once.
    m_indexValid = true;
}

void TQGTItems::RebuildIndex()
{
    m_index.clear();
    // Reserved for one key per entry.
    m_index.reserve(qsizetype(m_items.size()));
    // The first of equal paths, as a scan from the front would find it.
    for (int i = ItemCount() - 1; i >= 0; --i)
        if (!m_items[size_t(i)]->ItemPathNoRoot.isEmpty())
            m_index.insert(PathKey(m_items[size_t(i)]->ItemPathNoRoot), i);
    m_indexValid = true;
}

int TQGTItems::IndexOfItemPath(const QString &path)
{
    // An empty path is searched by a linear scan, because such entries have no index key.
    if (path.isEmpty()) {
        // Items not in SourceSafe are never indexed (nor merged).
        for (int i = 0; i < ItemCount(); ++i)
            if (m_items[size_t(i)]->ItemPathNoRoot.isEmpty())
                return i;
        return -1;
    }
    if (!m_indexValid)
        RebuildIndex();
    // PathKey folds case, so "/proj/U.pas" finds "/Proj/u.pas".
    const auto found = m_index.constFind(PathKey(path));
    return found == m_index.constEnd() ? -1 : found.value();
}

// The base list keeps no pointers to entries, so it has nothing to update.
void TQGTItems::EntryFreed(TQGTItem *, TQGTItem *) {}

// ---------------------------------------------------------------------------
// TQGTActiveFiles

TQGTActiveFiles::TQGTActiveFiles(TQGTActiveProjects *projects, TIToolServices *services)
    : Services(services), Projects(projects)
{
}

TQGTActiveFiles::~TQGTActiveFiles() { Current = nullptr; }

void TQGTActiveFiles::ClearItems()
{
    TQGTItems::ClearItems();
    // Also cleared when Current matched no entry of the list.
    Current = nullptr;
}

void TQGTActiveFiles::EntryFreed(TQGTItem *entry, TQGTItem *replacement)
{
    // Current follows an in-place replacement and becomes null when its entry is deleted.
    if (entry == Current)
        Current = replacement;
}

TQGTItem *TQGTActiveFiles::CurrentItem()
{
    const QString editorFile = Services ? Services->CurrentEditorFile() : QString();
    // Current's local name is compared with the editor file, so the same file keeps its entry; a
    // different file, or none, is resolved anew.
    if (!Current || editorFile != Current->GetLocalName())
        SetCurrentFile(editorFile);
    // Marked stale on every call, so the next status read asks SourceSafe again.
    if (Current)
        Current->MarkStale();
    return Current;
}

void TQGTActiveFiles::SetCurrentFile(const QString &fileName)
{
    if (fileName.isEmpty()) {
        Current = nullptr;
        return;
    }
    TQGTProject *project = Projects ? Projects->ActiveProject() : nullptr;
    // The file is resolved through the active project. An entry with the same SourceSafe path is
    // replaced by this item, which then becomes Current.
    auto item = QGTFactory().CreateItemByName(fileName, project);
    const QString itemPath = item ? item->ItemPathNoRoot : QString();
    const int index = TakeItem(std::move(item));
    if (index < 0) {
        // ReportAssertion returns, so the method goes on and sets Current from the path when there
        // is one, else to none.
        ReportAssertion(QStringLiteral("FileIndex is -1"), Unit);
        Current = itemPath.isEmpty() ? nullptr : ItemAt(IndexOfItemPath(itemPath));
        return;
    }
    Current = ItemAt(index);
}
