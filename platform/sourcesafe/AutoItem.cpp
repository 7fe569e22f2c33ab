/*
 * Implements the item automation object and the collection, check-out and version objects it
 * returns. An Item pairs the shared Session and the database object with an ItemRef: parent
 * project, item id, name and pinned version, where 0 means the latest version. Properties are
 * re-read from the session's connection on each call, mostly by delegating to the tree, file,
 * checkout and history operations, always inside guard. The collections are 1-based and fixed when
 * built. The session's StatusCache lets ItemPath and CheckoutStatus skip queries while the cache
 * reports itself usable.
 */
#include "AutoItem.h"

#include "Checkouts.h"
#include "FileOps.h"
#include "Guard.h"
#include "History.h"
#include "ProjectOps.h"
#include "WorkingFolders.h"

#include <QDateTime>
#include <vector>

namespace qgt::ss {

namespace {

// QDateTime::fromMSecsSinceEpoch gives local time.
QDateTime fromMs(long long ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

// This gives the collection and check-out objects a QueryInterface that answers no id at all.
template <typename Base>
class Object : public Base {
public:
    std::shared_ptr<void> QueryInterface(const QUuid &) override { return {}; }
};

// With an empty collection, the message reads "1 to 0".
[[noreturn]] void badIndex(int index, int count)
{
    fail(ESS_GENERIC, QStringLiteral("Index %1 is out of range (1 to %2)").arg(index).arg(count));
}

class ItemCollection : public Object<SsItemCollection> {
public:
    explicit ItemCollection(std::vector<std::shared_ptr<IVSSItem>> items) : m_items(std::move(items)) {}
    int EntryCount() override { return int(m_items.size()); }
    std::shared_ptr<IVSSItem> EntryAt(int index) override
    {
        // Indexes start at 1: with three entries, index 1 maps to m_items[0], and 0 or 4 fails.
        if (index < 1 || index > EntryCount())
            badIndex(index, EntryCount());
        return m_items[size_t(index - 1)];
    }

private:
    std::vector<std::shared_ptr<IVSSItem>> m_items;
};

class Checkout : public Object<SsCheckout> {
public:
    // The row is copied in, so every property keeps the values read when the list was built.
    explicit Checkout(CheckoutRow row) : m_row(std::move(row)) {}
    QString HolderName() override { return m_row.user; }
    QDateTime Date() override { return fromMs(m_row.date); }
    QString LocalPath() override { return m_row.localPath; }
    QString Machine() override { return m_row.machine; }
    QString Project() override { return m_row.project; }
    QString Comment() override { return m_row.comment; }
    int HolderVersion() override { return m_row.version; }

private:
    CheckoutRow m_row;
};

class CheckoutCollection : public Object<SsCheckoutCollection> {
public:
    explicit CheckoutCollection(std::vector<CheckoutRow> rows) : m_rows(std::move(rows)) {}
    int EntryCount() override { return int(m_rows.size()); }
    std::shared_ptr<SsCheckout> EntryAt(int index) override
    {
        if (index < 1 || index > EntryCount())
            badIndex(index, EntryCount());
        // A new Checkout is made on each call, so asking twice for one index yields two objects.
        return std::make_shared<Checkout>(m_rows[size_t(index - 1)]);
    }

private:
    std::vector<CheckoutRow> m_rows;
};

class Version : public IVSSVersion2, public std::enable_shared_from_this<Version> {
public:
    Version(std::shared_ptr<Session> s, std::shared_ptr<IVSSDatabase> db, HistoryEntry entry)
        : m_s(std::move(s)), m_db(std::move(db)), m_e(std::move(entry))
    {
    }
    // Both version interfaces are answered with this same object.
    std::shared_ptr<void> QueryInterface(const QUuid &iid) override
    {
        if (iid == IID_IVSSVersion)
            return std::shared_ptr<IVSSVersion>(shared_from_this());
        if (iid == IID_IVSSVersion2)
            return std::shared_ptr<IVSSVersion2>(shared_from_this());
        return {};
    }
    QString UserName() override { return m_e.row.user; }
    int VersionNumber() override { return m_e.row.version; }
    QString Action() override { return m_e.row.action; }
    QDateTime Date() override { return fromMs(m_e.row.date); }
    QString Comment() override { return m_e.row.comment; }
    QString Label() override { return m_e.row.label; }
    QString LabelComment() override { return m_e.row.labelComment; }
    // The item is rebuilt from the history entry's owner reference on each call, using the session
    // and database kept for that purpose.
    std::shared_ptr<IVSSItem> VSSItem() override { return makeItem(m_s, m_db, m_e.owner); }

private:
    std::shared_ptr<Session> m_s;
    std::shared_ptr<IVSSDatabase> m_db;
    HistoryEntry m_e;
};

class VersionCollection : public Object<SsVersionCollection> {
public:
    explicit VersionCollection(std::vector<std::shared_ptr<IVSSVersion>> v) : m_v(std::move(v)) {}
    int EntryCount() override { return int(m_v.size()); }
    std::shared_ptr<IVSSVersion> EntryAt(int index) override
    {
        if (index < 1 || index > EntryCount())
            badIndex(index, EntryCount());
        return m_v[size_t(index - 1)];
    }

private:
    std::vector<std::shared_ptr<IVSSVersion>> m_v;
};

class Item : public IVSSItem, public std::enable_shared_from_this<Item> {
public:
    Item(std::shared_ptr<Session> s, std::shared_ptr<IVSSDatabase> db, ItemRef ref)
        : m_s(std::move(s)), m_db(std::move(db)), m_ref(std::move(ref))
    {
    }

    std::shared_ptr<void> QueryInterface(const QUuid &) override { return {}; }

    QString ItemPath() override
    {
        return guard([&] {
            // The root's path needs no lookup of a parent project.
            if (m_ref.isRoot())
                return itemPath(c(), m_ref);
            // A list asks this of every file: its project's path is kept
            // while nothing is committed.
            StatusCache &cache = m_s->statusCache;
            const bool cacheable = cache.usable(c());
            ReadScope snapshot(c()); // one lock cycle for the lookups of every level
            // A name read this way reflects renames since this reference was made; only the
            // project part comes from the cache.
            const QString name = currentEntry(c(), m_ref).name;
            const QString *known = cacheable ? cache.projectPath(m_ref.project) : nullptr;
            const QString project = known ? *known : projectPath(c(), m_ref.project);
            snapshot.commit();
            // The cache is filled only after the snapshot commits, and only when it was usable and
            // had no path for this project.
            if (cacheable && !known)
                cache.putProjectPath(m_ref.project, project);
            return childPath(project, name);
        });
    }
    bool IsBinaryFile() override
    {
        return guard([&] {
            auto q = c().query("SELECT binary FROM items WHERE id = ?");
            q->bind(1, m_ref.item);
            // Without a row, the item is reported as destroyed, using the name captured when this
            // reference was made.
            if (!q->step())
                fail(ESS_ITEM_DESTROYED, QStringLiteral("%1 has been destroyed").arg(m_ref.name));
            return q->integer(0) != 0;
        });
    }
    void SetIsBinaryFile(bool binary) override
    {
        guard([&] { setBinary(*m_s, m_ref, binary); });
    }
    bool IsMarkedDeleted() override
    {
        return guard([&] { return currentEntry(c(), m_ref).deleted; });
    }
    void MarkDeleted(bool deleted) override
    {
        guard([&] { markDeleted(*m_s, m_ref, deleted); });
    }
    int ItemKind() override
    {
        return guard([&] { return itemKind(c(), m_ref.item); });
    }
    QString WorkingFilePath() override
    {
        return guard([&] { return workingFilePath(c(), m_s->user, m_ref); });
    }
    void SetWorkingFilePath(const QString &path) override
    {
        guard([&] {
            // Working folders are set only on projects. They are stored per logged user inside a
            // write transaction.
            if (itemKind(c(), m_ref.item) != VSSITEM_PROJECT)
                fail(ESS_WRONG_KIND, QStringLiteral("Working folders are set on projects"));
            Transaction t(c(), Transaction::Write);
            setWorkingFolder(c(), m_s->user, m_ref.item, path);
            t.commit();
        });
    }
    QString ShortName() override
    {
        return guard([&] { return currentEntry(c(), m_ref).name; });
    }
    std::shared_ptr<IVSSItem> OwnerProject() override
    {
        return guard([&]() -> std::shared_ptr<IVSSItem> {
            // currentEntry runs for every item, the root included, and its value is discarded.
            currentEntry(c(), m_ref);
            if (m_ref.isRoot())
                return {};
            // A parent of 0 means this item's project sits directly under the root, so the root
            // becomes the owner.
            const std::int64_t above = parentProject(c(), m_ref.project);
            ItemRef owner = above == 0 ? rootRef() : ItemRef{above, m_ref.project, {}, 0};
            if (above != 0)
                owner.name = findNameOf(above, m_ref.project);
            return makeItem(m_s, m_db, owner);
        });
    }
    int LatestVersion() override
    {
        // A pinned reference always reports its pin: an item pinned at 3 reports 3 even when the
        // latest is 7.
        return guard([&] { return m_ref.pinned ? m_ref.pinned : latestVersion(c(), m_ref.item); });
    }
    std::shared_ptr<IVSSItem> VersionedItem(const QString &spec) override
    {
        return guard([&] {
            // Only the copy is pinned; this item stays as it was.
            ItemRef pinned = m_ref;
            pinned.pinned = versionFromSpec(c(), m_ref, spec);
            return makeItem(m_s, m_db, pinned);
        });
    }
    std::shared_ptr<SsItemCollection> ChildItems(bool includeDeleted) override
    {
        return guard([&] {
            std::vector<std::shared_ptr<IVSSItem>> items;
            // A file yields an empty collection rather than an error.
            if (itemKind(c(), m_ref.item) == VSSITEM_PROJECT) {
                // A walk down the tree asks every project for its children:
                // a project in a damaged tree (inside itself, or in two
                // projects) is refused here, so no walk goes round forever.
                projectChain(c(), m_ref.item);
                for (const Entry &e : childEntries(c(), m_ref.item, includeDeleted))
                    items.push_back(makeItem(m_s, m_db, ItemRef{m_ref.item, e.item, e.name, 0}));
            }
            return std::make_shared<ItemCollection>(std::move(items));
        });
    }
    std::shared_ptr<IVSSDatabase> Database() override { return m_db; }

    void FetchFile(QString &localPath, int flags) override
    {
        // localPath is passed by non-const reference straight to fetchFile.
        guard([&] { fetchFile(*m_s, m_ref, localPath, flags); });
    }
    void CheckOutFile(const QString &comment, const QString &localPath, int flags) override
    {
        guard([&] { checkOutFile(*m_s, m_ref, comment, localPath, flags); });
    }
    void CheckInFile(const QString &comment, const QString &localPath, int flags) override
    {
        guard([&] { checkInFile(*m_s, m_ref, comment, localPath, flags); });
    }
    void UndoCheckOutFile(const QString &localPath, int flags) override
    {
        guard([&] { undoCheckOutFile(*m_s, m_ref, localPath, flags); });
    }
    int CheckoutStatus() override
    {
        return guard([&] {
            // The root always reports not checked out, without a query.
            if (m_ref.isRoot())
                return VSSFILE_NOTCHECKEDOUT;
            // Status asks this of every file: kept while nothing is committed.
            StatusCache &cache = m_s->statusCache;
            const bool cacheable = cache.usable(c());
            if (cacheable) {
                // A cached status skips checkoutStatus. A freshly computed one is stored only
                // while the cache is usable.
                if (const auto known = cache.checkoutStatus(m_ref.item))
                    return *known;
            }
            const int status = checkoutStatus(c(), m_ref.item, m_s->user);
            if (cacheable)
                cache.putCheckoutStatus(m_ref.item, status);
            return status;
        });
    }
    std::shared_ptr<SsCheckoutCollection> CheckoutRecords() override
    {
        return guard([&] { return std::make_shared<CheckoutCollection>(checkoutsOf(c(), m_ref.item)); });
    }
    bool DiffersFromWorkingFile(const QString &localPath) override
    {
        return guard([&] { return differsFromWorkingFile(*m_s, m_ref, localPath); });
    }
    std::shared_ptr<IVSSItem> AddWorkingFile(const QString &localPath, const QString &comment, int flags) override
    {
        return guard([&] { return makeItem(m_s, m_db, addWorkingFile(*m_s, m_ref, localPath, comment, flags)); });
    }
    std::shared_ptr<IVSSItem> CreateSubproject(const QString &name, const QString &comment) override
    {
        return guard([&] { return makeItem(m_s, m_db, createSubproject(*m_s, m_ref, name, comment)); });
    }
    void ShareInto(const std::shared_ptr<IVSSItem> &item, const QString &comment, int flags) override
    {
        guard([&] {
            if (!item)
                fail(ESS_GENERIC, QStringLiteral("No item to share"));
            // The item may come from another session of the same database:
            // find it again by path in this one.
            const ItemRef source = resolve(c(), item->ItemPath(), false);
            shareInto(*m_s, m_ref, source, comment, flags);
        });
    }
    void DestroyPermanently() override
    {
        guard([&] { destroyPermanently(*m_s, m_ref); });
    }
    void AttachLabel(const QString &label, const QString &comment) override
    {
        guard([&] { attachLabel(*m_s, m_ref, label, comment); });
    }
    // The argument is ignored. The read transaction makes the entry check and the whole history
    // list come from one consistent view.
    std::shared_ptr<SsVersionCollection> HistoryList(int) override
    {
        return guard([&] {
            Transaction t(c(), Transaction::Read);
            currentEntry(c(), m_ref);
            std::vector<std::shared_ptr<IVSSVersion>> versions;
            // Each history entry is moved into its Version, so historyOf's vector is emptied as it
            // goes.
            for (HistoryEntry &h : historyOf(c(), m_ref))
                versions.push_back(std::make_shared<Version>(m_s, m_db, std::move(h)));
            t.commit();
            return std::make_shared<VersionCollection>(std::move(versions));
        });
    }

private:
    Connection &c() { return *m_s->db; }
    // Gives an empty string when `project` has no entry for `item`.
    QString findNameOf(std::int64_t project, std::int64_t item)
    {
        auto q = c().query("SELECT name FROM entries WHERE project = ? AND item = ?");
        q->bind(1, project).bind(2, item);
        return q->step() ? q->text(0) : QString();
    }

    std::shared_ptr<Session> m_s;
    std::shared_ptr<IVSSDatabase> m_db;
    // This is fixed for the object's life: every call reuses the same parent, item, name and pin.
    ItemRef m_ref;
};

} // namespace

std::shared_ptr<IVSSItem> makeItem(std::shared_ptr<Session> s, std::shared_ptr<IVSSDatabase> db, const ItemRef &ref)
{
    // The reference is copied into the new item, so later changes to the caller's ItemRef do not
    // reach it.
    return std::make_shared<Item>(std::move(s), std::move(db), ref);
}

} // namespace qgt::ss
