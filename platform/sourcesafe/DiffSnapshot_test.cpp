// The kept snapshot of SS Diff: it must read back exactly what was written,
// and never pass off anything else (another key or mark, a cut or damaged
// file, a name leading outside its folder) as a snapshot.
#include "DiffSnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qgt::ss::test {

namespace {

// A remembered record of `size` bytes whose 32-byte hash is `fill` repeated; the times and inode
// are fixed sample values.
GotRecord record(std::int64_t size, char fill)
{
    GotRecord g;
    g.seen.exists = true;
    g.seen.size = size;
    g.seen.mtimeNs = 1'700'000'000'123'456'789;
    g.seen.ctimeNs = 1'700'000'001'000'000'000;
    g.seen.inode = 4242;
    g.settledNs = 1'700'000'002'000'000'000;
    g.hash = QByteArray(32, fill);
    return g;
}

// Recursive, so the three projects of sampleTree are allowed.
const SnapshotKey Key{QStringLiteral("/db/data/vss.db"), QStringLiteral("Admin"), 7, QStringLiteral("/work/src"), true};
// All its letters are lowercase, so Mark.toUpper() is a different mark.
const QString Mark = QStringLiteral("0123456789abcdef0123456789abcdef");

// $/src with a.txt (remembered) and a version without content, $/src/sub
// with c.txt, $/src/sub/deeper empty; one other record.
TreeSnapshot sampleTree()
{
    TreeSnapshot t;
    t.projects.push_back({QStringLiteral("$/src"), Key.folder, -1, {}});
    t.projects[0].files.push_back({QStringLiteral("a.txt"), QByteArray(32, 'a'), 6, record(6, 'a')});
    t.projects[0].files.push_back({QStringLiteral("empty"), QByteArray(), -1, std::nullopt});
    t.projects.push_back({QStringLiteral("$/src/sub"), Key.folder + QStringLiteral("/sub"), 0, {}});
    t.projects[1].files.push_back({QStringLiteral("c.txt"), QByteArray(32, 'c'), 8, std::nullopt});
    t.projects.push_back({QStringLiteral("$/src/sub/deeper"), Key.folder + QStringLiteral("/sub/deeper"), 1, {}});
    // Spelt otherwise than c.txt in the project, which is why it sits among the other records.
    t.otherRecords.insert(Key.folder + QStringLiteral("/sub/C.TXT"), record(8, 'x'));
    return t;
}

void expectSameRecord(const GotRecord &a, const GotRecord &b)
{
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.seen.size, b.seen.size);
    EXPECT_EQ(a.seen.mtimeNs, b.seen.mtimeNs);
    EXPECT_EQ(a.seen.ctimeNs, b.seen.ctimeNs);
    EXPECT_EQ(a.seen.inode, b.seen.inode);
    EXPECT_EQ(a.settledNs, b.settledNs);
    // exists is not stored, so this checks that the decoder sets it.
    EXPECT_TRUE(b.seen.exists);
}

void expectSame(const TreeSnapshot &a, const TreeSnapshot &b)
{
    ASSERT_EQ(a.projects.size(), b.projects.size());
    for (size_t i = 0; i < a.projects.size(); ++i) {
        const StoredProject &p = a.projects[i], &q = b.projects[i];
        EXPECT_EQ(p.path, q.path);
        EXPECT_EQ(p.folder, q.folder);
        EXPECT_EQ(p.parent, q.parent);
        ASSERT_EQ(p.files.size(), q.files.size()) << p.path.toStdString();
        for (size_t j = 0; j < p.files.size(); ++j) {
            const StoredFile &f = p.files[j], &g = q.files[j];
            EXPECT_EQ(f.name, g.name);
            EXPECT_EQ(f.hash, g.hash);
            EXPECT_EQ(f.size, g.size);
            ASSERT_EQ(f.record.has_value(), g.record.has_value()) << f.name.toStdString();
            if (f.record)
                expectSameRecord(*f.record, *g.record);
        }
    }
    // Other records are compared by their keys and hashes only.
    ASSERT_EQ(a.otherRecords.keys(), b.otherRecords.keys());
    for (auto it = a.otherRecords.cbegin(); it != a.otherRecords.cend(); ++it)
        EXPECT_EQ(it.value().hash, b.otherRecords.value(it.key()).hash);
}

} // namespace

TEST(DiffSnapshot, ReadsBackWhatWasWrittenForTheSameKeyAndMarkOnly)
{
    const TreeSnapshot tree = sampleTree();
    const QByteArray bytes = encodeSnapshot(Key, Mark, tree);
    const auto back = decodeSnapshot(bytes, Key, Mark, QStringLiteral("$/src"));
    ASSERT_TRUE(back.has_value());
    expectSame(tree, *back);

    // The user logs in in any letter case; everything else must be equal.
    SnapshotKey otherCase = Key;
    otherCase.user = QStringLiteral("ADMIN");
    // Differs from Key only in the letter case of the user.
    EXPECT_TRUE(decodeSnapshot(bytes, otherCase, Mark, QStringLiteral("$/src")).has_value());
    struct Case {
        const char *name;
        SnapshotKey key;
        QString mark;
    };
    SnapshotKey database = Key, user = Key, project = Key, folder = Key, flat = Key;
    database.database = QStringLiteral("/db2/data/vss.db");
    user.user = QStringLiteral("joe");
    project.project = 8;
    folder.folder = QStringLiteral("/work/src2");
    flat.recursive = false;
    // Each case changes one key field from Key, or changes or drops the mark, and each must be
    // refused.
    for (const Case &c : {Case{"another database", database, Mark}, Case{"another user", user, Mark},
                          Case{"another project", project, Mark}, Case{"another folder", folder, Mark},
                          Case{"not recursive", flat, Mark}, Case{"a commit since", Key, Mark.toUpper()},
                          Case{"no mark", Key, QString()}})
        EXPECT_FALSE(decodeSnapshot(bytes, c.key, c.mark, QStringLiteral("$/src")).has_value()) << c.name;

    // The compared project takes the path it has now; the others follow it.
    const auto moved = decodeSnapshot(bytes, Key, Mark, QStringLiteral("$/renamed"));
    ASSERT_TRUE(moved.has_value());
    // $/renamed, followed by sub and deeper taken from the stored names.
    EXPECT_EQ(moved->projects[2].path, QStringLiteral("$/renamed/sub/deeper"));
    // Under the root project the paths keep one slash.
    const auto atRoot = decodeSnapshot(bytes, Key, Mark, QStringLiteral("$/"));
    ASSERT_TRUE(atRoot.has_value());
    // childPath is expected not to double the slash after "$/".
    EXPECT_EQ(atRoot->projects[1].path, QStringLiteral("$/sub"));
}

TEST(DiffSnapshot, ACutOrDamagedFileIsNeverTakenForASnapshot)
{
    const QByteArray bytes = encodeSnapshot(Key, Mark, sampleTree());
    // Every proper prefix, from zero bytes up, must fail, because count() and take() refuse to
    // read past the end.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        ASSERT_FALSE(decodeSnapshot(bytes.left(cut), Key, Mark, QStringLiteral("$/src")).has_value())
            << "cut at " << cut;
    // One extra byte makes atEnd() false.
    EXPECT_FALSE(decodeSnapshot(bytes + '\0', Key, Mark, QStringLiteral("$/src")).has_value()) << "a byte more";

    // Random damage: whatever decodes (a changed hash or time) is still a
    // tree of valid names in the right folders.
    QRandomGenerator random(20261217);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = bytes;
        // One to three bytes per round, each at a random index and set to a random value.
        for (int flips = 1 + int(random.bounded(3)); flips > 0; --flips)
            damaged[qsizetype(random.bounded(quint32(damaged.size())))] = char(random.bounded(256));
        const auto tree = decodeSnapshot(damaged, Key, Mark, QStringLiteral("$/src"));
        if (!tree)
            continue;
        for (const StoredProject &p : tree->projects) {
            // Folders are built only from Key.folder and validated names, so damage may change
            // data but not where it points.
            EXPECT_TRUE(p.folder.startsWith(Key.folder)) << p.folder.toStdString();
            EXPECT_FALSE(p.folder.contains(QStringLiteral(".."))) << p.folder.toStdString();
            for (const StoredFile &f : p.files)
                EXPECT_FALSE(f.name.contains(u'/') || f.name == QStringLiteral("..")) << f.name.toStdString();
        }
    }
}

TEST(DiffSnapshot, NamesThatLeadOutsideTheirFolderAreRefused)
{
    // Each bad name goes once on a file and, if it has no slash, once on the deepest project.
    for (const char *bad : {"..", ".", "a/b", "", "/etc"}) {
        TreeSnapshot withFile = sampleTree();
        withFile.projects[1].files[0].name = QString::fromLatin1(bad);
        EXPECT_FALSE(decodeSnapshot(encodeSnapshot(Key, Mark, withFile), Key, Mark, QStringLiteral("$/src")))
            << "file " << bad;
        if (QByteArray(bad).contains('/'))
            continue; // a project's name is the last of its path
        TreeSnapshot withProject = sampleTree();
        // The encoder writes lastName of this path, so the bad name reaches the decoder as the
        // project's name.
        withProject.projects[2].path = QStringLiteral("$/src/sub/") + QString::fromLatin1(bad);
        EXPECT_FALSE(decodeSnapshot(encodeSnapshot(Key, Mark, withProject), Key, Mark, QStringLiteral("$/src")))
            << "project " << bad;
    }
}

TEST(DiffSnapshot, IsKeptPrivatelyAndOnlyTheMostRecentAreKept)
{
    // A cache of this test's own.
    const QTemporaryDir cache;
    // snapshotFolder follows XDG_CACHE_HOME, so the test writes only under its temporary folder.
    // The guard restores the old value on every way out.
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", previous); });
    const QString folder = snapshotFolder();
    ASSERT_TRUE(folder.startsWith(cache.path())) << folder.toStdString();
    EXPECT_FALSE(loadSnapshot(Key, Mark, QStringLiteral("$/src")).has_value()) << "nothing saved yet";
    saveSnapshot(Key, Mark, sampleTree());
    const auto loaded = loadSnapshot(Key, Mark, QStringLiteral("$/src"));
    ASSERT_TRUE(loaded.has_value());
    expectSame(sampleTree(), *loaded);
    EXPECT_FALSE(loadSnapshot(Key, Mark.toUpper(), QStringLiteral("$/src")).has_value());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // 0700 comes from the mkdir in saveSnapshot.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << "no temporary file is left";
    ASSERT_EQ(::stat(QFile::encodeName(folder + u'/' + files[0]).constData(), &st), 0);
    // 0600 comes from mkstemp and is kept through the rename.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Saving another snapshot for the same key replaces it; other keys add
    // files up to the limit, the oldest going first.
    saveSnapshot(Key, Mark.toUpper(), sampleTree());
    EXPECT_TRUE(loadSnapshot(Key, Mark.toUpper(), QStringLiteral("$/src")).has_value());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // Written times are set apart, so that "oldest" means one file: the
    // first in the past, each later one a second after the one before.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1000);
    const auto age = [&](const QString &name, int seconds) {
        QFile(folder + u'/' + name).setFileTime(start.addSecs(seconds), QFileDevice::FileModificationTime);
    };
    age(QDir(folder).entryList(QDir::Files).first(), 0);
    SnapshotKey other = Key;
    // 19 further keys make 20 files in all, and prune keeps 16. The Key file (aged 0) and the
    // first three others are the ones expected to go.
    for (int i = 1; i <= MaxSnapshots + 3; ++i) {
        // Listing names before the save lets the new file be found and aged.
        const QStringList before = QDir(folder).entryList(QDir::Files);
        other.project = 100 + i;
        saveSnapshot(other, Mark, sampleTree());
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            if (!before.contains(name))
                age(name, i);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), MaxSnapshots);
    EXPECT_FALSE(loadSnapshot(Key, Mark.toUpper(), QStringLiteral("$/src")).has_value()) << "the oldest went";
    // other holds the last key saved, the one with i = 19.
    EXPECT_TRUE(loadSnapshot(other, Mark, QStringLiteral("$/src")).has_value()) << "the newest stays";
}

} // namespace qgt::ss::test
