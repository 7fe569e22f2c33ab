// Project binding: which SourceSafe project (in which database) an IDE
// project, or a plain folder, belongs to.
//
// TQGTProject holds one binding with its open database. A project made by
// name reads its binding file ("vss.qgt" in its folder, converting an old
// ".vss" file first) and logs in once, when it is made; a project made from
// a SourceSafe item is bound to that item and has no binding file.
// TQGTProjects owns a list of projects; TQGTActiveProjects keeps every
// project met since the add-in was loaded and knows the IDE's current one.
//
// Errors: a missing binding, a database that cannot be opened or a SourceSafe
// project that no longer exists leave a project unbound without a message.
// Making a project with an untrimmed name, or SetBinding without an item, is
// a programming error (EAssertionFailed). Projects are made by the central
// factory (CreateProjectByName, CreateProjectFromItems); their makers own them.
#pragma once

#include "sourcesafe/uQGTLiveCounter.h"

#include "SSAuto.h"

#include <QString>
#include <memory>
#include <vector>

class TIToolServices;
class TRegProject;

class TQGTProject {
public:
    // Binds the IDE project file (or folder, ending in a separator) `name`.
    explicit TQGTProject(const QString &name);
    // Bound to a SourceSafe project item: Name := its working folder + "/Default".
    TQGTProject(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSDatabase> &database);
    virtual ~TQGTProject();
    TQGTProject(const TQGTProject &) = delete;
    TQGTProject &operator=(const TQGTProject &) = delete;

    virtual std::shared_ptr<IVSSDatabase> GetProjectDatabase();
    virtual std::shared_ptr<IVSSItem> GetProjectItem();
    virtual bool IsBound();

    // Binds to `item` of `database` and writes the binding file of Name.
    void SetBinding(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSDatabase> &database);

    QString Name;                                  // project file, "folder/", or "folder/Default"
    std::shared_ptr<IVSSDatabase> ProjectDatabase; // may be none
    std::shared_ptr<IVSSItem> ProjectItem;         // the bound SourceSafe project; may be none
    std::unique_ptr<TRegProject> Settings;         // over the binding file; none for item bindings

    // Projects alive now, for the leak check at unload.
    static int LiveCount();

private:
    static int &Counter();
    void Bind();
    void ConvertOldFile();

    TQGTLiveCounter m_live{Counter()};
};

class TQGTProjects {
public:
    TQGTProjects();
    virtual ~TQGTProjects();
    TQGTProjects(const TQGTProjects &) = delete;
    TQGTProjects &operator=(const TQGTProjects &) = delete;

    virtual TQGTProject *ProjectAt(int index);
    virtual int ProjectCount();
    // Takes the project; answers its index, -1 for none.
    virtual int AddProject(std::unique_ptr<TQGTProject> project);

protected:
    std::vector<std::unique_ptr<TQGTProject>> m_projects;
};

class TQGTActiveProjects : public TQGTProjects {
public:
    explicit TQGTActiveProjects(TIToolServices *services);
    ~TQGTActiveProjects() override;

    // Replaces a project of the same name (letter case ignored); a replaced
    // current project is succeeded by the new one.
    int AddProject(std::unique_ptr<TQGTProject> project) override;
    // True when `name` is empty or not exactly the IDE's current project.
    virtual bool IsOtherProject(const QString &name);
    // The IDE's current project, bound on first meeting; none without one.
    virtual TQGTProject *ActiveProject();
    // Frees every project, the newest first, and forgets the current one.
    virtual void ClearProjects();

    TIToolServices *Services;       // not owned
    TQGTProject *Current = nullptr; // an entry of the list, or none

private:
    void Activate(const QString &name);
};

// Where a local file of a bound project lives in SourceSafe (steps that the
// item model runs, first against the file's project and then, when that finds
// nothing, against a binding of the file's folder).
struct TQGTItemLocation {
    QString ItemPathNoRoot;         // computed path without "$"; empty when none could be computed
    std::shared_ptr<IVSSItem> Item; // the file item there; none when absent, a project or an error
};
TQGTItemLocation LocateLocalFile(TQGTProject &project, const QString &localPath);
// True when the folder-binding fallback should be tried for a file that was
// not found at `location`: no path, a path that climbs above the root, or a
// parent project that does not exist.
bool NeedsFolderBinding(TQGTProject &project, const TQGTItemLocation &location);
