// Each IDE has its own update channel: a description is signed for one
// IDE, and one that has nothing for this IDE offers nothing.
#include "UpdateTestSupport.h"

#include "win/VersionString.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qgt::updtest;
using namespace qgt::vcl;
using qgt::win::fileVersionString;

namespace {

const QStringList Interactive{QStringLiteral("Delphi\\3.0"), QStringLiteral("0")};
const QStringList Quiet{QStringLiteral("Delphi\\3.0"), QStringLiteral("0"), QStringLiteral("Quiet")};

// An ASSERT here ends only this helper, not the calling test. Every occurrence of `before` is
// replaced, and the file is then rewritten through the fixture's writer, which truncates it first.
void replaceInFile(const QString &path, const QByteArray &before, const QByteArray &after)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    ASSERT_TRUE(content.contains(before));
    UpdateFixture::writeFile(path, content.replace(before, after));
}

} // namespace

using UpdateChannels = UpdateFixture;

TEST_F(UpdateChannels, ADescriptionWithNothingForThisIdeOffersNothingAndNeverSaysUpdated)
{
    installAddin(QStringLiteral("1.4.0.7"));
    const QString ini = site(QStringLiteral("d3/Update.ini"));
    const struct {
        const char *what;
        std::function<void()> make;
    } cases[] = {
        {"no file",
         [&] {
             publish(QStringLiteral("d3"), {}, {QStringLiteral("--build"), QStringLiteral("1.4.0.8")});
         }},
        {"no section for this IDE",
         [&] {
             publish(QStringLiteral("d3"), {makeBuild(QStringLiteral("1.4.0.8")) + QStringLiteral("/VssD3.so")});
             replaceInFile(ini, "[Delphi\\3.0]", "[C++Builder\\3.0]");
             resign(ini, QStringLiteral("Update.ini"), QStringLiteral("1.4.0.8"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The quiet run starts before any answer is queued, so it must ask nothing. The three
        // answers queued after it are those a full installation would take, so the checks below
        // show that none of them led to an update or a modal window.
        runChecker(Quiet);
        ui->answer(mrYes); // would install, were anything offered
        ui->answer(mrOk);
        ui->answer(mrOk);
        runChecker(Interactive);
        EXPECT_EQ(ui->messageTexts().last(),
                  QStringLiteral("The update server offers build 1.4.0.8 without any file for Delphi\\3.0. Nothing was "
                                 "installed."));
        EXPECT_FALSE(ui->messageTexts().contains(QStringLiteral("Quillgate is now updated!")));
        EXPECT_FALSE(ui->messageTexts().contains(QStringLiteral("Quillgate is updated.")));
        for (const auto &request : ui->requests())
            EXPECT_NE(request.kind, UiRequest::ShowModal);
        ui.reset(); // the next case starts with a fresh record
        ui = std::make_unique<qgt::test::RecordingResponder>();
    }
    // After both cases, the library installed at the start must be untouched.
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
}

// The signature is made with the publisher's main key, so it is genuine. Only the IDE named in its
// trusted comment tells it apart from Delphi's own signature.
TEST_F(UpdateChannels, AnotherIdesGenuinelySignedDescriptionIsRefused)
{
    // The C++Builder channel's description, signed by the publisher and
    // holding a Delphi section too, served where Delphi's should be.
    installAddin(QStringLiteral("1.4.0.7"));
    publish(QStringLiteral("d3"), {makeBuild(QStringLiteral("1.4.0.8")) + QStringLiteral("/VssD3.so")});
    const QString ini = site(QStringLiteral("d3/Update.ini"));
    resign(ini, QStringLiteral("Update.ini"), QStringLiteral("1.4.0.8"), PublisherKey::main(),
           QStringLiteral("C++Builder\\3.0"));
    ui->answer(mrOk);
    runChecker(Interactive);
    EXPECT_EQ(ui->messageTexts(),
              QStringList{QStringLiteral("The file \"Update.ini\" from the update server failed the authenticity "
                                         "check: the signature is for \"file:Update.ini build:1.4.0.8 "
                                         "ide:C++Builder\\3.0\", not for the update description of Delphi\\3.0. It "
                                         "was not used.")});
    // Once the description is refused, nothing beyond it and its signature is requested.
    EXPECT_EQ(fetched(), (QStringList{QStringLiteral("/d3/Update.ini"), QStringLiteral("/d3/Update.ini.minisig")}));

    // A file signed for the other channel is refused the same way.
    publish(QStringLiteral("d3"), {makeBuild(QStringLiteral("1.4.0.8")) + QStringLiteral("/VssD3.so")});
    // Only the library's signature is replaced here. The freshly published description is correct
    // for Delphi, so the refusal comes at the file.
    resign(site(QStringLiteral("d3/VssD3.so.z")), QStringLiteral("VssD3.so.z"), QStringLiteral("1.4.0.8"),
           PublisherKey::main(), QStringLiteral("C++Builder\\3.0"));
    // mrYes accepts the offered installation, and mrOk dismisses the refusal that follows.
    ui->answer(mrYes);
    ui->answer(mrOk);
    runChecker(Interactive);
    EXPECT_TRUE(ui->messageTexts().last().contains(QStringLiteral("\"VssD3.so.z\"")))
        << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(ui->messageTexts().last().contains(QStringLiteral("ide:C++Builder\\3.0")));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
}
