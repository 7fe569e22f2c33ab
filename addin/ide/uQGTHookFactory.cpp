/*
 * Defines the central factory's hook and notifier products, each built new from its arguments. The
 * notifier and the edit and project hooks come back as raw pointers, the IDE hook as a unique_ptr,
 * and the B3 factory makes a TB3EditHookComp instead of the plain edit hook.
 */
#include "core/uQGTFactory.h"
#include "ide/uEditHookComp.h"
#include "ide/uIDEHook.h"
#include "ide/uQGTNotifier.h"

TQGTNotifier *TQGTFactory::CreateNotifier(TQGTActiveProjects *projects, TQGTActiveFiles *files)
{
    return new TQGTNotifier(projects, files);
}

std::unique_ptr<TIDEHook> TQGTFactory::CreateIdeHook(TQGTActiveFiles *files, TQGTActiveProjects *projects)
{
    return std::make_unique<TIDEHook>(files, projects);
}

TEditHookComp *TQGTFactory::CreateEditHook(QWidget *owner) { return new TEditHookComp(owner); }

TEditHookComp *TQGTB3Factory::CreateEditHook(QWidget *owner) { return new TB3EditHookComp(owner); }

TProjectHookComp *TQGTFactory::CreateProjectHook(QWidget *owner) { return new TProjectHookComp(owner); }
