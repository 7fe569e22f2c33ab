// The viewer window's test fixture: real files, the listing SS's line
// difference writes for them (run in process), Syntax.ini beside the add-in
// and a private registry; every modal question is answered by a recorder.
#pragma once

#include "diffview/uFrmFileDiff.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTGlobals.h"
#include "DiffListing.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "vcl/Ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace qgt::difftest {

using namespace qgt::vcl;

// Stands in for every modal question: each request is kept in `requests` in the order asked, and
// the answer is mrOk or mrCancel according to `answerOk`, with `typed` handed back alongside it.
class Recorder : public UiResponder {
public:
    UiAnswer respond(const UiRequest &request) override
    {
        requests.push_back(request);
        return UiAnswer{answerOk ? mrOk : mrCancel, typed, {}};
    }
    std::vector<UiRequest> requests;
    // True by default, so every question is confirmed unless a test sets this to false first.
    bool answerOk = true;
    QString typed;
};

class FileDiffTest : public FreshSingletonsTest {
protected:
    void SetUp() override
    {
        // The singletons are made fresh before the recorder is installed, and the responder it
        // replaces is kept so TearDown can put it back.
        FreshSingletonsTest::SetUp();
        previous = setUiResponder(&ui);
        // Syntax.ini is copied into the temporary folder, and the PATH value under the add-in's
        // registry key points at that folder, so the viewer reads this copy.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QGT_SYNTAX_INI), dir.filePath(QStringLiteral("Syntax.ini"))));
        putString(QGTGlobals().RegKey, QStringLiteral("PATH"), dir.path());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the previous responder is restored before the
        // singletons are finalised.
        setUiResponder(previous);
        FreshSingletonsTest::TearDown();
    }

    static void putString(const QString &key, const QString &name, const QString &value)
    {
        qgt::reg::Registry r;
        // ASSERT_TRUE inside a void helper records the failure but returns only from this helper;
        // the calling test goes on.
        ASSERT_TRUE(r.openKey(key, true));
        r.writeString(name, value);
    }
    static void putInteger(const QString &key, const QString &name, int value)
    {
        qgt::reg::Registry r;
        ASSERT_TRUE(r.openKey(key, true));
        r.writeInteger(name, value);
    }

    QString write(const QString &name, const std::string &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT: a failed open is recorded, nothing is written, and the path
        // is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }

    // Writes both files and SS's listing for them; returns the listing.
    QString prepare(const std::string &left, const std::string &right)
    {
        // The names are fixed, so a second call in one test overwrites both files and the listing.
        leftPath = write(QStringLiteral("left.pas"), left);
        rightPath = write(QStringLiteral("right.pas"), right);
        const QString listing = dir.filePath(QStringLiteral("Diff.txt"));
        namespace sd = qgt::ssdiff;
        sd::TextLines l = sd::TextLines::fromFile(leftPath.toStdString());
        sd::TextLines r = sd::TextLines::fromFile(rightPath.toStdString());
        // The difference is computed in process, and the listing is written in SourceSafe's format
        // to Diff.txt beside the two files.
        const auto hunks = sd::diffLines(l.lines(), r.lines(), {false});
        sd::writeTextFile(listing.toStdString(),
                          sd::formatListing({leftPath.toStdString(), rightPath.toStdString(), &l, &r, &hunks},
                                            sd::ListingFormat::SourceSafe));
        return listing;
    }

    TQGTFormPtr<TFrmFileDiff> open(const std::string &left, const std::string &right)
    {
        const QString listing = prepare(left, right);
        auto form = TQGTFormFactory::_Instance().CreateFileDiff(
            leftPath, rightPath, listing, QStringLiteral("Left side"), QStringLiteral("Right side"));
        form->show();
        // Pending events are handled so the shown window is laid out before the test inspects it.
        QApplication::processEvents();
        return form;
    }

    // n numbered lines; the lines in `changed` (1-based) altered on the right.
    static std::pair<std::string, std::string> numbered(int n, std::initializer_list<int> changed)
    {
        std::string l, r;
        for (int i = 1; i <= n; ++i) {
            const std::string line = "line " + std::to_string(i) + "\n";
            l += line;
            r += std::find(changed.begin(), changed.end(), i) != changed.end() ? "other " + std::to_string(i) + "\n"
                                                                               : line;
        }
        return {l, r};
    }

    Recorder ui;
    UiResponder *previous = nullptr;
    // Every file the fixture writes lives here, and the folder is removed with the fixture.
    QTemporaryDir dir;
    // Empty until prepare() runs.
    QString leftPath, rightPath;
};

} // namespace qgt::difftest
