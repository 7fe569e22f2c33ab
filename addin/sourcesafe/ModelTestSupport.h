// Shared by the SourceSafe model's tests: fresh singletons and a private
// registry, a real database made in a temporary folder and registered the way
// SourceSafe's installation registers it (database list, current database,
// SCCServerPath naming the folder of the built SSAPI server, the server class
// registered), and a small IDE whose tool services answer from fields.
#pragma once

#include "core/SingletonTestSupport.h"
#include "core/uQGTGlobals.h"
#include "IdeInterfaces.h"
#include "SSAuto.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TQGTProject;

namespace qgt::model::test {

// Tool services of a pretend IDE: the project and editor file it reports,
// and the files it was asked to reload or save, with the file's permissions
// at the time of each reload.
class FakeIde : public TIToolServices {
public:
    QString projectName;
    QString editorFile;
    QStringList reloaded;
    QList<bool> reloadedWritable; // was the file writable when reloaded
    QStringList saved;
    QStringList units; // the project's unit files, as ProjectUnitFile answers
    QStringList forms; // the project's form files, as ProjectFormFile answers

    QStringList openedInEditor; // files OpenFileInEditor was asked for, in order
    QStringList refusedFiles;   // files OpenFileInEditor fails for
    int closedProjects = 0;     // calls of CloseCurrentProject
    QStringList openedProjects; // files OpenProjectFile was asked for

    bool CloseCurrentProject() override
    {
        ++closedProjects;
        return true;
    }
    bool OpenProjectFile(const QString &fileName) override
    {
        openedProjects << fileName;
        return true;
    }
    bool SaveFileByName(const QString &fileName) override
    {
        saved << fileName;
        return true;
    }
    bool OpenFileInEditor(const QString &fileName) override
    {
        openedInEditor << fileName;
        return !refusedFiles.contains(fileName);
    }
    bool ReloadFileByName(const QString &fileName) override;
    QWidget *ParentWindowHandle() override { return nullptr; }
    QString CurrentProjectName() override { return projectName; }
    int ProjectUnitCount() override { return int(units.size()); }
    QString ProjectUnitFile(int index) override { return units.value(index); }
    int ProjectFormCount() override { return int(forms.size()); }
    QString ProjectFormFile(int index) override { return forms.value(index); }
    QString CurrentEditorFile() override { return editorFile; }
    bool FileIsOpenInIde(const QString &) override { return false; }
    TIModuleInterface *ModuleOfFile(const QString &) override { return nullptr; }
    TIMainMenuIntf *IdeMainMenu() override { return nullptr; }
    bool AttachNotifier(TIAddInNotifier *) override { return true; }
    bool DetachNotifier(TIAddInNotifier *) override { return true; }
    QString IdeRegistryKey() override { return QStringLiteral("Software\\Borland\\Delphi\\3.0"); }

    // Stack objects: never deleted through Release.
    int Release() override { return 1; }
};

class ModelTest : public FreshSingletonsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates another database "name" in the temporary folder and registers it.
    QString createDatabase(const QString &name);
    // A session of the engine itself, for arranging the database.
    std::shared_ptr<IVSSDatabase> openAsAdmin(const QString &iniPath = QString());
    void addUser(const QString &name, const QString &password);
    // Adds a file with `content` to `project`, from a scratch folder.
    std::shared_ptr<IVSSItem> addFile(const std::shared_ptr<IVSSDatabase> &db, const QString &project,
                                      const QString &name, const QByteArray &content);
    std::shared_ptr<IVSSItem> makeProject(const std::shared_ptr<IVSSDatabase> &db, const QString &path);
    // Binds the project file `projectFile` in `folder` (relative to the
    // temporary folder) to `itemPath` of the main database, as a binding
    // file does, and returns the project made from it.
    std::unique_ptr<TQGTProject> boundProject(const QString &folder, const QString &itemPath,
                                              const QString &projectFile = QStringLiteral("Project1.dpr"));
    // Writes a local file (folders made as needed); returns its path.
    QString writeFile(const QString &relative, const QByteArray &content = "x");
    QString path(const QString &relative) const; // in the temporary folder
    // `file`, after making its folder.
    static QString inFolder(const QString &file);
    // Undoes the server class registration, as a broken installation would.
    void unregisterServer();

    QTemporaryDir dir;
    QString iniPath;      // the main test database, SourceSafe's current one
    QString serverFolder; // SourceSafe's program folder (SCCServerPath's)
    FakeIde ide;
    QByteArray savedEnvironment[3];
    bool hadEnvironment[3] = {};
};

} // namespace qgt::model::test
