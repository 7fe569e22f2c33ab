// What `ssadmin check` says about damaged content: enough for an
// administrator to act on (the file, the version, the chunk) without
// reading the tables, on both stores.
#include "SsTestFixture.h"

#include "ssengine/DatabaseFolder.h"
#include "SqliteDb.h"

#include <QProcess>
#include <functional>
#include <memory>

namespace qgt::ss::test {

namespace {

// Each test runs once per store the fixture offers, on one file $/P/a.txt that starts at version
// 1; the helpers damage the stored rows outside the engine and then run the real `ssadmin check`
// over them.
class CheckReport : public AcrossStores<OneFileTest> {
protected:
    // Changes the stored data directly, as a damaged disk or a careless
    // tool would.
    void changeDirectly(const std::function<void(Connection &)> &change)
    {
        // An empty server name means a local database, opened straight from its data file;
        // otherwise the server store is opened. Either way the change bypasses the engine and all
        // its checks.
        const DatabaseLocation loc = locateDatabase(dbFolder);
        std::unique_ptr<Connection> c = loc.server.isEmpty() ? std::make_unique<Connection>(loc.dataFile, false)
                                                             : Connection::openServer(loc.server);
        change(*c);
    }

    // Flips a byte of the first chunk of `version` of a.txt; its number.
    std::int64_t damageChunkOf(int version)
    {
        std::int64_t id = 0;
        changeDirectly([&](Connection &c) {
            // Joins the entry named a.txt to the content of the requested version and its chunks
            // in `seq` order, so the first row is the content's first chunk.
            auto q = c.query("SELECT k.id, k.data FROM entries e JOIN versions v ON v.item = e.item AND v.version = ? "
                             "JOIN content_chunks cc ON cc.content = v.content JOIN chunks k ON k.id = cc.chunk "
                             "WHERE e.name = 'a.txt' ORDER BY cc.seq");
            q->bind(1, std::int64_t(version));
            ASSERT_TRUE(q->step());
            id = q->int64(0);
            QByteArray packed = q->blob(1);
            // Ends the read statement before the UPDATE runs on the same connection.
            q->reset();
            // Flips bit 0x20 of the third byte from the end. A packed chunk is its tag followed by
            // its zstd frame, so this byte lies in the frame and leaves the chunk's length
            // unchanged.
            packed[packed.size() - 3] = char(packed[packed.size() - 3] ^ 0x20);
            auto u = c.query("UPDATE chunks SET data = ? WHERE id = ?");
            u->bind(1, packed).bind(2, id).run();
        });
        return id;
    }

    // Runs ssadmin as its own process, waiting up to 60 seconds, and joins stdout and stderr so a
    // test can search both for the report.
    std::pair<int, QString> check()
    {
        QProcess p;
        p.start(qgt::test::programPath(QStringLiteral("ssadmin")), {QStringLiteral("-s"), dbFolder, "check"});
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
    }
};

TEST_P(CheckReport, ADamagedChunkIsReportedWithTheFileTheVersionAndTheChunk)
{
    const QString local = work(QStringLiteral("p/a.txt"));
    file->CheckOutFile(QString(), local, 0);
    // A text different from version 1 gives version 2 chunks of its own, so damaging them leaves
    // version 1 sound, as the last expectation checks.
    writeFile(local, "version 2, long enough to be a content of its own\n");
    file->CheckInFile(QString(), local, 0);
    ASSERT_EQ(file->LatestVersion(), 2);

    const std::int64_t chunk = damageChunkOf(2);
    const auto [code, text] = check();
    EXPECT_EQ(code, 100) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The content of $/P/a.txt version 2 is damaged (chunk %1)").arg(chunk)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("version 1 is damaged"))) << "the sound version is not reported";
}

TEST_P(CheckReport, ADamagedChunkNoVersionUsesIsStillReportedByItsNumber)
{
    const std::int64_t chunk = damageChunkOf(1);
    // With no version pointing at any content, the damaged chunk stays in the table but has no
    // version to name, so the report can only give its number.
    changeDirectly([](Connection &c) { c.exec("UPDATE versions SET content = NULL"); });
    const auto [code, text] = check();
    EXPECT_EQ(code, 100) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Chunk %1, which no version uses, is damaged").arg(chunk)))
        << text.toStdString();
}

QGT_ACROSS_STORES(CheckReport);

} // namespace

} // namespace qgt::ss::test
