// Shared by the file-list builders' tests: a real database with a bound
// project and its sub-projects, a pretend IDE whose project lists units and
// forms, and an operation whose Accepts is a plain function, for builders
// filtered by an operation's answer.
//
//   $/Proj            a.pas, b.pas           (working folder <tmp>/p)
//   $/Proj/Sub        c.pas
//   $/Proj/Sub/Deep   d.pas
//   $/Lib             x.pas
//
// The IDE project is <tmp>/p/Project1.dpr, bound to $/Proj; no local copies
// exist until a test writes them.
#pragma once

#include "sourcesafe/ModelTestSupport.h"
#include "TestSupport.h"
#include "core/uQGTFactory.h"
#include "operations/uQGTExecute.h"
#include "operations/uQGTFileListBuilder.h"
#include "operations/uQGTFileListBuilderFactory.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/IniFile.h"

#include <QDir>
#include <QStringList>
#include <functional>
#include <ostream>
#include <memory>

// Failures show paths as text rather than as code units.
static inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace qgt::builders::test {

class TAcceptsFilter : public TQGTExecute {
public:
    explicit TAcceptsFilter(std::function<bool(TQGTItem *)> accepts) : m_accepts(std::move(accepts)) {}
    void ExecuteOne(int, const QString &, const TFlags &) override { ADD_FAILURE() << "a filter was run"; }
    bool Accepts(TQGTItem *item) override
    {
        ++Asked;
        return m_accepts(item);
    }
    int Asked = 0; // how many candidates were put to the filter

private:
    std::function<bool(TQGTItem *)> m_accepts;
};

class BuilderTest : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        qputenv("SSUSER", "Admin"); // the automatic login's account
        db = openAsAdmin();
        auto proj = makeProject(db, "$/Proj");
        makeProject(db, "$/Proj/Sub");
        makeProject(db, "$/Proj/Sub/Deep");
        makeProject(db, "$/Lib");
        addFile(db, "$/Proj", "a.pas", "unit a;");
        addFile(db, "$/Proj", "b.pas", "unit b;");
        addFile(db, "$/Proj/Sub", "c.pas", "unit c;");
        addFile(db, "$/Proj/Sub/Deep", "d.pas", "unit d;");
        addFile(db, "$/Lib", "x.pas", "unit x;");
        proj->SetWorkingFilePath(path("p"));
        project = boundProject("p", "$/Proj");
        ide.projectName = project->Name;
    }

    // Builds `builder`'s list for `listProject` (none allowed) and `item`,
    // filtered by `filter` when given.
    std::unique_ptr<TQGTItems> build(TQGTFileListBuilder &builder, TQGTProject *listProject, TQGTItem *item = nullptr,
                                     TQGTExecute *filter = nullptr)
    {
        auto list = QGTFactory().CreateItems();
        builder.SetContext(listProject, item);
        builder.SetFilter(filter);
        builder.BuildList(list.get());
        return list;
    }

    // The list's entries in order: the SourceSafe path of each, or, for a
    // file not in SourceSafe, its local name relative to the test folder.
    QStringList entries(TQGTItems &list)
    {
        QStringList names;
        for (int i = 0; i < list.ItemCount(); ++i) {
            TQGTItem *item = list.ItemAt(i);
            names << (item->IsInSourceSafe() ? item->GetItemPath()
                                             : QDir(dir.path()).relativeFilePath(item->GetLocalName()));
        }
        return names;
    }

    // The files of $/Proj's tree in the order the walk meets them: SourceSafe
    // lists a project's sub-projects before its files, and the walk enters
    // each sub-project as it meets it.
    const QStringList TreeFiles{"/Proj/Sub/Deep/d.pas", "/Proj/Sub/c.pas", "/Proj/a.pas", "/Proj/b.pas"};

    std::shared_ptr<IVSSDatabase> db;     // the engine's own session, for arranging
    std::unique_ptr<TQGTProject> project; // p/Project1.dpr bound to $/Proj
    qgt::test::RecordingResponder ui;
};

} // namespace qgt::builders::test
