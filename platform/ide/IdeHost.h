// The IDE: the main window with its menus, the open project, one module per
// open file with its editor window, the project manager, the add-in
// notifiers, and the version-control manager named in the registry.
// Everything runs on the GUI thread. Errors the user should see are shown
// through the UI seam (message boxes); operations answer false.
//
// Notifications, in the order the IDE sends them:
// - opening a project: fnProjectOpening (cancel stops), the previous project
//   is closed first, fnProjectOpened, then the client's NotifyProjectChanged;
// - opening a file: fnFileOpening (cancel stops), fnFileOpened;
// - closing a file: fnFileClosing (cancel keeps it), module notifier code 0;
// - closing the project: fnProjectClosing (cancel keeps it), every open file
//   closes as above, the project module goes (code 0), NotifyProjectChanged;
// - adding / removing a file: fnAddedToProject / fnRemovedFromProject.
#pragma once

#include "HostModule.h"
#include "Personality.h"
#include "ProjectModel.h"
#include "ProjectSource.h"
#include "IdeInterfaces.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class TProjectManager;
class TAppBuilder;

namespace qgt::ide {

class HostModule;
using MainWindow = ::TAppBuilder;
class VersionControl;

class IdeHost : public QObject {
    Q_OBJECT
public:
    explicit IdeHost(Personality personality, QObject *parent = nullptr);
    ~IdeHost() override; // shuts down if not done yet

    const Personality &personality() const { return m_personality; }
    MainWindow *mainWindow() const { return m_mainWindow; }
    TProjectManager *projectManager() const { return m_projectManager; }
    VersionControl *versionControl() const { return m_vcs.get(); }

    // The tool services the host hands to its version-control manager (a new
    // reference each time; the caller frees it).
    TIToolServices *createToolServices();

    // Loads the version-control manager named in the registry; false (with
    // the reason in the debug output) when there is none or it fails.
    bool loadVersionControl();
    // What the IDE does when it idles: asks the client for its verb count.
    void pollVersionControl();

    // Projects.
    bool openProject(const QString &fileName);
    bool closeProject(); // true when no project is open afterwards
    QString projectFile() const;
    // Parsed from the project's text, once per change of it (see ProjectModel.h).
    QVector<ProjectEntry> projectUnits() const { return projectModel().units(); }
    QStringList projectUnitFiles() const { return projectModel().unitFiles(); } // the project file, then each unit
    QStringList projectFormFiles() const { return projectModel().formFiles(); }
    const ProjectModel &projectModel() const;
    bool addToProject(const QString &fileName);
    bool removeFromProject(const QString &fileName);

    // Files.
    HostModule *openFile(const QString &fileName); // opens or brings to front
    bool closeFile(HostModule *module, bool askToSave);
    bool closeAllFiles(bool askToSave);
    HostModule *moduleOf(const QString &fileName) const; // nullptr when not open
    QList<HostModule *> modules() const;
    bool saveFile(const QString &fileName);   // true when not open
    bool reloadFile(const QString &fileName); // true when not open
    HostModule *currentModule() const { return m_current; }
    QString currentEditorFile() const;
    void activateEditor(HostModule *module);
    QStringList recentFiles() const { return m_recent; } // most recently closed first

    // Add-in notifiers (not owned).
    bool attachNotifier(TIAddInNotifier *notifier);
    bool detachNotifier(TIAddInNotifier *notifier);
    // Sends a file notification; true unless a notifier cancelled.
    bool fileNotification(TFileNotification code, const QString &fileName);

    // Controls lock of the form designer (Edit|Lock Controls).
    bool controlsLocked() const { return m_locked; }
    void setControlsLocked(bool locked);

    // Closes everything without asking, releases the version-control client
    // and unloads its library. Safe to call twice.
    void shutdown();

Q_SIGNALS:
    void projectChanged();
    void currentEditorChanged();

private:
    HostModule *createModule(const QString &fileName, bool isProject, QString *error);
    void destroyModule(HostModule *module);
    void refreshProjectManager();
    bool writeProjectText(const QString &text);
    // Stamp of the C++Builder project source whose form names the model holds.
    qint64 projectSourceStamp() const;
    void showError(const QString &text);

    Personality m_personality;
    MainWindow *m_mainWindow = nullptr;
    TProjectManager *m_projectManager = nullptr;
    std::vector<HostModule *> m_modules; // owned
    QPointer<HostModule> m_project;
    mutable std::optional<ProjectModel> m_model; // none: to be parsed again
    mutable qint64 m_modelSourceStamp = 0;
    QPointer<HostModule> m_current;
    QList<TIAddInNotifier *> m_notifiers;
    std::unique_ptr<VersionControl> m_vcs;
    QStringList m_recent;
    bool m_locked = false;
    bool m_shutDown = false;
};

} // namespace qgt::ide
