#include "uQGTProjects.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "IdeInterfaces.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegProject.h"
#include "sourcesafe/uQGTAssert.h"
#include "sourcesafe/uQGTLogin.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/MessageDlg.h"
#include "win/FileNames.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char *Unit = "uQGTProjects";

int PCount = 0;

// Reports projects that were never freed when the library goes away.
struct LeakCheck {
    ~LeakCheck()
    {
        if (PCount != 0)
            ReportAssertionAtExit(QStringLiteral("PCount is ") + QString::number(PCount), Unit);
    }
} leakCheck;

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int askYesNoAll(const QString &text)
{
    using namespace qgt::vcl;
    return messageDlg(text, QGTGlobals().ProductName, mtConfirmation, mbYes | mbNo | mbYesToAll);
}

} // namespace

// ---------------------------------------------------------------------------
// TQGTProject

TQGTProject::TQGTProject(const QString &name) : Name(name)
{
    QGTAssert(name == name.trimmed(), QStringLiteral("Project name must be trimmed"), Unit);
    Bind();
}

TQGTProject::TQGTProject(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSDatabase> &database)
    : ProjectDatabase(database), ProjectItem(item)
{
    QGTAssert(item != nullptr, QStringLiteral("Project item must be given"), Unit);
    Name = qgt::win::joinPath(item->WorkingFilePath(), QStringLiteral("Default"));
}

TQGTProject::~TQGTProject() = default;

int &TQGTProject::Counter() { return PCount; }

int TQGTProject::LiveCount() { return PCount; }

std::shared_ptr<IVSSDatabase> TQGTProject::GetProjectDatabase() { return ProjectDatabase; }
std::shared_ptr<IVSSItem> TQGTProject::GetProjectItem() { return ProjectItem; }
bool TQGTProject::IsBound() { return ProjectItem != nullptr; }

void TQGTProject::Bind()
{
    if (Name.isEmpty())
        return;
    Settings = QGTRegFactory().CreateProjectSettings(Name);
    if (QFile::exists(Settings->OldBindingFileName()) && !QFile::exists(Settings->BindingFileName()))
        ConvertOldFile();

    const QString section = Settings->BindingSection();
    QString pathSection = section;
    QString path = Settings->ReadBindingPath(section);
    if (path.isEmpty()) {
        pathSection = QStringLiteral("Default");
        path = Settings->ReadBindingPath(pathSection);
    }
    if (path.isEmpty()) {
        const QStringList sections = Settings->BindingSections();
        pathSection = sections.isEmpty() ? QString() : sections.first();
        if (!pathSection.isEmpty())
            path = Settings->ReadBindingPath(pathSection);
    }
    if (path.isEmpty())
        return;
    // The database of the binding the path came from, unless this project's
    // own section names one: a folder's "Default" binding means its database,
    // not whichever database happens to be current.
    QString iniPath = Settings->ReadBindingDatabase(section);
    if (iniPath.isEmpty() && pathSection != section)
        iniPath = Settings->ReadBindingDatabase(pathSection);

    ProjectDatabase = QGTFactory().CreateLogin()->Login(iniPath);
    if (!ProjectDatabase)
        return;
    try {
        ProjectItem = ProjectDatabase->LookUpItem(path, false);
    } catch (const EVSSAutomationError &) {
        ProjectItem.reset();
        return;
    }
    try {
        Settings->WriteBinding(path, ProjectDatabase->IniFilePath());
    } catch (const std::runtime_error &) {
        // A project in a folder we may not write to stays bound; writing the
        // binding back only records what was found.
    }
}

void TQGTProject::ConvertOldFile()
{
    using namespace qgt::vcl;
    if (!Settings->ReadAutoConvert()) {
        const int answer =
            askYesNoAll(QStringLiteral("This project was managed by an old version of ") + QGTGlobals().ProductName
                        + u'\r' + QStringLiteral("Would you like to convert it to the new version?"));
        if (answer == mrYesToAll)
            Settings->WriteAutoConvert(true);
        else if (answer != mrYes)
            return;
    }
    QString path;
    QString iniPath;
    if (!Settings->ReadOldBinding(path, iniPath))
        return;
    if (path.startsWith(u'$'))
        path.remove(0, 1);
    Settings->WriteBinding(path, iniPath);

    bool remove = Settings->ReadAutoDelete();
    if (!remove) {
        const int answer = askYesNoAll(QStringLiteral("Delete old Quillgate file?"));
        if (answer == mrYesToAll)
            Settings->WriteAutoDelete(true);
        remove = answer == mrYes || answer == mrYesToAll;
    }
    if (remove)
        Settings->DeleteOldBindingFile();
}

void TQGTProject::SetBinding(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSDatabase> &database)
{
    QGTAssert(item != nullptr, QStringLiteral("Project item must be given"), Unit);
    ProjectItem = item;
    ProjectDatabase = database;
    QGTRegFactory().CreateProjectSettings(Name)->WriteBinding(item->ItemPath(),
                                                              database ? database->IniFilePath() : QString());
}

// ---------------------------------------------------------------------------
// TQGTProjects

TQGTProjects::TQGTProjects() = default;
TQGTProjects::~TQGTProjects()
{
    // The newest first, as they were met.
    while (!m_projects.empty())
        m_projects.pop_back();
}

TQGTProject *TQGTProjects::ProjectAt(int index)
{
    if (index < 0 || index >= ProjectCount())
        return nullptr;
    return m_projects[size_t(index)].get();
}

int TQGTProjects::ProjectCount() { return int(m_projects.size()); }

int TQGTProjects::AddProject(std::unique_ptr<TQGTProject> project)
{
    if (!project)
        return -1;
    m_projects.push_back(std::move(project));
    return ProjectCount() - 1;
}

// ---------------------------------------------------------------------------
// TQGTActiveProjects

TQGTActiveProjects::TQGTActiveProjects(TIToolServices *services) : Services(services) {}

TQGTActiveProjects::~TQGTActiveProjects() { ClearProjects(); }

int TQGTActiveProjects::AddProject(std::unique_ptr<TQGTProject> project)
{
    if (!project)
        return -1;
    TQGTProject *added = project.get();
    auto same = std::find_if(m_projects.begin(), m_projects.end(),
                             [&](const auto &p) { return sameName(p->Name, added->Name); });
    if (same != m_projects.end()) {
        if (Current == same->get())
            Current = added;
        m_projects.erase(same);
    }
    return TQGTProjects::AddProject(std::move(project));
}

bool TQGTActiveProjects::IsOtherProject(const QString &name)
{
    const QString ideProject = Services ? Services->CurrentProjectName() : QString();
    return name.isEmpty() || name != ideProject;
}

TQGTProject *TQGTActiveProjects::ActiveProject()
{
    if (!Current || IsOtherProject(Current->Name))
        Activate(Services ? Services->CurrentProjectName() : QString());
    return Current;
}

void TQGTActiveProjects::Activate(const QString &name)
{
    if (name.isEmpty()) {
        Current = nullptr;
        return;
    }
    TQGTProject *found = nullptr;
    for (const auto &project : m_projects)
        if (sameName(project->Name, name)) {
            found = project.get();
            break;
        }
    if (!found)
        found = ProjectAt(AddProject(QGTFactory().CreateProjectByName(name)));
    Current = found;
    if (Current && Current->IsBound()) {
        try {
            Current->ProjectDatabase->SetActiveProjectPath(Current->ProjectItem->ItemPath());
        } catch (const EVSSAutomationError &) {
            // Only a convenience for SourceSafe's own programs; the binding
            // stands whether or not the database takes it.
        }
    }
}

void TQGTActiveProjects::ClearProjects()
{
    Current = nullptr;
    while (!m_projects.empty())
        m_projects.pop_back();
}

// ---------------------------------------------------------------------------
// Local file to SourceSafe item

TQGTItemLocation LocateLocalFile(TQGTProject &project, const QString &localPath)
{
    TQGTItemLocation location;
    if (!project.IsBound())
        return location;
    const QString projectFolder = qgt::win::extractFileDir(project.Name);
    const QString fileFolder = qgt::win::extractFileDir(localPath);
    // The root project's path ends in "/" already ("$/").
    const QString projectPath = IncludeTrailingSlash(project.ProjectItem->ItemPath());
    QString path;
    if (sameName(fileFolder, projectFolder)) {
        path = projectPath + qgt::win::extractFileName(localPath);
    } else {
        const QString relative = RelativeItemPath(IncludeTrailingSlash(projectFolder), localPath);
        path = LocalToItemPath(projectPath + relative);
        if (relative.contains(QStringLiteral("..")))
            path = ResolveParentSteps(path);
    }
    if (path.startsWith(u'$'))
        path.remove(0, 1);
    location.ItemPathNoRoot = path;
    if (path.contains(QStringLiteral("..")))
        return location; // above the SourceSafe root: not in SourceSafe
    try {
        auto item = project.ProjectDatabase->LookUpItem(path, false);
        if (item && item->ItemKind() != VSSITEM_PROJECT)
            location.Item = item;
    } catch (const EVSSAutomationError &) {
        // Not there (yet).
    }
    return location;
}

bool NeedsFolderBinding(TQGTProject &project, const TQGTItemLocation &location)
{
    const QString &path = location.ItemPathNoRoot;
    if (path.isEmpty() || path.contains(QStringLiteral("..")) || !project.ProjectDatabase)
        return true;
    QString parent = PathBeforeLastDelimiter(path);
    if (parent.isEmpty())
        parent = QStringLiteral("$/");
    try {
        project.ProjectDatabase->LookUpItem(parent, false);
        return false;
    } catch (const EVSSAutomationError &) {
        return true;
    }
}
