// What the update checker's tests share: a loopback web server, a
// publisher's key pair made with minisign, update folders made by the
// publisher's script, and an installation of the add-in to update.
#pragma once

#include "uUpdateChecker.h"

#include "TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace qgt::updtest {

// UpdateTestServer.py serving `folder` on 127.0.0.1; it stops when this
// object goes (or after two minutes on its own).
class UpdateServer {
public:
    explicit UpdateServer(const QString &folder);
    ~UpdateServer();
    int port() const { return m_port; }
    QString url(const QString &path) const; // "http://127.0.0.1:<port>/" + path
    QStringList requests();                 // paths asked for so far

private:
    QProcess m_process;
    int m_port = 0;
    QStringList m_requests;
};

// A minisign key pair without a password, made once per test program.
struct PublisherKey {
    QString secretKeyFile;
    QString publicKeyText;
    static const PublisherKey &main();
    static const PublisherKey &other(); // a stranger's key
private:
    static PublisherKey make(const QString &folder);
};

// Records the windows shown while it lives (object names) and calls a
// handler for each, so a test can reach into a window the checker made.
class WindowWatcher : public QObject {
public:
    WindowWatcher();
    ~WindowWatcher() override;
    QStringList shown;
    std::function<void(QWidget *)> onShow;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

// A run of the program QGTUpd.
struct ProgramRun {
    int exitCode = -1; // -1 when it did not end normally (killed)
    QString out;
};

class UpdateFixture : public ::testing::Test {
public:
    static void writeFile(const QString &path, const QByteArray &content);

protected:
    UpdateFixture();
    ~UpdateFixture() override;

    // The add-in installed for Delphi 3: "VssD3.so" of `version` and the
    // given other files, with "DllName" and "Path" in the registry.
    void installAddin(const QString &version, const QStringList &otherFiles = {});
    // A build folder: "VssD3.so" restamped with `version` plus other files
    // (name = content).
    QString makeBuild(const QString &version, const QList<std::pair<QString, QByteArray>> &otherFiles = {});
    // Runs tools/publish-update into site/<folder> for the files given;
    // QGTUpd.dat points at site/<folder>/Update.ini. `urlPrefix` goes in
    // front of the folder in Url (e.g. "slow/").
    void publish(const QString &folder, const QStringList &files, const QStringList &extraArguments = {},
                 const QString &urlPrefix = {});
    // Signs a file of the site again (after a test changed it), for the
    // channel of `ideKey`.
    void resign(const QString &file, const QString &serverName, const QString &build,
                const PublisherKey &key = PublisherKey::main(), const QString &ideKey = QStringLiteral("Delphi\\3.0"));
    // Points QGTUpd.dat at an address.
    void writeDat(const QString &address);
    // Three files of build 1.4.0.8 (VssD3.so, Syntax.Ini, Quill.html)
    // published to site/d3 with 1.4.0.7 installed.
    void publishThreeFiles(const QString &urlPrefix = {});
    // The installation publishThreeFiles made is as it was.
    void expectNothingInstalledChanged();
    QStringList fetched() { return server->requests(); } // paths the server was asked for

    // TUpdateChecker::Run with this fixture's setup.
    int runChecker(const QStringList &arguments);
    // The built QGTUpd copied into the program folder (beside its
    // QGTUpd.dat), with the publisher's key stamped into it as a publisher
    // would (objcopy) unless `withKey` is false.
    QString prepareProgram(bool withKey = true);
    // Runs `program` with the answers file `answers` (none when null) and
    // the extra environment; its libraries are the build's.
    ProgramRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &answers,
                          const QProcessEnvironment &extra = {});
    TUpdaterSetup setup() const;

    QString installed(const QString &name) const;
    QString site(const QString &path) const;
    QString fileText(const QString &path) const;
    bool privateTempIsEmpty() const; // nothing of any run left behind

    qgt::test::TempRegistry registry;
    QTemporaryDir tmp;  // TMPDIR of the checker
    QTemporaryDir root; // install/, program/, site/, builds
    QByteArray previousTmp;
    std::unique_ptr<qgt::test::RecordingResponder> ui;
    std::unique_ptr<UpdateServer> server;
    WindowWatcher windows;
    QString installFolder, programFolder, siteFolder;
    QString publicKey;
};

// Replaces the `key=...` lines of an ini file with `key=value` (removes
// them for a null value).
void editIni(const QString &path, const QString &key, const QString &value);

QString fixtureLibrary(); // the version fixture from the build
QString restamped(const QString &library, const QString &version, const QString &folder); // a copy

} // namespace qgt::updtest
