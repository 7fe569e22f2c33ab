// The publisher's script checks what it compressed before it signs it: a
// compressor that does not give the file back is caught by our expander on
// every byte and by Debian's msexpand, independently, on the first bytes.
#include "UpdateTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qgt::updtest;

using PublishUpdate = UpdateFixture;

TEST_F(PublishUpdate, ACompressorThatDoesNotGiveTheFileBackIsCaughtBeforeAnythingIsSigned)
{
    const QString build = makeBuild(QStringLiteral("1.4.0.8"));
    const QString realSzdd = qgt::test::programPath(QStringLiteral("qgt-szdd"));
    const struct {
        const char *what;
        const char *expander; // what the fake does when asked to expand
        const char *reported;
    } cases[] = {
        {"our expander sees it", "exec '%1' \"$@\"", "qgt-szdd does not give back"},
        // The fake's own expander lies (it hands back the original): only
        // the independent tool can tell.
        {"msexpand sees it", "cp \"$ORIGINAL\" \"$3\"", "msexpand does not give back the beginning of"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Compresses the file with its 100th byte changed.
        const QString fake = root.filePath(QStringLiteral("fake-szdd"));
        writeFile(fake, QStringLiteral("#!/bin/sh\n"
                                       "if [ \"$1\" = -d ]; then %2; exit; fi\n"
                                       "head -c 99 \"$1\" > \"$2.in\"; printf X >> \"$2.in\"; tail -c +101 \"$1\" >> "
                                       "\"$2.in\"\n"
                                       "'%1' \"$2.in\" \"$2\"; rm \"$2.in\"\n")
                            .arg(realSzdd, QString::fromLatin1(c.expander).arg(realSzdd))
                            .toUtf8());
        QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORIGINAL"), build + QStringLiteral("/VssD3.so"));
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(QGT_SOURCE_ROOT) + QStringLiteral("/tools/publish-update"),
                     {QStringLiteral("--ide"), QStringLiteral("Delphi\\3.0"), QStringLiteral("--url"),
                      server->url(QStringLiteral("d3/")), QStringLiteral("--key"), PublisherKey::main().secretKeyFile,
                      QStringLiteral("--out"), site(QStringLiteral("d3")), QStringLiteral("--szdd"), fake,
                      build + QStringLiteral("/VssD3.so")});
        ASSERT_TRUE(script.waitForFinished(60000));
        EXPECT_EQ(script.exitCode(), 1);
        EXPECT_TRUE(script.readAll().contains(c.reported));
        EXPECT_FALSE(QFileInfo::exists(site(QStringLiteral("d3/VssD3.so.z.minisig"))));
        EXPECT_FALSE(QFileInfo::exists(site(QStringLiteral("d3/Update.ini"))));
    }
}
