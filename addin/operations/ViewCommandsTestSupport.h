// Shared by the view commands' tests: a real database with the project $/App
// (working folder "my work/App"), the real SS program behind a wrapper that
// notes each run, stand-in viewer programs (shell scripts), and the captured
// difference viewer. The commands wait only until a program has started, so
// a test waits for what a stand-in writes (waitForFile) before reading it.
#pragma once

#include "TestSupport.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diffview/uFrmFileDiff.h"
#include "ide/uQGTCommandsFactory.h"
#include "operations/uQGTViewCommands.h"
#include "operations/uQGTViewCopies.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "sourcesafe/ModelTestSupport.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/PrivateTemp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace qgt::operations::viewtest {

class ViewCommandsTest : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        qputenv("SSUSER", "Admin");
        qputenv("SSDIR", QFile::encodeName(QFileInfo(iniPath).absolutePath()));
        QDir().mkpath(path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        db = openAsAdmin();
        db->LookUpItem("$/")->SetWorkingFilePath(path("my work"));
        makeProject(db, "$/App");
        // SS as the commands start it, noting each run first.
        ssRuns = path("ss-runs");
        ssWrapper = script("SS wrapper", "echo run >> '" + QFile::encodeName(ssRuns) + "'\nexec '"
                                             + QFile::encodeName(qgt::test::programPath("SS")) + "' \"$@\"\n");
    }

    // A file of $/App, checked in, with its working copy in "my work/App".
    std::shared_ptr<IVSSItem> add(const QString &name, const QByteArray &content, bool binary = false)
    {
        const QString local = writeFile("my work/App/" + name, content);
        return db->LookUpItem("$/App")->AddWorkingFile(local, QString(), binary ? VSSFLAG_BINBINARY : VSSFLAG_BINTEXT);
    }
    std::unique_ptr<TQGTItem> item(const QString &name)
    {
        return QGTFactory().CreateItemFromItems(db->LookUpItem("$/App/" + name), db);
    }
    void changeLocal(const QString &name, const QByteArray &content)
    {
        const QString file = path("my work/App/" + name);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        writeFile("my work/App/" + name, content);
    }
    // An executable shell script in the test folder ("bin" unless `name`
    // names a folder of its own).
    QString script(const QString &name, const QByteArray &body)
    {
        const QString file = path(name.contains('/') ? name : "bin/" + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }
    // A program that writes its arguments, each followed by "|", and then
    // the content of its last argument into a file, which appears whole
    // once it is written; the file's path.
    QString recorder(const QString &name, QString &program)
    {
        const QByteArray out = QFile::encodeName(path(name + ".out"));
        program = script(name, "{ printf '%s|' \"$@\"; for last; do :; done; cat \"$last\"; } > '" + out + ".tmp'\nmv '"
                                   + out + ".tmp' '" + out + "'\n");
        return path(name + ".out");
    }
    // Waits until a started program has made `file`; false when it has not
    // after a minute (it never will: the test fails on what is missing).
    static bool waitForFile(const QString &file)
    {
        const QDeadlineTimer deadline(60 * 1000);
        while (!QFileInfo::exists(file)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    static void touch(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }
    // The viewers of the options, as the user sets them.
    static void setTextViewer(const QString &program)
    {
        QGTRegFactory().CreateOptionsSettings()->WriteTextViewer(program);
    }
    static void setDiffViewer(const QString &program)
    {
        QGTRegFactory().CreateOptionsSettings()->WriteDiffViewer(program);
    }
    static QString quoted(const QString &program) { return QStringLiteral("\"") + program + QStringLiteral("\""); }

    std::unique_ptr<TQGTViewCommands> commands()
    {
        auto made = QGTCommandsFactory().CreateViewCommands();
        made->SSExePath = ssWrapper;
        return made;
    }
    bool ssRan() const { return QFileInfo::exists(ssRuns); }
    // The commands' temporary files: those in the private folder itself.
    static QStringList privateFiles()
    {
        return QDir(qgt::win::privateTempDirectory()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }
    // The copies given to programs, kept by this process's view copies.
    static QStringList copies()
    {
        return QDir(QGTViewCopies().Folder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }
    // Answers the next modal window; records the viewer's rows and captions.
    void captureViewer()
    {
        ui.answerWith([this](const qgt::vcl::UiRequest &request) {
            if (auto *viewer = qobject_cast<TFrmFileDiff *>(request.dialog)) {
                captions << viewer->stbarFileNames->panelText(0) << viewer->stbarFileNames->panelText(1);
                for (int row = 0; row < viewer->LeftRows().Count(); ++row)
                    leftText += viewer->LeftRows().At(row).Text + '\n';
                for (int row = 0; row < viewer->RightRows().Count(); ++row)
                    rightText += viewer->RightRows().At(row).Text + '\n';
                filesDuringView = privateFiles();
            }
            return qgt::vcl::UiAnswer{qgt::vcl::mrOk, {}, {}};
        });
    }

    std::shared_ptr<IVSSDatabase> db;
    QString ssRuns, ssWrapper;
    qgt::test::RecordingResponder ui;
    QStringList captions, filesDuringView;
    QString leftText, rightText;
};

// Puts a folder first on the search path for its lifetime.
class SearchPathFirst {
public:
    explicit SearchPathFirst(const QString &folder) : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_saved);
    }
    ~SearchPathFirst() { qputenv("PATH", m_saved); }
    SearchPathFirst(const SearchPathFirst &) = delete;
    SearchPathFirst &operator=(const SearchPathFirst &) = delete;

private:
    QByteArray m_saved;
};

} // namespace qgt::operations::viewtest
