// TEditHookComp: the add-in's component on an IDE editor window, made by the
// IDE hook (through the factory's CreateEditHook) when an editor window is
// activated with the editor integration switched on, and named
// "EditorHookComp" so that the window gets at most one. The window owns it.
//
// The editor integration itself (status panel, popup sub-menu, check-out on
// the first keystroke) lands with its own unit; until then AttachToEditor
// keeps what it is given and attaches nothing to the window, so the hook's
// bookkeeping is complete while the editor is left as the IDE made it.
#pragma once

#include <QObject>

class QWidget;
class TQGTActiveFiles;
class TQGTActiveProjects;
class TQGTFilesCommands;

class TEditHookComp : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uEditHookComp")
public:
    explicit TEditHookComp(QWidget *owner);
    ~TEditHookComp() override;

    // True when the editor shows the current file as read-only.
    virtual bool IsReadOnlyEditor();
    // Called once right after construction; none of the arguments is owned.
    virtual void AttachToEditor(TQGTActiveFiles *activeFiles, TQGTActiveProjects *activeProjects,
                                TQGTFilesCommands *filesCommands);

    TQGTActiveFiles *ActiveFiles = nullptr;
    TQGTActiveProjects *ActiveProjects = nullptr;
    TQGTFilesCommands *FilesCommands = nullptr;
    QWidget *EditorWindow = nullptr; // the owner
};
