#include "uIDEHook.h"

#include "core/uQGTFactory.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "ide/uEditHookComp.h"
#include "ide/uQGTCommandsFactory.h"
#include "operations/uQGTFilesCommands.h"
#include "operations/uQGTSettingsChanged.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "sourcesafe/uQGTAssert.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace {

TIDEHook *TheHook = nullptr; // the one instance, or none
bool HookInstalled = false;  // the application's event filter is in place

// Activation states of the IDE's activation message.
constexpr int WA_ACTIVE = 1;      // activated other than by a mouse click
constexpr int WA_CLICKACTIVE = 2; // activated by a mouse click

int ActivationState() { return QGuiApplication::mouseButtons() != Qt::NoButton ? WA_CLICKACTIVE : WA_ACTIVE; }

bool HasHookComponent(QWidget *window)
{
    return window->findChild<QObject *>(TIDEHook::HookComponentName(), Qt::FindDirectChildrenOnly) != nullptr;
}

bool ClassIs(QWidget *window, const char *name)
{
    return QString::fromLatin1(window->metaObject()->className()).compare(QLatin1String(name), Qt::CaseInsensitive)
           == 0;
}

} // namespace

TProjectHookComp::TProjectHookComp(QWidget *owner) : QObject(owner) {}

TIDEHook::TIDEHook(TQGTActiveFiles *activeFiles, TQGTActiveProjects *activeProjects)
    : ActiveFiles(activeFiles), ActiveProjects(activeProjects)
{
    QGTAssert(TheHook == nullptr, QStringLiteral("EditHook created more than once"), "uIDEHook");
    FilesCommands = QGTCommandsFactory().CreateFilesCommands();
    // Every event of the IDE's (the one GUI) thread passes the application's filters.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        HookInstalled = true;
    }
    TheHook = this;
    ReadEditorIntegration();
}

TIDEHook::~TIDEHook()
{
    if (HookInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    HookInstalled = false;
    for (const QPointer<QObject> &component : m_attached)
        delete component.data();
    if (TheHook == this)
        TheHook = nullptr;
}

TIDEHook *TIDEHook::Instance() { return TheHook; }

void TIDEHook::ReadEditorIntegration() { EditorIntegration = QGTRegFactory().CreateOptionsSettings()->ReadUseEI(); }

bool TIDEHook::eventFilter(QObject *watched, QEvent *event)
{
    // The event always goes on to its receiver; the hook only looks.
    try {
        if (event->type() == kSettingsChangedEvent) {
            ReadEditorIntegration();
        } else if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
                   && static_cast<QWidget *>(watched)->isWindow() && ActivationState() == WA_ACTIVE && TheHook) {
            TheHook->AttachToWindow(static_cast<QWidget *>(watched));
        }
    } catch (...) {
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
    return false;
}

void TIDEHook::AttachToWindow(QWidget *window)
{
    // The form with that handle: the active one, else the first of the
    // application's windows.
    QWidget *form = nullptr;
    if (QApplication::activeWindow() == window) {
        form = window;
    } else {
        for (QWidget *candidate : QApplication::topLevelWidgets())
            if (candidate == window) {
                form = candidate;
                break;
            }
    }
    if (!form)
        return;
    m_attached.removeIf([](const QPointer<QObject> &component) { return component.isNull(); });
    if (ClassIs(form, "TEDITWINDOW")) {
        if (!EditorIntegration || HasHookComponent(form))
            return;
        TEditHookComp *hook = QGTFactory().CreateEditHook(form);
        m_attached.append(hook);
        try {
            hook->AttachToEditor(ActiveFiles, ActiveProjects, FilesCommands.get());
        } catch (...) {
            // The name marks the window as done even when attaching failed,
            // so a broken editor is not attacked again at every activation.
            hook->setObjectName(HookComponentName());
            throw;
        }
        hook->setObjectName(HookComponentName());
    } else if (ClassIs(form, "TPROJECTMANAGER") && !HasHookComponent(form)) {
        TProjectHookComp *hook = QGTFactory().CreateProjectHook(form);
        m_attached.append(hook);
        hook->setObjectName(HookComponentName());
    }
}
