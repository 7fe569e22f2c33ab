#include "uEditHookComp.h"

#include <QWidget>

TEditHookComp::TEditHookComp(QWidget *owner) : QObject(owner), EditorWindow(owner) {}

TEditHookComp::~TEditHookComp() = default;

bool TEditHookComp::IsReadOnlyEditor() { return false; }

void TEditHookComp::AttachToEditor(TQGTActiveFiles *activeFiles, TQGTActiveProjects *activeProjects,
                                   TQGTFilesCommands *filesCommands)
{
    ActiveFiles = activeFiles;
    ActiveProjects = activeProjects;
    FilesCommands = filesCommands;
}
