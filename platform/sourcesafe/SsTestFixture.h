// Shared set-up of the SourceSafe tests: a private registry, a fresh database
// in a temporary folder, a working folder, and helpers to open sessions and
// write files.
#pragma once

#include "AutoDatabase.h"
#include "TestSupport.h"
#include "SSAuto.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qgt::ss::test {

// Where the test database lives: the SQLite file in its folder, or a
// database on the tests' own PostgreSQL server (PgTestServer.h).
enum class Store { Sqlite, Postgres };

class SsTest : public ::testing::Test {
protected:
    void SetUp() override;
    virtual Store store() const { return Store::Sqlite; }

    // Opens the test database as `user` (Admin by default, empty password).
    std::shared_ptr<IVSSDatabase> open(const QString &user = QStringLiteral("Admin"), const QString &password = {});
    // Adds a user (as Admin).
    void addUser(const QString &name, const QString &password = {});
    QString iniPath() const;
    QString work(const QString &relative) const; // path in the working folder
    void writeFile(const QString &path, const QByteArray &content);
    QByteArray readFile(const QString &path);
    bool isWritable(const QString &path);
    // Adds a file with `content` to project `project` of `db`.
    std::shared_ptr<IVSSItem> addFile(const std::shared_ptr<IVSSDatabase> &db, const QString &project,
                                      const QString &name, const QByteArray &content, int flags = 0);
    // Expects `f` to throw an automation error; returns it.
    template <typename F>
    EVSSAutomationError expectError(F &&f)
    {
        try {
            f();
        } catch (const EVSSAutomationError &e) {
            return e;
        }
        ADD_FAILURE() << "no automation error was raised";
        return EVSSAutomationError(0, -1, QString());
    }

    qgt::test::TempRegistry registry;
    QTemporaryDir dir;
    QString dbFolder;
    QString workFolder;
};

// A project $/P whose working folder is <work>/p, holding one file a.txt
// ("version 1\n"), opened as Admin.
class OneFileTest : public SsTest {
protected:
    void SetUp() override
    {
        SsTest::SetUp();
        if (IsSkipped())
            return;
        db = open();
        db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("P"), QString());
        db->LookUpItem(QStringLiteral("$/P"))->SetWorkingFilePath(work(QStringLiteral("p")));
        file = addFile(db, QStringLiteral("$/P"), QStringLiteral("a.txt"), "version 1\n");
    }
    // The file's working copy.
    QString local() const { return work(QStringLiteral("p/a.txt")); }

    std::shared_ptr<IVSSDatabase> db;
    std::shared_ptr<IVSSItem> file;
};

// A fixture run once against each store: TEST_P tests, instantiated with
// QGT_ACROSS_STORES(Fixture).
template <typename Fixture>
class AcrossStores : public Fixture, public ::testing::WithParamInterface<Store> {
protected:
    Store store() const override { return this->GetParam(); }
};

std::string storeName(const ::testing::TestParamInfo<Store> &param);

#define QGT_ACROSS_STORES(Fixture)                                                                                \
    INSTANTIATE_TEST_SUITE_P(Stores, Fixture,                                                                     \
                             ::testing::Values(::qgt::ss::test::Store::Sqlite, ::qgt::ss::test::Store::Postgres), \
                             ::qgt::ss::test::storeName)

// Files in `folder` (recursively) whose names start with ".~ss": temporary
// files of working-file writes.
QStringList temporaryFiles(const QString &folder);

// Writes `megabytes` MiB of random, incompressible bytes to `path` (its
// folder made if needed); false when it cannot.
bool writeRandomFile(const QString &path, int megabytes);

} // namespace qgt::ss::test
