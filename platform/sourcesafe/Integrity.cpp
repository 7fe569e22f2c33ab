#include "Integrity.h"

#include "BlobStore.h"
#include "Schema.h"
#include "SqliteDb.h"
#include "Errors.h"
#include "Tree.h"

#include <unordered_set>

#include <sodium.h>
#include <vector>

namespace qgt::ss {

namespace {

void sqliteChecks(Connection &c, QStringList &problems)
{
    if (c.dialect() != Connection::Dialect::Sqlite)
        return; // a server checks its own pages and always keeps its references
    {
        auto q = c.query("PRAGMA integrity_check");
        while (q->step()) {
            if (q->text(0) != u"ok")
                problems.append(QStringLiteral("SQLite: ") + q->text(0));
        }
    }
    auto q = c.query("PRAGMA foreign_key_check");
    while (q->step())
        problems.append(QStringLiteral("Broken reference in table %1 (row %2)").arg(q->text(0)).arg(q->int64(1)));
}

void modelChecks(Connection &c, QStringList &problems)
{
    struct Rule {
        const char *sql;
        const char *message;
    };
    static const Rule rules[] = {
        {"SELECT id FROM items i WHERE latest <> (SELECT COALESCE(MAX(version), 0) FROM versions v WHERE v.item = i.id)",
         "Item %1: its latest version number does not match its history"},
        {"SELECT id FROM items i WHERE (SELECT COUNT(*) FROM versions v WHERE v.item = i.id) <> latest",
         "Item %1: versions are missing from its history"},
        {"SELECT item FROM versions v JOIN items i ON i.id = v.item WHERE i.kind = 1 AND v.content IS NULL",
         "File %1: a version has no content"},
        {"SELECT id FROM items i WHERE id <> 1 AND NOT EXISTS (SELECT 1 FROM entries e WHERE e.item = i.id)",
         "Item %1 is in no project"},
        {"SELECT item FROM entries e JOIN items i ON i.id = e.item WHERE i.kind = 0 "
         "GROUP BY item HAVING COUNT(*) > 1",
         "Project %1 is in more than one project"},
        {"SELECT id FROM contents c WHERE NOT EXISTS (SELECT 1 FROM content_chunks cc WHERE cc.content = c.id)",
         "Content %1 has no data"},
        {"SELECT item FROM checkouts c JOIN items i ON i.id = c.item WHERE i.kind <> 1",
         "Item %1: a project is checked out"},
        {"SELECT project FROM entries WHERE item = 1", "Project %1 holds the root project"},
        {"SELECT content FROM content_chunks GROUP BY content HAVING MIN(seq) <> 0 OR MAX(seq) <> COUNT(*) - 1",
         "Content %1 has its chunks out of order"},
        {"SELECT id FROM items WHERE typeof(kind) <> 'integer' OR kind NOT IN (0, 1)", "Item %1 is of an unknown kind"},
        {"SELECT id FROM items WHERE typeof(latest) <> 'integer' OR latest < 0 OR latest > 2147483647",
         "Item %1 records an impossible version number"},
        {"SELECT item FROM versions WHERE typeof(version) <> 'integer' OR version < 1 OR version > 2147483647",
         "Item %1 has a version with an impossible number"},
        {"SELECT id FROM chunks WHERE typeof(size) <> 'integer' OR size < 0 OR size > 1048576",
         "Chunk %1 records an impossible size"},
        {"SELECT id FROM contents WHERE typeof(size) <> 'integer' OR size < 0",
         "Content %1 records an impossible size"},
        {"SELECT item FROM checkouts WHERE typeof(user) <> 'text' OR typeof(version) <> 'integer' "
         "OR version < 0 OR version > 2147483647",
         "File %1 has a damaged check-out record"},
        {"SELECT item FROM checkouts c WHERE typeof(user) = 'text' AND NOT EXISTS "
         "(SELECT 1 FROM users u WHERE u.name = c.user)",
         "File %1 is checked out by a user the database does not know"},
    };
    for (const Rule &rule : rules) {
        auto q = c.query(rule.sql);
        while (q->step())
            problems.append(QString::fromLatin1(rule.message).arg(q->int64(0)));
    }
}

// The tree as a get walks it: every stored name valid, every project
// reachable from the root without a cycle, no two names in a project that
// differ only in letter case (a database made before names were compared
// for every letter may hold such pairs; lookups then take the exact
// spelling first).
void treeChecks(Connection &c, QStringList &problems)
{
    {
        auto q = c.query("SELECT project, name, typeof(name) FROM entries ORDER BY project, rowid");
        while (q->step()) {
            if (q->text(2) != u"text" || !isValidName(q->text(1)))
                problems.append(QStringLiteral("Project %1 holds an item stored with the invalid name \"%2\"")
                                    .arg(q->int64(0))
                                    .arg(printableName(q->text(1))));
        }
    }
    {
        auto projects = c.query("SELECT id FROM items WHERE kind = 0 AND id <> 1 ORDER BY id");
        auto parent = c.query("SELECT project FROM entries WHERE item = ? LIMIT 1");
        while (projects->step()) {
            const std::int64_t start = projects->int64(0);
            std::unordered_set<std::int64_t> seen;
            for (std::int64_t id = start; id != RootItemId;) {
                if (!seen.insert(id).second) {
                    problems.append(QStringLiteral("Project %1 is inside itself (the tree has a cycle)").arg(start));
                    break;
                }
                parent->bind(1, id);
                const bool found = parent->step();
                id = found ? parent->int64(0) : RootItemId; // one in no project is reported above
                parent->reset();
            }
        }
    }
    auto q = c.query("SELECT project, group_concat(name, '\", \"') FROM entries "
                     "GROUP BY project, qgt_fold(name) HAVING COUNT(*) > 1");
    while (q->step())
        problems.append(QStringLiteral("Project %1 holds names that differ only in letter case: \"%2\"")
                            .arg(q->int64(0))
                            .arg(printableName(q->text(1))));
}

// Where an administrator finds a file: the path of its first name (a shared
// file has several), or its number when the tree around it is damaged too
// (reported on its own by treeChecks).
QString filePath(Connection &c, std::int64_t item)
{
    auto q = c.query("SELECT project, name FROM entries WHERE item = ? ORDER BY deleted, rowid LIMIT 1");
    q->bind(1, item);
    if (!q->step() || !isValidName(q->text(1)))
        return QStringLiteral("item %1").arg(item);
    try {
        return childPath(projectPath(c, q->int64(0)), q->text(1));
    } catch (const EVSSAutomationError &) {
        return QStringLiteral("item %1").arg(item);
    }
}

// A damaged chunk is reported for every version whose content holds it, so
// the administrator knows which versions are lost without reading tables.
void reportDamagedChunk(Connection &c, std::int64_t content, std::int64_t chunk, QStringList &problems)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> users;
    {
        auto q = c.query("SELECT item, version FROM versions WHERE content = ? ORDER BY item, version");
        q->bind(1, content);
        while (q->step())
            users.emplace_back(q->int64(0), q->int64(1));
    }
    if (users.empty())
        problems.append(QStringLiteral("Chunk %1, which no version uses, is damaged").arg(chunk));
    for (const auto &[item, version] : users)
        problems.append(QStringLiteral("The content of %1 version %2 is damaged (chunk %3)")
                            .arg(filePath(c, item))
                            .arg(version)
                            .arg(chunk));
}

void contentChecks(Connection &c, QStringList &problems)
{
    auto contents = c.query("SELECT id, hash, size FROM contents ORDER BY id");
    auto chunks = c.query("SELECT k.id, k.hash, k.size, k.data FROM content_chunks cc JOIN chunks k ON k.id = cc.chunk "
                          "WHERE cc.content = ? ORDER BY cc.seq");
    std::vector<char> plain;
    std::vector<std::pair<std::int64_t, std::int64_t>> damaged; // content, chunk
    while (contents->step()) {
        const std::int64_t id = contents->int64(0);
        const QByteArray wanted = contents->blob(1);
        crypto_generichash_state whole;
        crypto_generichash_init(&whole, nullptr, 0, 32);
        std::int64_t total = 0;
        bool ok = true;
        chunks->bind(1, id);
        while (chunks->step()) {
            std::int64_t packedSize = 0;
            const char *packed = chunks->blobData(3, packedSize);
            if (!unpackChunk(chunks->int64(2), packed, packedSize, chunks->blob(1), plain, ChunkCheck::Full)) {
                damaged.emplace_back(id, chunks->int64(0));
                ok = false;
                continue;
            }
            crypto_generichash_update(&whole, reinterpret_cast<unsigned char *>(plain.data()), plain.size());
            total += std::int64_t(plain.size());
        }
        chunks->reset();
        unsigned char hash[32];
        crypto_generichash_final(&whole, hash, 32);
        if (ok && (total != contents->int64(2) || QByteArray(reinterpret_cast<char *>(hash), 32) != wanted))
            problems.append(QStringLiteral("Content %1 does not match its checksum").arg(id));
    }
    for (const auto &[content, chunk] : damaged)
        reportDamagedChunk(c, content, chunk, problems);
}

} // namespace

QStringList checkIntegrity(Connection &c)
{
    QStringList problems;
    Transaction t(c, Transaction::Read);
    sqliteChecks(c, problems);
    modelChecks(c, problems);
    treeChecks(c, problems);
    contentChecks(c, problems);
    t.commit();
    return problems;
}

} // namespace qgt::ss
