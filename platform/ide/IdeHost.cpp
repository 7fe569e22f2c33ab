#include "IdeHost.h"

#include "EditWindow.h"
#include "FormDesigner.h"
#include "HostModule.h"
#include "MainWindow.h"
#include "ProjectManager.h"
#include "ToolServices.h"
#include "VersionControl.h"
#include "vcl/Application.h"
#include "vcl/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

namespace qgt::ide {

namespace {
QString absolute(const QString &fileName)
{
    return fileName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}
} // namespace

IdeHost::IdeHost(Personality personality, QObject *parent) : QObject(parent), m_personality(personality)
{
    m_mainWindow = new MainWindow(*this);
    m_projectManager = new TProjectManager();
    connect(m_projectManager, &TProjectManager::openRequested, this, [this](const QString &file) { openFile(file); });
    m_vcs = std::make_unique<VersionControl>(*this);
    vcl::Application::instance().setMainForm(m_mainWindow);
    vcl::Application::instance().setTitle(m_personality.name());
    vcl::setModalOwner(m_mainWindow);
}

IdeHost::~IdeHost() { shutdown(); }

TIToolServices *IdeHost::createToolServices() { return new ToolServices(this); }

bool IdeHost::loadVersionControl() { return m_vcs->load(); }

void IdeHost::pollVersionControl() { m_vcs->poll(); }

void IdeHost::showError(const QString &text)
{
    vcl::messageBox(text, m_personality.name(), vcl::MB_OK | vcl::MB_ICONSTOP);
}

// ---------------------------------------------------------------------------
// Projects

QString IdeHost::projectFile() const { return m_project ? m_project->fileName() : QString(); }

bool IdeHost::openProject(const QString &name)
{
    const QString fileName = absolute(name);
    if (!m_personality.isProjectFile(fileName)) {
        showError(QStringLiteral("%1 is not a %2 project file.")
                      .arg(QDir::toNativeSeparators(fileName), m_personality.name()));
        return false;
    }
    if (!QFileInfo::exists(fileName)) {
        showError(QStringLiteral("File %1 not found.").arg(QDir::toNativeSeparators(fileName)));
        return false;
    }
    if (m_project && sameFile(m_project->fileName(), fileName))
        return true;
    if (!fileNotification(fnProjectOpening, fileName))
        return false;
    if (!closeProject())
        return false;
    QString error;
    HostModule *module = createModule(fileName, true, &error);
    if (!module) {
        showError(error);
        return false;
    }
    m_project = module;
    m_model.reset();
    // Any change of the project's text (an edit, setText, a reload) makes the
    // model be parsed again when next asked.
    connect(module->document(), &QTextDocument::contentsChanged, this, [this] { m_model.reset(); });
    refreshProjectManager();
    fileNotification(fnProjectOpened, fileName);
    m_vcs->projectChanged();
    Q_EMIT projectChanged();
    return true;
}

bool IdeHost::closeProject()
{
    if (!m_project)
        return true;
    const QString fileName = m_project->fileName();
    if (!fileNotification(fnProjectClosing, fileName))
        return false;
    if (!closeAllFiles(true))
        return false;
    if (m_project->isModified()) {
        const int answer =
            vcl::messageBox(QStringLiteral("Save changes to project %1?").arg(QFileInfo(fileName).completeBaseName()),
                            m_personality.name(), vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
        if (answer == vcl::mrCancel)
            return false;
        QString error;
        if (answer == vcl::mrYes && !m_project->save(false, &error)) {
            showError(error);
            return false;
        }
    }
    destroyModule(m_project);
    m_project = nullptr;
    m_model.reset();
    refreshProjectManager();
    m_vcs->projectChanged();
    Q_EMIT projectChanged();
    return true;
}

qint64 IdeHost::projectSourceStamp() const
{
    if (!m_project || m_personality.kind() == Personality::Delphi3)
        return 0;
    const QFileInfo info(m_project->fileName());
    const QFileInfo source(info.dir().filePath(info.completeBaseName() + u".cpp"_qs));
    return source.exists() ? source.lastModified().toMSecsSinceEpoch() ^ (source.size() << 40) : -1;
}

const ProjectModel &IdeHost::projectModel() const
{
    static const ProjectModel none;
    if (!m_project)
        return none;
    const qint64 stamp = projectSourceStamp();
    if (m_model && stamp == m_modelSourceStamp)
        return *m_model;
    const QString dir = QFileInfo(m_project->fileName()).absolutePath();
    QVector<ProjectEntry> units;
    if (m_personality.kind() == Personality::Delphi3) {
        units = delphi::parse(m_project->text(), dir);
    } else {
        units = cbuilder::parse(m_project->text(), dir);
        const QFileInfo info(m_project->fileName());
        cbuilder::readFormNames(units, info.dir().filePath(info.completeBaseName() + u".cpp"_qs));
    }
    m_model.emplace(m_project->fileName(), std::move(units));
    m_modelSourceStamp = stamp;
    return *m_model;
}

bool IdeHost::writeProjectText(const QString &text)
{
    m_project->setText(text);
    refreshProjectManager();
    QString error;
    if (!m_project->save(true, &error)) {
        showError(error + u"\nThe change stays in the project until it can be saved."_qs);
        return false;
    }
    return true;
}

bool IdeHost::addToProject(const QString &name)
{
    const QString fileName = absolute(name);
    if (!m_project || fileName.isEmpty())
        return false;
    if (projectModel().hasUnitFile(fileName))
        return true;
    const QString dir = QFileInfo(m_project->fileName()).absolutePath();
    const QString form = formFileFor(fileName);
    const QString text =
        m_personality.kind() == Personality::Delphi3
            ? delphi::addUnit(m_project->text(), dir, fileName, form.isEmpty() ? QString() : formNameOfFile(form))
            : cbuilder::addUnit(m_project->text(), dir, fileName, !form.isEmpty());
    writeProjectText(text);
    fileNotification(fnAddedToProject, fileName);
    return true;
}

bool IdeHost::removeFromProject(const QString &name)
{
    const QString fileName = absolute(name);
    if (!m_project)
        return false;
    const QString dir = QFileInfo(m_project->fileName()).absolutePath();
    const QString before = m_project->text();
    const QString text = m_personality.kind() == Personality::Delphi3 ? delphi::removeUnit(before, dir, fileName)
                                                                      : cbuilder::removeUnit(before, dir, fileName);
    if (text == before)
        return false;
    writeProjectText(text);
    fileNotification(fnRemovedFromProject, fileName);
    return true;
}

void IdeHost::refreshProjectManager()
{
    m_projectManager->showProject(projectFile(), projectUnits());
    m_mainWindow->updateTitle();
}

// ---------------------------------------------------------------------------
// Files

HostModule *IdeHost::createModule(const QString &fileName, bool isProject, QString *error)
{
    auto *module = new HostModule(fileName, isProject);
    if (!module->load(error)) {
        delete module;
        return nullptr;
    }
    module->setControlsLocked(m_locked);
    module->onCloseQuery = [this, module] {
        // Closing the editor window closes the file; the project's source
        // window only hides, the project stays open. The window is inside
        // its own close event here, so it is deleted later.
        if (module->isProject())
            return true;
        module->setDeferWindowDeletion(true);
        if (!closeFile(module, true)) {
            module->setDeferWindowDeletion(false);
            return false;
        }
        return true;
    };
    connect(module, &HostModule::editorActivated, this, [this](HostModule *m) {
        if (m_current != m) {
            m_current = m;
            Q_EMIT currentEditorChanged();
        }
        m->notify(ncEditorSelected);
    });
    connect(module, &HostModule::designerActivated, this, [](HostModule *m) { m->notify(ncFormSelected); });
    m_modules.push_back(module);
    return module;
}

void IdeHost::destroyModule(HostModule *module)
{
    module->notify(ncModuleDeleted);
    std::erase(m_modules, module);
    m_recent.removeAll(module->fileName());
    m_recent.prepend(module->fileName());
    while (m_recent.size() > 10)
        m_recent.removeLast();
    if (m_current == module) {
        m_current = nullptr;
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
            if (!(*it)->isProject()) {
                m_current = *it;
                break;
            }
        Q_EMIT currentEditorChanged();
    }
    delete module;
}

HostModule *IdeHost::openFile(const QString &name)
{
    const QString fileName = absolute(name);
    if (HostModule *open = moduleOf(fileName)) {
        activateEditor(open);
        return open;
    }
    if (m_personality.isProjectFile(fileName)) {
        if (!openProject(fileName))
            return nullptr;
        activateEditor(m_project);
        return m_project;
    }
    if (!QFileInfo::exists(fileName)) {
        showError(QStringLiteral("File %1 not found.").arg(QDir::toNativeSeparators(fileName)));
        return nullptr;
    }
    if (!fileNotification(fnFileOpening, fileName))
        return nullptr;
    QString error;
    HostModule *module = createModule(fileName, false, &error);
    if (!module) {
        showError(error);
        return nullptr;
    }
    if (module->hasForm())
        module->showDesigner();
    activateEditor(module);
    fileNotification(fnFileOpened, fileName);
    return module;
}

bool IdeHost::closeFile(HostModule *module, bool askToSave)
{
    if (!module)
        return false;
    if (module->isProject())
        return closeProject();
    if (askToSave && module->isModified()) {
        const int answer =
            vcl::messageBox(QStringLiteral("Save changes to %1?").arg(QFileInfo(module->fileName()).fileName()),
                            m_personality.name(), vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
        if (answer == vcl::mrCancel)
            return false;
        QString error;
        if (answer == vcl::mrYes && !module->save(false, &error)) {
            showError(error);
            return false;
        }
    }
    if (!fileNotification(fnFileClosing, module->fileName()))
        return false;
    destroyModule(module);
    return true;
}

bool IdeHost::closeAllFiles(bool askToSave)
{
    const std::vector<HostModule *> snapshot = m_modules;
    for (HostModule *module : snapshot)
        if (!module->isProject() && std::find(m_modules.begin(), m_modules.end(), module) != m_modules.end())
            if (!closeFile(module, askToSave))
                return false;
    return true;
}

HostModule *IdeHost::moduleOf(const QString &name) const
{
    const QString fileName = absolute(name);
    for (HostModule *module : m_modules)
        if (module->fileName() == fileName)
            return module;
    for (HostModule *module : m_modules)
        if (sameFile(module->fileName(), fileName))
            return module;
    return nullptr;
}

QList<HostModule *> IdeHost::modules() const { return QList<HostModule *>(m_modules.begin(), m_modules.end()); }

bool IdeHost::saveFile(const QString &fileName)
{
    HostModule *module = moduleOf(fileName);
    if (!module)
        return true;
    QString error;
    if (!module->save(false, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    if (module->isProject())
        refreshProjectManager();
    return true;
}

bool IdeHost::reloadFile(const QString &fileName)
{
    HostModule *module = moduleOf(fileName);
    if (!module)
        return true;
    QString error;
    if (!module->reload(&error)) {
        qWarning().noquote() << error;
        return false;
    }
    if (module->isProject())
        refreshProjectManager();
    return true;
}

QString IdeHost::currentEditorFile() const { return m_current ? m_current->fileName() : QString(); }

void IdeHost::activateEditor(HostModule *module)
{
    if (module)
        module->showSource();
}

// ---------------------------------------------------------------------------
// Notifiers

bool IdeHost::attachNotifier(TIAddInNotifier *notifier)
{
    if (!notifier || m_notifiers.contains(notifier))
        return false;
    m_notifiers.append(notifier);
    return true;
}

bool IdeHost::detachNotifier(TIAddInNotifier *notifier) { return m_notifiers.removeOne(notifier); }

bool IdeHost::fileNotification(TFileNotification code, const QString &fileName)
{
    bool cancelled = false;
    const QList<TIAddInNotifier *> snapshot = m_notifiers;
    for (TIAddInNotifier *notifier : snapshot) {
        if (!m_notifiers.contains(notifier))
            continue;
        bool cancel = false;
        try {
            notifier->FileNotification(code, fileName, cancel);
        } catch (...) {
            vcl::Application::instance().handleException(this, std::current_exception());
        }
        cancelled = cancelled || cancel;
    }
    return !cancelled;
}

void IdeHost::setControlsLocked(bool locked)
{
    m_locked = locked;
    for (HostModule *module : m_modules)
        module->setControlsLocked(locked);
}

// ---------------------------------------------------------------------------

void IdeHost::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // As at the IDE's exit: the files and the project close (the add-in sees
    // them go), then the version-control client is released.
    const std::vector<HostModule *> snapshot = m_modules;
    for (HostModule *module : snapshot) {
        if (module->isProject())
            continue;
        fileNotification(fnFileClosing, module->fileName());
        destroyModule(module);
    }
    if (m_project) {
        fileNotification(fnProjectClosing, m_project->fileName());
        destroyModule(m_project);
        m_project = nullptr;
        m_vcs->projectChanged();
    }
    m_vcs->release();
    delete m_projectManager;
    m_projectManager = nullptr;
    if (vcl::Application::instance().mainForm() == m_mainWindow)
        vcl::Application::instance().setMainForm(nullptr);
    if (vcl::modalOwner() == m_mainWindow)
        vcl::setModalOwner(nullptr);
    delete m_mainWindow;
    m_mainWindow = nullptr;
}

} // namespace qgt::ide
