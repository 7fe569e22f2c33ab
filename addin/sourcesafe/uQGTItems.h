// The item model: one file as the add-in sees it, and lists of them.
//
// TQGTItem: a local path, the SourceSafe item (if any), the database and the
// project it was found through. Its status is never stored: every reader asks
// SourceSafe (GetSsItem after MarkStale looks the item up again). TQGTB3Item
// is the C++Builder 3 variant, which reloads files in the IDE differently.
// TQGTItems owns its items and holds each SourceSafe file once;
// TQGTActiveFiles follows the file of the IDE's front editor.
//
// Errors: SourceSafe lookups turn automation errors into "no item" and show
// nothing. Items are made by the central factory (CreateItem..., CopyItem);
// their makers own them.
#pragma once

#include "sourcesafe/uQGTLiveCounter.h"

#include "SSAuto.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TIToolServices;
class TQGTActiveProjects;
class TQGTItem;
class TQGTProject;

// What the items' view and compare operations ask of the view commands
// (TQGTViewCommands in the commands layer implements it; the central
// factory's CreateViewCommands makes one for each use). Temporary files live
// as long as the object.
class IQGTViewCommands {
public:
    virtual ~IQGTViewCommands() = default;
    virtual void ViewItem(TQGTItem &item) = 0;
    virtual void ViewFile(const QString &fileName, bool binary) = 0;
    virtual void CompareItems(TQGTItem &first, TQGTItem &second) = 0;
    virtual void CompareWithLocal(TQGTItem &item) = 0;
};

class TQGTItem {
public:
    // From a SourceSafe item and its database.
    TQGTItem(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSDatabase> &database);
    // From a local file and the project it belongs to (none allowed; not owned).
    TQGTItem(const QString &localName, TQGTProject *project);
    // From a SourceSafe path ("$/a/b.pas" or "/a/b.pas") and a database; no
    // item when nothing, or a project, is there.
    TQGTItem(const QString &itemPath, const std::shared_ptr<IVSSDatabase> &database);
    // A copy of every field; the copy does not own the project, but keeps a
    // project the original owns alive for as long as the copy lives.
    TQGTItem(const TQGTItem &other);
    TQGTItem &operator=(const TQGTItem &) = delete;
    virtual ~TQGTItem();

    virtual std::shared_ptr<IVSSItem> GetSsItem();
    virtual bool IsInSourceSafe();
    virtual QString GetLocalName();
    virtual QString GetItemPath();
    // Saves the file in the IDE (its module if open, else by name); the
    // IDE's answer.
    virtual bool SaveInIde();
    virtual void ShowInEditor();
    // Has the IDE read the file again; with `makeWritable` the first reading
    // sees it writable (only its read-only state changes, and is put back).
    virtual void ReloadInIde(bool makeWritable);
    // Looking and comparing, through a view-commands object made for the
    // call: the SourceSafe version in a viewer (hourglass meanwhile), the
    // local file in a viewer, the SourceSafe version against the local file
    // (the editor's text when the file is open), this item's version against
    // `other`'s (this one on the left). Errors reach the caller.
    virtual void ViewSourceSafeVersion();
    virtual void ViewLocalFile();
    virtual void CompareWithSourceSafe();
    virtual void CompareWithItem(TQGTItem &other);

    void MarkStale() { Stale = true; }

    std::shared_ptr<IVSSItem> SsItem;
    bool Stale = false;
    QString LocalName;
    bool LocalKnown = false;
    QString ItemPathNoRoot;
    std::shared_ptr<IVSSDatabase> ItemDatabase;
    TQGTProject *ItemProject = nullptr; // not owned unless OwnsProject
    bool OwnsProject = false;

    // Items alive now, for the leak check at unload.
    static int LiveCount();

protected:
    static TIToolServices *Services();

private:
    void LocateThroughProject(TQGTProject *project);

    static int &Counter();

    // Keeps a folder binding made for this item alive, shared with copies.
    std::shared_ptr<TQGTProject> m_folderProject;
    TQGTLiveCounter m_live{Counter()};
};

class TQGTB3Item : public TQGTItem {
public:
    using TQGTItem::TQGTItem;
    TQGTB3Item(const TQGTItem &other) : TQGTItem(other) {}
    // Reloads once, whatever `makeWritable` says; attributes stay as they are.
    void ReloadInIde(bool makeWritable) override;
};

// A file's status as every part of the add-in reads it.
enum class TQGTFileStatus {
    NotInSourceSafe = 3, // no item, or the item is a project
    CheckedIn = VSSFILE_NOTCHECKEDOUT,
    CheckedOutOther = VSSFILE_CHECKEDOUT,
    CheckedOutMe = VSSFILE_CHECKEDOUT_ME,
};
// Reads the check-out status afresh; automation errors read as not in SourceSafe.
TQGTFileStatus ReadFileStatus(TQGTItem &item);
// "Not in SourceSafe", "Checked in", "Checked out to <holder>", "Checked out".
QString FileStatusText(TQGTItem &item);
// The local file exists and SourceSafe finds it different from its version.
bool LocalFileDiffers(TQGTItem &item);
// The local file does not exist.
bool LocalFileMissing(TQGTItem &item);
// The item is marked deleted in SourceSafe.
bool ItemIsDeleted(TQGTItem &item);

class TQGTItems {
public:
    TQGTItems();
    virtual ~TQGTItems();
    TQGTItems(const TQGTItems &) = delete;
    TQGTItems &operator=(const TQGTItems &) = delete;

    virtual TQGTItem *ItemAt(int index);
    virtual int ItemCount();
    // Clears the list, then adds a copy of each entry of `other` (none: just clears).
    virtual void AssignItems(TQGTItems *other);
    // Adds a copy of `item` / the item itself: an entry with the same
    // SourceSafe path is replaced in place, else it is appended. Answers the
    // index, -1 for none.
    virtual int AddItemCopy(const TQGTItem *item);
    virtual int TakeItem(std::unique_ptr<TQGTItem> item);
    virtual void DeleteItem(int index);
    virtual void ClearItems();
    // Index of the entry with this path without root (letter case ignored), or -1.
    int IndexOfItemPath(const QString &path);

protected:
    // An entry is about to be freed; `replacement` takes its place or is none.
    virtual void EntryFreed(TQGTItem *entry, TQGTItem *replacement);

    std::vector<std::unique_ptr<TQGTItem>> m_items;

private:
    // Entries by case-folded path without root, so that adding n files costs
    // n lookups, not n scans. Made anew after a deletion shifts the entries.
    static QString PathKey(const QString &path) { return path.toCaseFolded(); }
    void RebuildIndex();
    QHash<QString, int> m_index;
    bool m_indexValid = true;
};

class TQGTActiveFiles : public TQGTItems {
public:
    TQGTActiveFiles(TQGTActiveProjects *projects, TIToolServices *services);
    ~TQGTActiveFiles() override;

    void ClearItems() override;
    // The item of the IDE's front editor file, marked stale so its status
    // reads afresh; none when no file is open.
    virtual TQGTItem *CurrentItem();

    TIToolServices *Services;     // not owned
    TQGTItem *Current = nullptr;  // an entry of the list, or none
    TQGTActiveProjects *Projects; // not owned

protected:
    void EntryFreed(TQGTItem *entry, TQGTItem *replacement) override;

private:
    void SetCurrentFile(const QString &fileName);
};
