// Shared by the file-list dialog tests: an operation that records what the
// dialog asks of it (and fails on chosen files), and a fixture with a real
// SourceSafe database, a bound project "p/Project1.dpr" -> "$/Proj" with local
// copies of its files, and the association rule .pas -> *.dfm.
#pragma once

#include "sourcesafe/ModelTestSupport.h"
#include "core/uQGTFactory.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmFileList.h"
#include "operations/uQGTExecute.h"
#include "settings/uFlags.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Exception.h"
#include "vcl/Hourglass.h"
#include "vcl/IniFile.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <ostream>

// Readable failure messages for texts and text lists (internal linkage, so
// other test files may print them their own way).
static inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
static inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace qgt::filelist::test {

// Records ExecuteOne, Execute, BeforeRun and AssignFiles; ExecuteOne raises
// for the files named in failOn (by file name).
class RecordingExecute : public TQGTExecute {
public:
    struct Run {
        int index;
        QString file; // the item's file name
        QString comment;
        qint32 flagWord;
    };
    std::vector<Run> ranOne;
    int executeCalls = 0;
    int beforeRunCalls = 0;
    QStringList executedFiles; // file names of the list Execute got
    QString executedComment;
    const TFlags *executedFlags = nullptr;
    bool hourglassWhileRunning = false; // the hourglass showed during the last ExecuteOne
    QSet<QString> failOn;
    QSet<QString> refuse; // Accepts answers false for these file names

    static QString fileOf(TQGTItem *item) { return QFileInfo(item->GetLocalName()).fileName(); }

    void BeforeRun() override { ++beforeRunCalls; }
    void Execute(const QString &comment, const TFlags *flags) override
    {
        ++executeCalls;
        executedComment = comment;
        executedFlags = flags;
        executedFiles.clear();
        for (int i = 0; Files && i < Files->ItemCount(); ++i)
            executedFiles << fileOf(Files->ItemAt(i));
    }
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override
    {
        const QString file = fileOf(Files->ItemAt(index));
        ranOne.push_back({index, file, comment, flags.FlagWord()});
        hourglassWhileRunning = qgt::vcl::HourglassGuard::active();
        if (failOn.contains(file))
            throw qgt::vcl::Exception(QStringLiteral("File ") + file + QStringLiteral(" is locked"));
    }
    bool Accepts(TQGTItem *item) override { return !refuse.contains(fileOf(item)); }

    QStringList ranFiles() const
    {
        QStringList files;
        for (const Run &run : ranOne)
            files << run.file;
        return files;
    }
};

class FileListTest : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        qputenv("SSUSER", "Admin"); // the automatic login's account
        db = openAsAdmin();
        makeProject(db, "$/Proj");
        makeProject(db, "$/Other");
        for (const char *name : {"Unit1.pas", "Unit1.dfm", "Main.pas", "Main.dfm", "Readme.txt"}) {
            addFile(db, "$/Proj", name, QByteArray("stored ") + name);
            writeFile(QStringLiteral("p/") + name, QByteArray("stored ") + name);
        }
        addFile(db, "$/Other", "Far.pas", "far");
        writeFile(QStringLiteral("p/Project1.dpr"), "program Project1;");
        QGTRegFactory().CreateAssocSettings()->WriteAssoc(QStringLiteral(".pas"), {QStringLiteral("*.dfm")});
        qgt::vcl::IniFile binding(path(QStringLiteral("p/vss.qgt")));
        binding.writeString(QStringLiteral("Project1.dpr"), QStringLiteral("SCPATH"), QStringLiteral("$/Proj"));
        binding.writeString(QStringLiteral("Project1.dpr"), QStringLiteral("SCDB"), iniPath);
        project = QGTFactory().CreateProjectByName(path(QStringLiteral("p/Project1.dpr")));
        ASSERT_TRUE(project->IsBound());
        items = QGTFactory().CreateItems();
        operation = std::make_unique<RecordingExecute>();
    }
    void TearDown() override
    {
        operation.reset();
        items.reset();
        project.reset();
        db.reset();
        ModelTest::TearDown();
    }

    // Lists the local files p/<name> in this order.
    void listFiles(const QStringList &names)
    {
        for (const QString &name : names) {
            auto item = QGTFactory().CreateItemByName(path(QStringLiteral("p/") + name), project.get());
            items->AddItemCopy(item.get());
        }
    }
    // Lists the SourceSafe file at `itemPath` ("$/Other/Far.pas").
    void listItem(const QString &itemPath)
    {
        auto item = QGTFactory().CreateItemByNameAndItem(itemPath, project->ProjectDatabase);
        items->AddItemCopy(item.get());
    }
    static QStringList rowTexts(TFrmFileList &dialog)
    {
        return dialog.findChild<TQGTListBox *>(QStringLiteral("vlbFileList"))->RowTexts();
    }
    static TQGTListBox &listOf(TFrmFileList &dialog)
    {
        return *dialog.findChild<TQGTListBox *>(QStringLiteral("vlbFileList"));
    }
    static QStringList checkedRows(TFrmFileList &dialog)
    {
        TQGTListBox &list = listOf(dialog);
        QStringList rows;
        for (int row = 0; row < list.count(); ++row)
            if (list.Checked(row))
                rows << list.RowText(row);
        return rows;
    }
    static int rowOf(TFrmFileList &dialog, const QString &text) { return int(rowTexts(dialog).indexOf(text)); }

    std::shared_ptr<IVSSDatabase> db;
    std::unique_ptr<TQGTProject> project;
    std::unique_ptr<TQGTItems> items;
    std::unique_ptr<RecordingExecute> operation;
};

} // namespace qgt::filelist::test
