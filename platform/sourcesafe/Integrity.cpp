#include "Integrity.h"

#include "SqliteDb.h"

#include <sodium.h>
#include <vector>
#include <zstd.h>

namespace qgt::ss {

namespace {

void sqliteChecks(Connection &c, QStringList &problems)
{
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
    };
    for (const Rule &rule : rules) {
        auto q = c.query(rule.sql);
        while (q->step())
            problems.append(QString::fromLatin1(rule.message).arg(q->int64(0)));
    }
}

void contentChecks(Connection &c, QStringList &problems)
{
    auto contents = c.query("SELECT id, hash, size FROM contents ORDER BY id");
    auto chunks = c.query("SELECT k.id, k.hash, k.size, k.data FROM content_chunks cc JOIN chunks k ON k.id = cc.chunk "
                          "WHERE cc.content = ? ORDER BY cc.seq");
    std::vector<char> plain;
    while (contents->step()) {
        const std::int64_t id = contents->int64(0);
        const QByteArray wanted = contents->blob(1);
        crypto_generichash_state whole;
        crypto_generichash_init(&whole, nullptr, 0, 32);
        std::int64_t total = 0;
        bool ok = true;
        chunks->bind(1, id);
        while (chunks->step()) {
            const std::int64_t size = chunks->int64(2);
            const QByteArray packed = chunks->blob(3);
            plain.resize(size_t(size));
            size_t n = ZSTD_decompress(plain.data(), plain.size(), packed.constData(), size_t(packed.size()));
            unsigned char hash[32];
            crypto_generichash(hash, 32, reinterpret_cast<unsigned char *>(plain.data()), (unsigned long long)size,
                               nullptr, 0);
            if (ZSTD_isError(n) || std::int64_t(n) != size ||
                QByteArray(reinterpret_cast<char *>(hash), 32) != chunks->blob(1)) {
                problems.append(QStringLiteral("Chunk %1 is damaged").arg(chunks->int64(0)));
                ok = false;
                continue;
            }
            crypto_generichash_update(&whole, reinterpret_cast<unsigned char *>(plain.data()), (unsigned long long)size);
            total += size;
        }
        chunks->reset();
        unsigned char hash[32];
        crypto_generichash_final(&whole, hash, 32);
        if (ok && (total != contents->int64(2) || QByteArray(reinterpret_cast<char *>(hash), 32) != wanted))
            problems.append(QStringLiteral("Content %1 does not match its checksum").arg(id));
    }
}

} // namespace

QStringList checkIntegrity(Connection &c)
{
    QStringList problems;
    Transaction t(c, Transaction::Read);
    sqliteChecks(c, problems);
    modelChecks(c, problems);
    contentChecks(c, problems);
    t.commit();
    return problems;
}

} // namespace qgt::ss
