// Shared by the operations' tests: a real database with the project $/Proj
// bound to the local folder <tmp>/p (IDE project <tmp>/p/Project1.dpr), the
// add-in logged in as Admin, a responder answering every question, a log
// that records what operations report, and helpers to list items and act as
// a second user.
#pragma once

#include "sourcesafe/ModelTestSupport.h"
#include "TestSupport.h"
#include "core/uQGTFactory.h"
#include "operations/uQGTExecute.h"
#include "operations/uQGTOperationLog.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/IniFile.h"
#include "vcl/MessageDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <ostream>

// Readable failure messages for the Qt strings the tests compare.
static inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
static inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (const QString &text : list)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}

namespace qgt::operations::test {

// An operation log that keeps what it is told: the outcome lines of the last
// run, whether each failed, and the sequence of calls.
class TRecordingLog : public IQGTOperationLog {
public:
    void BeginRun() override
    {
        Lines.clear();
        Failed.clear();
        Calls << QStringLiteral("begin");
    }
    void AddOutcome(const QString &line, bool failed) override
    {
        Lines << line;
        Failed << failed;
        Calls << (failed ? QStringLiteral("failed") : QStringLiteral("ok"));
    }
    void BringToFront() override { Calls << QStringLiteral("front"); }
    void EndRun(bool anyFailed) override
    {
        Calls << (anyFailed ? QStringLiteral("end, failures") : QStringLiteral("end"));
    }

    QStringList Lines;
    QList<bool> Failed;
    QStringList Calls;
};

class OperationTest : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        qputenv("SSUSER", "Admin"); // the automatic login's account
        db = openAsAdmin();
        makeProject(db, "$/Proj");
        project = boundProject("p", "$/Proj");
    }
    void TearDown() override
    {
        project.reset();
        ModelTest::TearDown();
    }

    // The items of local files (paths relative to the temporary folder),
    // found through the bound project, in order.
    std::unique_ptr<TQGTItems> itemsOf(const QStringList &relatives)
    {
        auto items = QGTFactory().CreateItems();
        for (const QString &relative : relatives)
            items->TakeItem(QGTFactory().CreateItemByName(path(relative), project.get()));
        return items;
    }

    // Runs `operation` over the local files with `comment`, reporting into
    // the fixture's recording log unless it was handed another.
    void run(TQGTExecute &operation, TQGTItems &items, const QString &comment = QString())
    {
        if (!operation.Log)
            operation.Log = &log;
        operation.AssignFiles(&items);
        operation.Execute(comment);
    }

    // The outcome lines of the last run reported into the fixture's log.
    QStringList logLines(TQGTExecute &operation) const { return operation.Log == &log ? log.Lines : QStringList(); }

    // A session of another user (created on first use, password "pw").
    std::shared_ptr<IVSSDatabase> openAs(const QString &user)
    {
        if (!openAsAdmin()->UserNames().contains(user, Qt::CaseInsensitive))
            addUser(user, "pw");
        auto other = CreateVSSDatabaseObject();
        other->OpenDatabase(iniPath, user, "pw");
        return other;
    }

    static QByteArray contentOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool isWritable(const QString &file) { return QFile::permissions(file) & QFile::WriteOwner; }

    std::shared_ptr<IVSSDatabase> db; // Admin's own session, for arranging
    std::unique_ptr<TQGTProject> project;
    qgt::test::RecordingResponder ui;
    TRecordingLog log;
};

} // namespace qgt::operations::test
