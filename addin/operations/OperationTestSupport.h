// Shared by the operations' tests: a real database with the project $/Proj
// bound to the local folder <tmp>/p (IDE project <tmp>/p/Project1.dpr), the
// add-in logged in as Admin, a responder answering every question, and
// helpers to list items, read the log an operation wrote and act as a
// second user.
#pragma once

#include "sourcesafe/ModelTestSupport.h"
#include "TestSupport.h"
#include "core/uQGTFactory.h"
#include "dialogs/uFrmExecuteLog.h"
#include "operations/uQGTExecute.h"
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
static inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
static inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (const QString &text : list)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}

namespace qgt::operations::test {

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

    // Runs `operation` over the local files with `comment`.
    void run(TQGTExecute &operation, TQGTItems &items, const QString &comment = QString())
    {
        operation.AssignFiles(&items);
        operation.Execute(comment);
    }

    static QStringList logLines(TQGTExecute &operation)
    {
        return operation.Log ? operation.Log->LineTexts() : QStringList();
    }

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
    static bool isWritable(const QString &file)
    {
        return QFile::permissions(file) & QFile::WriteOwner;
    }

    std::shared_ptr<IVSSDatabase> db; // Admin's own session, for arranging
    std::unique_ptr<TQGTProject> project;
    qgt::test::RecordingResponder ui;
};

} // namespace qgt::operations::test
