// The installed manual: every link leads to a file that exists, every
// "#name" to an element of that name, and every picture is a picture.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// An unreadable file gives an empty string, so SetUp's check catches a missing manual as well as
// an empty one.
QString readText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QSet<QString> anchorsOf(const QString &html)
{
    QSet<QString> names;
    // Matches both id and name attributes with double-quoted values only: `<a name="top">` yields
    // "top".
    static const QRegularExpression id(QStringLiteral(R"re((?:id|name)\s*=\s*"([^"]+)")re"));
    for (const auto &match : id.globalMatch(html))
        names.insert(match.captured(1));
    return names;
}

// Targets of href and src attributes, as written.
QStringList targetsOf(const QString &html, const QString &attribute)
{
    QStringList targets;
    // Unlike anchors, the value may be empty, so an empty href still reaches the test that rejects
    // it.
    const QRegularExpression link(attribute + QStringLiteral(R"re(\s*=\s*"([^"]*)")re"));
    for (const auto &match : link.globalMatch(html))
        targets << match.captured(1);
    return targets;
}

class Manual : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = QDir(qgt::test::binDir()).filePath(QStringLiteral("Quill.html"));
        html = readText(file);
        ASSERT_FALSE(html.isEmpty()) << "no manual beside the add-in: " << file.toStdString();
    }
    QString file;
    QString html;
};

TEST_F(Manual, EveryLinkLeadsToAnExistingFileAndAnchor)
{
    const QSet<QString> anchors = anchorsOf(html);
    const QStringList links = targetsOf(html, QStringLiteral("href"));
    // The lower bounds keep a pattern that matches nothing from passing the loop vacuously.
    ASSERT_GT(links.size(), 20);
    for (const QString &link : links) {
        ASSERT_FALSE(link.isEmpty()) << "an empty link";
        const QUrl url(link);
        EXPECT_TRUE(url.scheme().isEmpty()) << "the manual works without a network: " << link.toStdString();
        const QString path = url.path();
        QSet<QString> targetAnchors = anchors;
        // A link such as "#top" has an empty path and is checked against this page's anchors.
        // "other.html#x" is checked against the anchors of other.html, resolved beside the manual.
        if (!path.isEmpty()) {
            const QString target = QFileInfo(file).dir().filePath(path);
            EXPECT_TRUE(QFileInfo::exists(target)) << link.toStdString();
            // For a missing target, readText returns empty and yields no anchors, so a fragment on
            // that link fails too.
            targetAnchors = anchorsOf(readText(target));
        }
        const bool anchorFound = !url.hasFragment() || targetAnchors.contains(url.fragment());
        EXPECT_TRUE(anchorFound) << "no anchor for " << link.toStdString();
    }
}

TEST_F(Manual, EveryPictureIsThereAndReadable)
{
    const QStringList pictures = targetsOf(html, QStringLiteral("src"));
    ASSERT_GT(pictures.size(), 10);
    for (const QString &picture : pictures) {
        // Pictures resolve relative to the manual's folder. Requiring a width over 50 rules out
        // empty or tiny images.
        const QImage image(QFileInfo(file).dir().filePath(picture));
        EXPECT_FALSE(image.isNull()) << picture.toStdString();
        EXPECT_GT(image.width(), 50) << picture.toStdString();
    }
}

TEST_F(Manual, CoversEveryCommandOfTheMenu)
{
    // Each caption is matched as a plain substring anywhere in the manual.
    for (const char *command :
         {"Get Latest Version", "Check Out", "Check In", "Undo Check Out", "Synchronize", "Add To SourceSafe",
          "Remove From SourceSafe", "Show History", "Show Differences", "Project Explorer", "Share From SourceSafe",
          "Execute SourceSafe", "Options", "Contents", "About", "Check Updates", "Open From SourceSafe"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(command))) << command;
}

} // namespace
