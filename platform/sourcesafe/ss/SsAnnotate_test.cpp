// SS Annotate through the real program: on random histories by three users
// its answer is checked line by line and against git blame of the same
// history; then the add-in's reader and window on that answer.
#include "AnnotateHistory.h"
#include "SsTestDatabase.h"

#include "core/uQGTException.h"
#include "core/uSingleton.h"
#include "ssengine/DatabaseFolder.h"
#include "diffview/uAnnotation.h"
#include "diffview/uFrmAnnotate.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"
#include "vcl/Ui.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>

#include <set>

namespace {

const QStringList kUsers{QStringLiteral("ann"), QStringLiteral("bob smith"), QStringLiteral("cy")};

class SsAnnotate : public SsTestDatabase {
protected:
    // The database whose srcsafe.ini the history is checked in through; because it follows
    // m_databaseFolder, reassigning that field moves later check-ins to another database.
    QString iniPath() const { return QDir(m_databaseFolder).filePath(QStringLiteral("srcsafe.ini")); }

    // The seed, count and lines go to randomHistory; every version is then checked in as unit.pas
    // in that order, so the tests read versions[k] as version k + 1.
    std::vector<annotatecheck::Version> makeHistory(unsigned seed, int count, int lines)
    {
        auto versions = annotatecheck::randomHistory(seed, count, lines, kUsers);
        annotatecheck::checkInHistory(iniPath(), m_adminPassword, QStringLiteral("unit.pas"), work(), versions);
        return versions;
    }

    std::vector<TAnnotateLine> annotate(const QStringList &args)
    {
        // A non-zero exit fails the test without stopping it, so the output is still parsed and a
        // failed run yields whatever ParseAnnotation makes of it.
        const SsRun r = ss(QStringList{QStringLiteral("Annotate")} + args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return ParseAnnotation(r.out.toUtf8());
    }

    static QStringList linesOf(const QByteArray &text)
    {
        // Text ending in a newline splits with a trailing empty entry, as "a\nb\n" gives a, b and
        // an empty string; dropping it makes the count equal the file's lines, and empty text
        // gives an empty list.
        QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

TEST_F(SsAnnotate, EveryLineNamesAVersionHoldingItAndAgreesWithGitBlame)
{
    // Each seed gets its own database folder and git repository, both named after the seed, so the
    // two histories never mix.
    for (unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        // A fresh database per history.
        const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("db%1").arg(seed));
        // This must be set before makeHistory, since iniPath reads it when the history is checked
        // in.
        m_databaseFolder = folder;
        qgt::ss::createDatabase(folder, m_adminPassword);
        const auto versions = makeHistory(seed, 50, 300);
        std::set<QString> authors;
        for (const auto &v : versions)
            authors.insert(v.user);
        // Stops this seed if any of the three users wrote no version.
        ASSERT_EQ(authors.size(), 3u) << "three users wrote the history";

        const std::vector<TAnnotateLine> lines = annotate({QStringLiteral("$/unit.pas")});
        const QStringList newest = linesOf(versions.back().text);
        // Annotate must list exactly the newest version's lines; the loop below also checks their
        // order.
        ASSERT_EQ(int(lines.size()), newest.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const TAnnotateLine &line = lines[i];
            ASSERT_EQ(line.Text, newest[qsizetype(i)]) << "line " << i + 1;
            // The range is checked first because the next lines index versions with Version - 1.
            ASSERT_GE(line.Version, 1);
            ASSERT_LE(line.Version, int(versions.size()));
            const annotatecheck::Version &origin = versions[size_t(line.Version - 1)];
            EXPECT_EQ(line.User, origin.user) << "line " << i + 1;
            // The line must occur somewhere in the version it names, not at the same position.
            EXPECT_TRUE(linesOf(origin.text).contains(line.Text)) << "line " << i + 1 << " is not in its version";
        }

        const QString repository = QDir(m_dir.path()).filePath(QStringLiteral("git%1").arg(seed));
        const QStringList commits = annotatecheck::commitHistory(repository, QStringLiteral("unit.pas"), versions);
        QProcess blame;
        blame.setWorkingDirectory(repository);
        blame.start(QStringLiteral("git"), annotatecheck::gitBlameArguments(QStringLiteral("unit.pas")));
        ASSERT_TRUE(blame.waitForFinished(60000));
        ASSERT_EQ(blame.exitCode(), 0) << blame.readAllStandardError().toStdString();
        // Each blamed line maps to a 0-based index into commits, which follow version order, so it
        // is compared with Version - 1.
        const std::vector<int> origins = annotatecheck::blameOrigins(blame.readAllStandardOutput(), commits);
        ASSERT_EQ(origins.size(), lines.size());
        int agree = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            agree += origins[i] == lines[i].Version - 1;
        // At least 99 percent of lines must agree, in integers: with 300 lines, agree * 100 must
        // reach 29700, so at most 3 lines may disagree.
        EXPECT_GE(agree * 100, int(lines.size()) * 99) << agree << " of " << lines.size() << " lines agree";
    }
}

TEST_F(SsAnnotate, AnEarlierVersionIsAnnotatedAsItWasAndLabelsChangeNothing)
{
    const auto versions = makeHistory(5, 6, 40);
    auto admin = openAs(QStringLiteral("Admin"), m_adminPassword);
    // The label goes on after all six versions, so annotating by the label must match annotating
    // the latest version line for line.
    admin->LookUpItem(QStringLiteral("$/unit.pas"))->AttachLabel(QStringLiteral("Beta"), QString());

    // Annotating version 3 must give that version's line count, and no line may name a later
    // version.
    const auto third = annotate({QStringLiteral("$/unit.pas"), QStringLiteral("-V3")});
    ASSERT_EQ(int(third.size()), linesOf(versions[2].text).size());
    for (const TAnnotateLine &line : third)
        EXPECT_LE(line.Version, 3);
    EXPECT_EQ(third.back().Text, linesOf(versions[2].text).last());

    const auto latest = annotate({QStringLiteral("$/unit.pas")});
    const auto labelled = annotate({QStringLiteral("$/unit.pas"), QStringLiteral("-VLBeta")});
    ASSERT_EQ(latest.size(), labelled.size());
    for (size_t i = 0; i < latest.size(); ++i) {
        EXPECT_LE(latest[i].Version, 6) << "the label's own version changed no line";
        EXPECT_EQ(latest[i].Version, labelled[i].Version);
    }
}

TEST_F(SsAnnotate, WhatCanNotBeAnnotatedEndsWithCode100AndAMessage)
{
    // The file has two versions only, so -V9 asks for one that does not exist.
    makeHistory(6, 2, 10);
    // Three bytes including a NUL; the case list expects SS to refuse this file as binary.
    writeFile(work("logo.bin"), QByteArray("\x01\x00\x02", 3));
    ASSERT_EQ(ss({"Add", work("logo.bin")}).exitCode, 0);
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"Annotate", "$/"}, "is a project"},
        {{"Annotate", "$/nothing.pas"}, "nothing.pas"},
        {{"Annotate", "$/logo.bin"}, "binary"},
        {{"Annotate", "$/unit.pas", "-V9"}, "9"},
        {{"Annotate"}, "Annotate"},
        {{"Annotate", "$/unit.pas", "$/unit.pas"}, "unexpected argument"},
    };
    // Every case must end with exit code 100, put the given fragment on stderr and print nothing
    // on stdout.
    for (const auto &c : cases) {
        const SsRun r = ss(c.args);
        EXPECT_EQ(r.exitCode, 100) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_EQ(r.out, "");
    }
}

// The add-in runs SS the way it runs SS Diff: the login comes from its
// environment, SS from the SourceSafe folder setting.
class AnnotateWindow : public SsAnnotate, public qgt::vcl::UiResponder {
protected:
    void SetUp() override
    {
        // Singletons are finalized before the settings are written here, and again in TearDown, so
        // none of them lives from one test into the next.
        FinalizeSingletons();
        const QProcessEnvironment env = environment();
        for (const char *name : {"SSDIR", "SSUSER", "SSPWD"})
            qputenv(name, env.value(QString::fromLatin1(name)).toUtf8());
        // The SourceSafe folder setting points at the folder holding the SS program under test.
        QGTRegFactory().CreateSourceSafeSettings()->SetSourceSafeDir(
            QFileInfo(qgt::test::programPath(QStringLiteral("SS"))).absolutePath());
        // The earlier responder is kept so TearDown can put it back.
        previous = qgt::vcl::setUiResponder(this);
    }
    void TearDown() override
    {
        qgt::vcl::setUiResponder(previous);
        for (const char *name : {"SSDIR", "SSUSER", "SSPWD"})
            qunsetenv(name);
        FinalizeSingletons();
    }
    // Answers each modal request; for the annotate window it copies the title, the row count and
    // columns 1, 2 and 4 of every row, then answers mrOk.
    qgt::vcl::UiAnswer respond(const qgt::vcl::UiRequest &request) override
    {
        // Any other kind of dialog leaves shown null.
        shown = dynamic_cast<TFrmAnnotate *>(request.dialog);
        if (shown) {
            caption = shown->windowTitle();
            rows = shown->lvLines->model()->rowCount();
            for (int row = 0; row < rows; ++row)
                cells << QStringList{shown->CellText(row, 1), shown->CellText(row, 2), shown->CellText(row, 4)};
        }
        return {qgt::vcl::mrOk, {}, {}};
    }

    qgt::vcl::UiResponder *previous = nullptr;
    // The window may be gone once respond returns; tests only compare this pointer with null and
    // read the copied caption, rows and cells.
    TFrmAnnotate *shown = nullptr;
    QString caption;
    int rows = 0;
    QList<QStringList> cells;
};

TEST_F(AnnotateWindow, ShowAnnotateListsTheLinesOfTheVersionWithWhoChangedThem)
{
    const auto versions = makeHistory(21, 8, 60);
    ShowAnnotate(QStringLiteral("$/unit.pas"), 4);
    ASSERT_NE(shown, nullptr) << "the window was shown modally";
    EXPECT_EQ(caption, QStringLiteral("Annotate - $/unit.pas (version 4)"));
    const QStringList fourth = linesOf(versions[3].text);
    ASSERT_EQ(rows, fourth.size());
    for (int row = 0; row < rows; ++row) {
        // Column 1 holds the version number, and the user and text columns are checked against
        // that version.
        const int version = cells[row][0].toInt();
        EXPECT_TRUE(version >= 1 && version <= 4) << row;
        EXPECT_EQ(cells[row][1], versions[size_t(version - 1)].user) << row;
        EXPECT_EQ(cells[row][2], fourth[row]) << row;
    }
}

TEST_F(AnnotateWindow, AnSsFailureReachesTheCallerBeforeAnyWindow)
{
    makeHistory(22, 2, 10);
    try {
        ShowAnnotate(QStringLiteral("$/missing.pas"), 0);
        FAIL() << "no error";
    } catch (const EQGTException &e) {
        // The message must carry SS's exit code in parentheses and the missing file's name.
        EXPECT_TRUE(e.message().contains(QStringLiteral("(100)"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.pas"))) << e.message().toStdString();
    }
    // No window reached the responder, because the failure surfaced first.
    EXPECT_EQ(shown, nullptr);
}

} // namespace
