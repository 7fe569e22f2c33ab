#include "Copy.h"

#include "Errors.h"
#include "SqliteDb.h"

namespace qgt::ss {

namespace {

// Column kinds, so each value keeps its type in both stores.
enum Kind : char { Int = 'i', Text = 't', Blob = 'b', IntOrNull = 'n' };

struct Table {
    const char *name;
    const char *select; // the columns in the order of `insert`
    const char *insert;
    const char *kinds;
};

// In the order references need. Entries and versions go in the order they
// were made: their row order breaks ties between names that differ only in
// case, and between history entries of one millisecond.
const Table Tables[] = {
    {"users", "SELECT id, name, pwhash, readonly, active_project FROM users ORDER BY id",
     "INSERT INTO users(id, name, pwhash, readonly, active_project) VALUES (?, ?, ?, ?, ?)", "ittit"},
    {"items", "SELECT id, kind, binary, latest FROM items ORDER BY id",
     "INSERT INTO items(id, kind, binary, latest) VALUES (?, ?, ?, ?)", "iiii"},
    {"entries", "SELECT project, name, item, deleted, folded FROM entries ORDER BY rowid",
     "INSERT INTO entries(project, name, item, deleted, folded) VALUES (?, ?, ?, ?, ?)", "itiit"},
    {"contents", "SELECT id, hash, size, binary FROM contents ORDER BY id",
     "INSERT INTO contents(id, hash, size, binary) VALUES (?, ?, ?, ?)", "ibii"},
    {"versions",
     "SELECT item, version, user, date, action, comment, label, label_comment, content, file_time FROM versions "
     "ORDER BY rowid",
     "INSERT INTO versions(item, version, user, date, action, comment, label, label_comment, content, file_time) "
     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     "iitittttnn"},
    {"checkouts",
     "SELECT item, user, date, local_path, machine, project, version, comment, exclusive, unresolved_merge "
     "FROM checkouts ORDER BY item, user",
     "INSERT INTO checkouts(item, user, date, local_path, machine, project, version, comment, exclusive, "
     "unresolved_merge) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     "ititttitii"},
    {"working_folders", "SELECT user, project, path FROM working_folders ORDER BY user, project",
     "INSERT INTO working_folders(user, project, path) VALUES (?, ?, ?)", "tit"},
    {"got_files",
     "SELECT user, local_path, size, mtime_ns, ctime_ns, hash, inode, settled_ns FROM got_files "
     "ORDER BY user, local_path",
     "INSERT INTO got_files(user, local_path, size, mtime_ns, ctime_ns, hash, inode, settled_ns) "
     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
     "ttiiibii"},
};

void copyValue(Statement &from, Statement &to, int column, char kind)
{
    if (kind == IntOrNull && from.isNull(column))
        to.bindNull(column + 1);
    else if (kind == Int || kind == IntOrNull)
        to.bind(column + 1, from.int64(column));
    else if (kind == Text)
        to.bind(column + 1, from.text(column));
    else
        to.bind(column + 1, from.blob(column));
}

std::int64_t copyRows(Connection &from, Connection &to, const Table &t)
{
    auto select = from.query(t.select);
    auto insert = to.query(t.insert);
    const int columns = int(std::char_traits<char>::length(t.kinds));
    std::int64_t rows = 0;
    while (select->step()) {
        for (int c = 0; c < columns; ++c)
            copyValue(*select, *insert, c, t.kinds[c]);
        insert->run();
        insert->reset();
        ++rows;
    }
    return rows;
}

// Chunks hold the stored bytes (up to 1 MiB each): read a few at a time, so
// a server does not send the whole database in one answer.
std::int64_t copyChunks(Connection &from, Connection &to)
{
    auto select = from.query("SELECT id, hash, size, data FROM chunks WHERE id > ? ORDER BY id LIMIT 32");
    auto insert = to.query("INSERT INTO chunks(id, hash, size, data) VALUES (?, ?, ?, ?)");
    auto links = from.query("SELECT content, seq, chunk FROM content_chunks ORDER BY content, seq");
    std::int64_t rows = 0, last = -1;
    for (bool more = true; more;) {
        more = false;
        select->bind(1, last);
        while (select->step()) {
            more = true;
            last = select->int64(0);
            insert->bind(1, last).bind(2, select->blob(1)).bind(3, select->int64(2));
            std::int64_t size = 0;
            const char *data = select->blobData(3, size);
            insert->bind(4, QByteArray(data, qsizetype(size)));
            insert->run();
            insert->reset();
            ++rows;
        }
        select->reset();
    }
    auto link = to.query("INSERT INTO content_chunks(content, seq, chunk) VALUES (?, ?, ?)");
    while (links->step()) {
        link->bind(1, links->int64(0)).bind(2, links->int64(1)).bind(3, links->int64(2)).run();
        link->reset();
    }
    return rows;
}

std::int64_t count(Connection &c, const char *sql)
{
    auto q = c.query(sql);
    return q->step() ? q->int64(0) : -1;
}

void requireNew(Connection &to)
{
    if (count(to, "SELECT COUNT(*) FROM items") != 1 || count(to, "SELECT COUNT(*) FROM entries") != 0
        || count(to, "SELECT COUNT(*) FROM users") != 1 || count(to, "SELECT COUNT(*) FROM versions") != 1)
        fail(ESS_EXISTS, QStringLiteral("The target database is not new: a database is copied only into one "
                                        "just made with mkss"));
}

} // namespace

void copyDatabase(Connection &from, Connection &to, const std::function<void(const QString &)> &progress)
{
    Transaction reading(from, Transaction::Read);
    Transaction writing(to, Transaction::Write);
    requireNew(to);
    to.exec("DELETE FROM versions; DELETE FROM users; DELETE FROM items;");
    {
        auto option = from.query("SELECT value FROM meta WHERE key = 'multiple_checkouts'");
        auto set = to.query("UPDATE meta SET value = ? WHERE key = 'multiple_checkouts'");
        if (option->step())
            set->bind(1, option->text(0)).run();
    }
    for (const Table &t : Tables) {
        if (QLatin1String(t.name) == u"versions") {
            // Versions refer to contents, contents to chunks.
            const std::int64_t chunks = copyChunks(from, to);
            progress(QStringLiteral("chunks: %1").arg(chunks));
        }
        const std::int64_t rows = copyRows(from, to, t);
        progress(QStringLiteral("%1: %2").arg(QLatin1String(t.name)).arg(rows));
    }
    if (to.dialect() == Connection::Dialect::Postgres) {
        // The next new row of each table follows the copied numbers.
        to.exec(
            "SELECT setval(pg_get_serial_sequence('users', 'id'), (SELECT MAX(id) FROM users));"
            "SELECT setval(pg_get_serial_sequence('items', 'id'), (SELECT MAX(id) FROM items));"
            "SELECT setval(pg_get_serial_sequence('chunks', 'id'), GREATEST((SELECT MAX(id) FROM chunks), 1));"
            "SELECT setval(pg_get_serial_sequence('contents', 'id'), GREATEST((SELECT MAX(id) FROM contents), 1));");
    }
    writing.commit();
}

} // namespace qgt::ss
