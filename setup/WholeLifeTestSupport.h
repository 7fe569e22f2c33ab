// What the whole-life test of an installation uses, all of it real and
// driven as users and a publisher drive it: the distributions' archives
// unpacked, Setup and its uninstaller, the IDE host with the installed
// add-in, a SourceSafe database made with mkss, the publisher's key made
// with minisign and updates made with tools/publish-update, served by a web
// server on 127.0.0.1. QGTUpd, started by the add-in, answers from the file
// QGT_UPDATE_ANSWERS names, as an administrator's script would.
#pragma once

#include "SetupTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

namespace qgt::setup::test {

struct ProgramRun {
    int exitCode = -1; // -1 when the program did not end normally
    QString out;       // standard output and error together
};

// One IDE's distribution as the test knows it.
struct Ide {
    const char *archive;     // in the build's dist folder, without ".tar.gz"
    const char *library;     // the add-in library
    const char *entry;       // the entry library
    const char *personality; // of the IDE host
    const char *key;         // the IDE key
    const char *channel;     // the update folder on the test server
    const char *kindCode;    // of the uninstall command
    const char *folderName;  // the default install folder's name
};

extern const Ide Delphi3;
extern const Ide CBuilder3;

class WholeLifeFixture : public ::testing::Test {
protected:
    WholeLifeFixture();
    ~WholeLifeFixture() override;

    // Runs a program and waits for it and for every program it started
    // that keeps its output open (QGTUpd, started by the add-in, does).
    ProgramRun run(const QString &program, const QStringList &arguments, const QString &workingFolder,
                   const QProcessEnvironment &extra = {});

    // Unpacks the IDE's archive into a folder of its own; returns the
    // distribution folder.
    QString unpack(const Ide &ide);
    // As the publisher, before shipping: the publisher's key stamped into
    // the distribution's QGTUpd (uPublisherKey.h).
    void stampPublisherKey(const QString &distribution);
    // tools/publish-update into the IDE's channel on the test server, with
    // QGTUpd.dat written to `dat` when given.
    void publish(const Ide &ide, const QStringList &files, const QStringList &extra = {},
                 const QString &dat = QString());
    // Signs a file of the server again with the publisher's key.
    void sign(const QString &file, const QString &trustedComment);
    QString channel(const Ide &ide) const; // the channel's folder on the server
    QString url(const QString &path) const;

    // The IDE host of `ide` on a script; QGTUpd's answers are `updateAnswers`.
    ProgramRun host(const Ide &ide, const QString &script, const QString &updateAnswers = QString(),
                    const QProcessEnvironment &extra = {});
    // Setup of the unpacked distribution with the answers file `answers`.
    ProgramRun setup(const QString &distribution, const QString &answers);

    QString installFolder(const Ide &ide) const;
    QString installed(const Ide &ide, const QString &name) const;
    QString database() const { return places.path(u"database"_qs); }

    SetupPlaces places;
    QString keyFile;

private:
    QProcess m_server;
    int m_port = 0;
    int m_runs = 0;
};

QString versionOf(const QString &library);
QByteArray hashOf(const QString &file);

} // namespace qgt::setup::test
