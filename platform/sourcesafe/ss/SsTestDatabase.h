// Test fixture for SS: a fresh database made through the engine in a
// temporary folder, a private registry, and a way to run the real SS program
// against them as a child process.
#pragma once

#include "TestSupport.h"

#include "SSAuto.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

struct SsRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class SsTestDatabase : public ::testing::Test {
protected:
    SsTestDatabase();

    // Runs SS with `args` in the work folder (or `workDir`), logged in as
    // Admin through SSUSER/SSPWD unless `env` says otherwise. Standard input
    // is closed, as it is when the add-in starts SS.
    SsRun ss(const QStringList &args, const QProcessEnvironment &env = {}, const QString &workDir = {});
    QProcessEnvironment environment() const; // SSDIR, SSUSER=Admin, SSPWD
    QProcess *startSs(const QStringList &args, const QProcessEnvironment &env, const QString &workDir = {});

    // Makes the test database anew on the tests' PostgreSQL server (the
    // folder's srcsafe.ini then names it); skips the test where PostgreSQL
    // is not installed (the caller returns when IsSkipped()).
    void moveDatabaseToServer();
    std::shared_ptr<IVSSDatabase> openAs(const QString &user, const QString &password);
    QString work(const QString &name = {}) const; // path in the work folder
    void writeFile(const QString &path, const QByteArray &bytes);
    QByteArray readFile(const QString &path);

    qgt::test::TempRegistry m_registry;
    QTemporaryDir m_dir;
    QString m_databaseFolder;
    const QString m_adminPassword = QStringLiteral("admin-pw");
};
