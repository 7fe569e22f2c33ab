/*
 * Keeps per-session lookups valid only while the connection's write-ahead-log mark stays the same:
 * check-out states by item, stored hashes by project, item and pinned version, working-file
 * records by absolute path, and project paths. Callers call usable first and read or fill only
 * when it returns true. Each getter returns null or nullopt on a miss, so a miss stays distinct
 * from a cached record that is known to be missing.
 */
#include "StatusCache.h"

namespace qgt::ss {

bool StatusCache::usable(const Connection &c)
{
    // Inside the caller's transaction the cache is neither read nor emptied, because rows seen
    // there may still be rolled back.
    if (c.inTransaction())
        return false;
    const auto mark = c.walMark();
    // Without a mark, commits cannot be detected, so everything is dropped and the old mark is
    // forgotten.
    if (!mark) {
        clear();
        m_mark.reset();
        return false;
    }
    // A new mark means something was committed since the fill: entries are dropped and the new
    // mark is adopted, so later puts belong to it.
    if (mark != m_mark) {
        clear();
        m_mark = mark;
    }
    return true;
}

void StatusCache::clear()
{
    m_checkouts.clear();
    m_stored.clear();
    m_got.clear();
    m_projectPaths.clear();
}

const QString *StatusCache::projectPath(std::int64_t project) const
{
    const auto it = m_projectPaths.find(project);
    return it == m_projectPaths.end() ? nullptr : &it->second;
}

void StatusCache::putProjectPath(std::int64_t project, const QString &path) { m_projectPaths[project] = path; }

std::optional<int> StatusCache::checkoutStatus(std::int64_t item) const
{
    const auto it = m_checkouts.find(item);
    return it == m_checkouts.end() ? std::nullopt : std::optional<int>(it->second);
}

void StatusCache::putCheckoutStatus(std::int64_t item, int status) { m_checkouts[item] = status; }

const QByteArray *StatusCache::storedHash(std::int64_t project, std::int64_t item, int pinned) const
{
    const auto it = m_stored.find(ItemKey{project, item, pinned});
    return it == m_stored.end() ? nullptr : &it->second;
}

void StatusCache::putStoredHash(std::int64_t project, std::int64_t item, int pinned, const QByteArray &hash)
{
    m_stored[ItemKey{project, item, pinned}] = hash;
}

const std::optional<GotRecord> *StatusCache::gotRecord(const QString &absolutePath) const
{
    const auto it = m_got.constFind(absolutePath);
    return it == m_got.constEnd() ? nullptr : &it.value();
}

void StatusCache::putGotRecord(const QString &absolutePath, const std::optional<GotRecord> &record)
{
    m_got.insert(absolutePath, record);
}

} // namespace qgt::ss
