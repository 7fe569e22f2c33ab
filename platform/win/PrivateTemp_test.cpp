#include "win/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qgt::win;

namespace {

// Points TMPDIR at a fresh folder for the test's lifetime.
class TempRoot {
public:
    TempRoot() : m_previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_dir.path())); }
    ~TempRoot() { qputenv("TMPDIR", m_previous); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

mode_t modeOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST(PrivateTemp, TheFolderIsOnlyTheUsersAndAnOpenOneIsClosed)
{
    TempRoot root;
    const QString folder = privateTempDirectory();
    EXPECT_TRUE(folder.startsWith(root.path()));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_EQ(privateTempDirectory(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
}

TEST(PrivateTemp, ALinkInPlaceOfTheFolderIsRefused)
{
    TempRoot root;
    QTemporaryDir elsewhere;
    const QString expected = root.path() + QStringLiteral("/qgt-%1").arg(::geteuid());
    ASSERT_TRUE(QFile::link(elsewhere.path(), expected));
    EXPECT_THROW(privateTempDirectory(), PrivateTempError);
}

TEST(PrivateTemp, FilesAreCreatedAndATakenNameGetsANumber)
{
    TempRoot root;
    const QString run = makePrivateRunFolder(QStringLiteral("QGTUpd"));
    EXPECT_EQ(modeOf(run), mode_t(0700));
    const QString first = createTempFile(run, QStringLiteral("/far/away/Update.ini"));
    EXPECT_EQ(first, run + QStringLiteral("Update.ini"));
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(modeOf(first), mode_t(0600));
    const QString second = createTempFile(run, QStringLiteral("Update.ini"));
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFileInfo(second).fileName().contains(QRegularExpression(QStringLiteral("^Update-\\d{1,3}\\.ini$"))))
        << second.toStdString();
    EXPECT_TRUE(QFileInfo::exists(first)); // nothing of the run is deleted
    removeFolder(run);
    EXPECT_FALSE(QFileInfo::exists(run));
}

TEST(PrivateTemp, ALinkPlantedAtTheNameIsNotFollowed)
{
    TempRoot root;
    const QString run = makePrivateRunFolder(QStringLiteral("QGTUpd"));
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QFile::link(victim, run + QStringLiteral("VssD3.so")));
    const QString made = createTempFile(run, QStringLiteral("VssD3.so"));
    EXPECT_NE(made, run + QStringLiteral("VssD3.so"));
    EXPECT_FALSE(QFileInfo::exists(victim));
}
