/*
 * Makes every settings section and the registry accessor of a section, each as a new object handed
 * to the caller through unique_ptr. Nothing is cached, so two calls give two independent objects.
 * TQGTB3RegFactory inherits every method and replaces only the IDE section.
 */
#include "uQGTRegFactory.h"

#include "uQGTB3RegIDE.h"
#include "uQGTRegistry.h"
#include "uRegAssoc.h"
#include "uRegDiffView.h"
#include "uRegIDE.h"
#include "uRegIntl.h"
#include "uRegOptions.h"
#include "uRegProject.h"
#include "uRegQGT.h"
#include "uRegTips.h"
#include "uRegUser.h"
#include "uRegVSS.h"
#include "uRegWindow.h"

// Each macro pairs a factory class with the base named in its QGT_SINGLETON declaration in the
// header.
QGT_DEFINE_SINGLETON(TQGTRegFactory, TSingleton)
QGT_DEFINE_SINGLETON(TQGTB3RegFactory, TQGTRegFactory)

std::unique_ptr<TQGTRegistry> TQGTRegFactory::CreateRegistry(const QString &sectionName)
{
    // The section name is appended to RegKey after a backslash by the TQGTRegistry constructor.
    return std::make_unique<TQGTRegistry>(sectionName);
}

std::unique_ptr<TRegUser> TQGTRegFactory::CreateUserSettings() { return std::make_unique<TRegUser>(); }

std::unique_ptr<TRegWindow> TQGTRegFactory::CreateWindowSettings() { return std::make_unique<TRegWindow>(); }

std::unique_ptr<TRegQGT> TQGTRegFactory::CreateProductSettings() { return std::make_unique<TRegQGT>(); }

std::unique_ptr<TRegIDE> TQGTRegFactory::CreateIdeSettings() { return std::make_unique<TRegIDE>(); }

std::unique_ptr<TRegVSS> TQGTRegFactory::CreateSourceSafeSettings() { return std::make_unique<TRegVSS>(); }

std::unique_ptr<TRegAssoc> TQGTRegFactory::CreateAssocSettings() { return std::make_unique<TRegAssoc>(); }

std::unique_ptr<TRegProject> TQGTRegFactory::CreateProjectSettings(const QString &projectFileName)
{
    // Only the project section is built from an argument, the project file name.
    return std::make_unique<TRegProject>(projectFileName);
}

std::unique_ptr<TRegOptions> TQGTRegFactory::CreateOptionsSettings() { return std::make_unique<TRegOptions>(); }

std::unique_ptr<TRegDiffView> TQGTRegFactory::CreateDiffViewSettings() { return std::make_unique<TRegDiffView>(); }

std::unique_ptr<TRegIntl> TQGTRegFactory::CreateIntlSettings() { return std::make_unique<TRegIntl>(); }

std::unique_ptr<TRegTips> TQGTRegFactory::CreateTipsSettings() { return std::make_unique<TRegTips>(); }

// Callers still receive the section through the TRegIDE interface, so they need not know which
// layout is read.
std::unique_ptr<TRegIDE> TQGTB3RegFactory::CreateIdeSettings() { return std::make_unique<TQGTB3RegIDE>(); }

// Every Create call of the program goes through the instance returned here.
TQGTRegFactory &QGTRegFactory() { return TQGTRegFactory::_Instance(); }
