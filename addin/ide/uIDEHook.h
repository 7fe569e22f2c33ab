// TIDEHook: notices, for the whole IDE, when an editor window or the project
// manager window is activated and gives it the add-in's component - the
// editor integration (TEditHookComp) on an editor window while the option
// "UseEI" is on, a TProjectHookComp on the project manager - each named
// "EditorHookComp", so a window gets at most one. It also follows the
// settings-changed notice the options command posts, re-reading "UseEI".
//
// The IDE's windows are watched through an event filter on the application
// (the thread's window-procedure hook of the IDE this add-in was made for):
// window activation not caused by a mouse click, and the settings-changed
// event. At most one TIDEHook exists; a second is an assertion failure.
//
// Ownership: made by the factory (CreateIdeHook) for the client, which owns
// it. The active lists are the client's; the file commands are owned. The
// components it makes belong to their windows and die with them - or with
// the hook, whichever goes first: their code lives in the add-in's library,
// which the IDE unloads after releasing the client, while its windows
// (the project manager) may live on.
// Errors: exceptions while handling an event go to the exception handler
// with the hook as sender; the event goes on to the IDE regardless.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;
class TQGTActiveFiles;
class TQGTActiveProjects;
class TQGTFilesCommands;

// Marks the project manager window as seen; nothing more.
class TProjectHookComp : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uIDEHook")
public:
    explicit TProjectHookComp(QWidget *owner);
};

class TIDEHook : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uIDEHook")
public:
    TIDEHook(TQGTActiveFiles *activeFiles, TQGTActiveProjects *activeProjects);
    ~TIDEHook() override;

    // Gives the window with this handle its component, when it is an editor
    // window or the project manager and has none yet.
    void AttachToWindow(QWidget *window);

    // The one hook, or none.
    static TIDEHook *Instance();

    TQGTActiveFiles *ActiveFiles;       // not owned
    TQGTActiveProjects *ActiveProjects; // not owned
    std::unique_ptr<TQGTFilesCommands> FilesCommands;
    bool EditorIntegration = true; // copy of "UseEI"

    static QString HookComponentName() { return QStringLiteral("EditorHookComp"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadEditorIntegration();

    QList<QPointer<QObject>> m_attached; // the components made, while they live
};
