#include "TreeGet.h"

#include "BlobStore.h"
#include "Errors.h"
#include "Flags.h"
#include "Guard.h"
#include "LocalFiles.h"
#include "SqliteDb.h"
#include "Tree.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace qgt::ss {

namespace {

QString native(const QString &p) { return QDir::toNativeSeparators(p); }

// One file for a writing thread, and what became of it.
struct FileJob {
    QString path;  // absolute local path, clean
    QString shown; // the local path as the command's lines name it
    QString label; // "$/P/a.txt version 3", for a damaged content
    PackedContent content;
    bool readOnly = true;
    // Filled by the writing thread:
    bool finished = false;
    WrittenFile written;
    QString error; // empty when written
};

// The writing threads: each takes the oldest job not started; the jobs come
// back in the order they were submitted. Two threads beside the command's
// own: unpacking, checking and writing cost far more than reading the
// stored chunks, so one writer would leave the reader waiting.
class FileWriters {
public:
    static constexpr int Threads = 2;
    // At most this many files are read ahead of the writing (each at most
    // one chunk, so the memory held stays small).
    static constexpr size_t MaxAhead = 32;

    FileWriters()
    {
        for (int i = 0; i < Threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~FileWriters()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    FileWriters(const FileWriters &) = delete;
    FileWriters &operator=(const FileWriters &) = delete;

    size_t pending() const
    {
        std::lock_guard lock(m_mutex);
        return m_order.size();
    }

    void submit(FileJob job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_order.push_back(std::make_unique<FileJob>(std::move(job)));
            m_todo.push_back(m_order.back().get());
        }
        m_wake.notify_one();
    }

    // The oldest job once it is finished; waits for it when `wait`, else
    // returns false when it is not finished yet (or there is none).
    bool take(FileJob &out, bool wait)
    {
        std::unique_lock lock(m_mutex);
        auto ready = [this] { return !m_order.empty() && m_order.front()->finished; };
        if (wait && !m_order.empty())
            m_finished.wait(lock, ready);
        if (!ready())
            return false;
        out = std::move(*m_order.front());
        m_order.pop_front();
        return true;
    }

private:
    void work()
    {
        for (;;) {
            FileJob *job = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
                if (m_stop)
                    return; // files not written yet stay as they are
                job = m_todo.front();
                m_todo.pop_front();
            }
            // The job is this thread's alone until it is marked finished.
            try {
                job->written = writeCheckedFile(job->content, job->path, job->readOnly, 0, job->label);
            } catch (const EVSSAutomationError &e) {
                job->error = e.message();
            } catch (const std::exception &e) {
                job->error = QString::fromLocal8Bit(e.what());
            }
            job->content.packed = QByteArray(); // the memory goes back at once
            {
                std::lock_guard lock(m_mutex);
                job->finished = true;
            }
            m_finished.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::deque<std::unique_ptr<FileJob>> m_order; // submitted, not taken back
    std::deque<FileJob *> m_todo;                 // not started
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// What a project's file entries need for a get, in one statement: the
// latest version's content, and whether the user has the file checked out
// (then the copy stays writable).
struct FileVersion {
    std::int64_t content = 0; // 0: no version row or no content
    int version = 0;
    bool mine = false;
};

std::unordered_map<std::int64_t, FileVersion> fileVersions(Session &s, std::int64_t project)
{
    auto q = s.db->query("SELECT e.item, v.content, i.latest, "
                         "EXISTS (SELECT 1 FROM checkouts k WHERE k.item = e.item AND k.user = ?2) "
                         "FROM entries e JOIN items i ON i.id = e.item "
                         "LEFT JOIN versions v ON v.item = i.id AND v.version = i.latest "
                         "WHERE e.project = ?1 AND e.deleted = 0 AND i.kind = 1");
    q->bind(1, project).bind(2, s.user);
    std::unordered_map<std::int64_t, FileVersion> out;
    while (q->step())
        out[q->int64(0)] = FileVersion{q->isNull(1) ? 0 : q->int64(1), q->integer(2), q->integer(3) != 0};
    return out;
}

// The contents of a project's files read ahead, many per statement, in the
// order the walk gets them: at most one batch is held at a time. Contents
// never change once stored, so one read ahead is as good as one read when
// its file comes. A content not read ahead (larger than one chunk, or
// damaged) is read alone as before, which reports what is wrong with it.
class ContentPrefetch {
public:
    // The contents of one project's files, in the order they will be asked for.
    void plan(std::vector<std::int64_t> contents)
    {
        m_planned = std::move(contents);
        m_next = 0;
        m_ready.clear();
    }

    // Moves content `id` into `out`; false when it was not read ahead.
    bool take(Connection &c, std::int64_t id, PackedContent &out)
    {
        if (id == 0)
            return false;
        auto found = m_ready.find(id);
        if (found == m_ready.end()) {
            // The next batch starts at this content (files got another way
            // are passed over).
            const auto at = std::find(m_planned.begin() + std::ptrdiff_t(m_next), m_planned.end(), id);
            if (at == m_planned.end())
                return false;
            m_next = size_t(at - m_planned.begin());
            readBatch(c);
            found = m_ready.find(id);
        }
        if (found == m_ready.end())
            return false;
        out = std::move(found->second);
        m_ready.erase(found);
        return true;
    }

private:
    void readBatch(Connection &c)
    {
        m_ready.clear();
        const size_t end = std::min(m_planned.size(), m_next + SmallContentBatch);
        const std::vector<std::int64_t> ids(m_planned.begin() + std::ptrdiff_t(m_next),
                                            m_planned.begin() + std::ptrdiff_t(end));
        m_next = end;
        readSmallContents(c, ids, m_ready);
    }

    std::vector<std::int64_t> m_planned;
    size_t m_next = 0;
    std::unordered_map<std::int64_t, PackedContent> m_ready;
};

class TreeGet {
public:
    TreeGet(SsContext &c, WriteBatch &batch, int flags) : m_c(c), m_s(c.session()), m_batch(batch), m_flags(flags) {}

    bool run(IVSSItem &project, const QString &folder)
    {
        const QString path = project.ItemPath();
        const ItemRef ref = guard([&] { return resolve(*m_s.db, path, false); });
        walk(ref.item, path, folder);
        drain();
        rememberQueued();
        return m_allDone;
    }

private:
    void walk(std::int64_t project, const QString &path, const QString &folder)
    {
        std::vector<Entry> entries;
        std::unordered_map<std::int64_t, FileVersion> versions;
        guard([&] {
            // Refuses a project in a damaged tree (inside itself, or in two
            // projects), so the walk never goes round forever.
            projectChain(*m_s.db, project);
            entries = childEntries(*m_s.db, project, false);
            versions = fileVersions(m_s, project);
        });
        const QString prefix = path.endsWith(u'/') ? path : path + u'/';
        // Where the files go, as the engine names them (clean, absolute). In
        // a folder that is not there yet no file is in the way, so none is
        // looked for (a get into an empty folder looks for none at all).
        const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        const bool targetThere = QFileInfo::exists(target);
        const QString targetPrefix = target.endsWith(u'/') ? target : target + u'/'; // "/" stays "/"
        bool planned = false;
        for (const Entry &e : entries) {
            const QString local = QDir(folder).filePath(e.name);
            if (e.kind == VSSITEM_FILE) {
                // The files come after the sub-projects, whose walks have
                // their own plans.
                if (!planned)
                    planContents(entries, versions);
                planned = true;
                const auto v = versions.find(e.item);
                file(prefix + e.name, local, targetPrefix + e.name, targetThere,
                     v == versions.end() ? FileVersion{} : v->second);
            } else if (m_c.options.isOn(QLatin1Char('R'))) {
                try {
                    walk(e.item, prefix + e.name, local);
                } catch (const EVSSAutomationError &err) {
                    // A damaged sub-tree is reported; its siblings go on.
                    drain();
                    failed(local, err.message());
                }
            }
        }
    }

    // `path` is `local` clean and absolute; `inExistingFolder` says whether
    // its folder was there when the walk came to it.
    void file(const QString &itemPath, const QString &local, const QString &path, bool inExistingFolder,
              const FileVersion &v)
    {
        try {
            if (v.content == 0 || timeOption(m_flags) != 0 || (inExistingFolder && statLocal(path).exists)) {
                fetchThroughItem(itemPath, local);
                return;
            }
            FileJob job;
            job.path = path;
            job.shown = local;
            job.label = QStringLiteral("%1 version %2").arg(itemPath).arg(v.version);
            job.readOnly = v.mine ? false : wantsReadOnly(m_flags);
            const VersionLabel label = [&job] { return job.label; };
            const bool small = guard([&] {
                return m_prefetch.take(*m_s.db, v.content, job.content)
                       || readSmallContent(*m_s.db, v.content, job.content, label);
            });
            if (!small) {
                fetchThroughItem(itemPath, local);
                return;
            }
            if (m_writer.pending() >= FileWriters::MaxAhead)
                finish(true);
            m_writer.submit(std::move(job));
            while (finish(false)) {
            }
        } catch (const EVSSAutomationError &e) {
            failed(local, e.message());
        }
    }

    // The way every file was got before: its item object's FetchFile, after
    // the files ahead of it are done (so lines keep their order).
    void fetchThroughItem(const QString &itemPath, const QString &local)
    {
        drain();
        rememberQueued();
        auto item = m_c.database().LookUpItem(itemPath);
        QString path = local;
        item->FetchFile(path, m_flags);
        printWhenCommitted(local);
    }

    // Takes back one written file (waiting for it when `wait`): remembered
    // and counted in the batch, or reported. False when none was ready.
    bool finish(bool wait)
    {
        FileJob job;
        if (!m_writer.take(job, wait))
            return false;
        if (!job.error.isEmpty()) {
            failed(job.shown, job.error);
            return true;
        }
        if (job.written.state.exists)
            m_records.emplace_back(job.path,
                                   GotRecord{job.written.state, job.written.settledNs, job.content.wholeHash});
        if (m_records.size() >= RecordsPerStatement)
            rememberQueued();
        printWhenCommitted(job.shown);
        return true;
    }

    // The records of the files written, a block at a time (on a server a
    // round trip per block, not per file). A failure to write them is
    // reported once; the files themselves are there.
    void rememberQueued()
    {
        if (m_records.empty())
            return;
        try {
            guard([&] { rememberAll(*m_s.db, m_s.user, m_records); });
        } catch (const EVSSAutomationError &e) {
            failed(m_records.front().first, e.message());
        }
        m_records.clear();
    }

    void drain()
    {
        while (m_writer.pending() > 0)
            finish(true);
    }

    void failed(const QString &local, const QString &message)
    {
        m_c.err << native(local) << ": " << message << '\n';
        m_allDone = false;
    }

    // The line printed once a file's batch committed (which may be after
    // this walk is gone).
    void printWhenCommitted(const QString &local)
    {
        m_batch.operationDone([&out = m_c.out, local] { out << "Getting " << native(local) << '\n'; });
    }

    // The contents the walk of a project will ask for, in its order.
    void planContents(const std::vector<Entry> &entries, const std::unordered_map<std::int64_t, FileVersion> &versions)
    {
        std::vector<std::int64_t> contents;
        for (const Entry &e : entries) {
            const auto v = e.kind == VSSITEM_FILE ? versions.find(e.item) : versions.end();
            if (v != versions.end() && v->second.content != 0)
                contents.push_back(v->second.content);
        }
        m_prefetch.plan(std::move(contents));
    }

    SsContext &m_c;
    Session &m_s;
    WriteBatch &m_batch;
    int m_flags;
    bool m_allDone = true;
    ContentPrefetch m_prefetch;
    FileWriters m_writer;
    std::vector<std::pair<QString, GotRecord>> m_records; // written, not yet remembered
};

} // namespace

bool getProjectTree(SsContext &c, WriteBatch &batch, IVSSItem &project, const QString &folder, int flags)
{
    return TreeGet(c, batch, flags).run(project, folder);
}

} // namespace qgt::ss
