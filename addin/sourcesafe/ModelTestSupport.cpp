/*
 * Sets up and tears down the SourceSafe model tests. Setup clears the SourceSafe user, password
 * and folder variables and makes a database named Main the current one. It points the
 * SCCServerPath value and the server class registration at the built libraries, and installs the
 * FakeIde as the global services. The helpers then build database content through an Admin session
 * and lay out local files and binding files under the temporary folder, all resolved through
 * path().
 */
#include "ModelTestSupport.h"

#include "ssengine/Admin.h"
#include "ssengine/DatabaseFolder.h"
#include "TestSupport.h"
#include "core/uQGTFactory.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/IniFile.h"
#include "registry/Registry.h"
#include "win/ComServer.h"
#include "win/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qgt::model::test {

namespace {

// Indexed alike with savedEnvironment and hadEnvironment.
const char *const EnvironmentNames[3] = {"SSUSER", "SSPWD", "SSDIR"};

} // namespace

bool FakeIde::ReloadFileByName(const QString &fileName)
{
    reloaded << fileName;
    // Records whether the owner could write the file at the moment it was reloaded.
    reloadedWritable << bool(QFile::permissions(fileName) & QFile::WriteOwner);
    return true;
}

void ModelTest::SetUp()
{
    // The base SetUp runs first, so the registrations and the services installed below go into
    // fresh singletons.
    FreshSingletonsTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < 3; ++i) {
        // Whether each variable was set is kept apart from its value, so TearDown can tell a
        // variable set to empty from one that was absent.
        hadEnvironment[i] = qEnvironmentVariableIsSet(EnvironmentNames[i]);
        savedEnvironment[i] = qgetenv(EnvironmentNames[i]);
        qunsetenv(EnvironmentNames[i]);
    }
    iniPath = createDatabase(QStringLiteral("Main"));
    // The current database is the folder holding the ini file, not the file itself.
    qgt::ss::makeCurrentDatabase(QFileInfo(iniPath).absolutePath());
    // SourceSafe's program folder is where the built server library lies.
    serverFolder = qgt::test::binDir();
    {
        // The key is opened for writing in its own block, so this Registry object goes out of
        // scope before the server registration below.
        qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Microsoft\\SourceSafe"), true));
        reg.writeString(QStringLiteral("SCCServerPath"),
                        qgt::win::joinPath(serverFolder, qgt::win::libraryFileName(QStringLiteral("SSSCC"))));
    }
    // The class ID is passed in braces and upper case.
    qgt::win::registerInprocServer(
        CLSID_VSSDatabase.toString(QUuid::WithBraces).toUpper(),
        qgt::win::joinPath(serverFolder, qgt::win::libraryFileName(QStringLiteral("SSAPI"))));
    // Services points at the fixture's own ide, which lives as long as the test.
    QGTGlobals().Services = &ide;
}

void ModelTest::TearDown()
{
    FreshSingletonsTest::TearDown();
    // Restores each variable to what it was, unsetting any that did not exist before.
    for (int i = 0; i < 3; ++i) {
        if (hadEnvironment[i])
            qputenv(EnvironmentNames[i], savedEnvironment[i]);
        else
            qunsetenv(EnvironmentNames[i]);
    }
}

QString ModelTest::createDatabase(const QString &name)
{
    const QString folder = path(QStringLiteral("databases/") + name);
    // The folder reported back is what gets registered under name; the ini path is returned to the
    // caller.
    const auto location = qgt::ss::createDatabase(folder, QString());
    qgt::ss::registerDatabase(name, location.folder);
    return location.iniPath;
}

std::shared_ptr<IVSSDatabase> ModelTest::openAsAdmin(const QString &ini)
{
    auto db = CreateVSSDatabaseObject();
    // An empty ini means the main database. The session logs in as Admin with an empty password.
    db->OpenDatabase(ini.isEmpty() ? iniPath : ini, QStringLiteral("Admin"), QString());
    return db;
}

void ModelTest::addUser(const QString &name, const QString &password) { openAsAdmin()->AddUser(name, password, false); }

std::shared_ptr<IVSSItem> ModelTest::addFile(const std::shared_ptr<IVSSDatabase> &db, const QString &project,
                                             const QString &name, const QByteArray &content)
{
    // The content is written to a scratch copy first, because AddWorkingFile takes a local file.
    const QString local = writeFile(QStringLiteral("scratch/") + name, content);
    auto added = db->LookUpItem(project)->AddWorkingFile(local, QStringLiteral("added"), 0);
    // The scratch copy is made owner-writable and removed, so only the database keeps the file.
    QFile::setPermissions(local, QFile::permissions(local) | QFile::WriteOwner);
    QFile::remove(local);
    return added;
}

std::unique_ptr<TQGTProject> ModelTest::boundProject(const QString &folder, const QString &itemPath,
                                                     const QString &projectFile)
{
    // The binding file vss.qgt sits in folder, with one section per project file giving SCPATH and
    // SCDB.
    qgt::vcl::IniFile file(inFolder(path(folder + QStringLiteral("/vss.qgt"))));
    file.writeString(projectFile, QStringLiteral("SCPATH"), itemPath);
    file.writeString(projectFile, QStringLiteral("SCDB"), iniPath);
    auto project = QGTFactory().CreateProjectByName(path(folder + u'/' + projectFile));
    EXPECT_TRUE(project->IsBound()) << folder.toStdString();
    return project;
}

std::shared_ptr<IVSSItem> ModelTest::makeProject(const std::shared_ptr<IVSSDatabase> &db, const QString &projectPath)
{
    // Splits at the last slash: "$/A/B" gives parent "$/A" and name "B", while "$/A" gives "$",
    // which becomes "$/" for the root.
    const int slash = int(projectPath.lastIndexOf(u'/'));
    QString parent = projectPath.left(slash);
    if (parent == QStringLiteral("$"))
        parent = QStringLiteral("$/");
    return db->LookUpItem(parent)->CreateSubproject(projectPath.mid(slash + 1), QString());
}

QString ModelTest::writeFile(const QString &relative, const QByteArray &content)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // An existing file is made writable first, so it can be truncated and rewritten.
    if (f.exists())
        f.setPermissions(f.permissions() | QFile::WriteOwner);
    // A failed open is reported but is not fatal, and the path is returned anyway.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(content);
    return file;
}

QString ModelTest::path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }

QString ModelTest::inFolder(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}

void ModelTest::unregisterServer()
{
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    const QString key = qgt::win::inprocServerKey(CLSID_VSSDatabase.toString(QUuid::WithBraces));
    // Cuts the last part off the server key and deletes the key one level above it.
    reg.deleteKey(key.left(key.lastIndexOf(u'\\')));
}

} // namespace qgt::model::test
