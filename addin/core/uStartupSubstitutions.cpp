#include "uStartupSubstitutions.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "dialogs/uQGTFormFactory.h"
#include "dialogs/uQGTHintManager.h"
#include "ide/uQGTCommandsFactory.h"
#include "ide/uQGTToolBarManager.h"
#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTFileListBuilderFactory.h"
#include "settings/uQGTRegFactory.h"
#include "sourcesafe/uLoginFormManager.h"

std::vector<TSubstitution> StartupSubstitutions(bool b3)
{
    if (!b3)
        return {};
    // The C++Builder 3 list. The singletons entered as their own substitute
    // only document the set of singletons (such an entry behaves as none).
    return {
        {&TQGTB3Factory::StaticClass(), &TQGTFactory::StaticClass()},
        {&TQGTB3RegFactory::StaticClass(), &TQGTRegFactory::StaticClass()},
        {&TQGTExecuteFactory::StaticClass(), &TQGTExecuteFactory::StaticClass()},
        {&TQGTFormFactory::StaticClass(), &TQGTFormFactory::StaticClass()},
        {&TQGTCommandsFactory::StaticClass(), &TQGTCommandsFactory::StaticClass()},
        {&TQGTFileListBuilderFactory::StaticClass(), &TQGTFileListBuilderFactory::StaticClass()},
        {&TQGTB3Globals::StaticClass(), &TQGTGlobals::StaticClass()},
        {&TQGTExceptionHandler::StaticClass(), &TQGTExceptionHandler::StaticClass()},
        {&TQGTHintManager::StaticClass(), &TQGTHintManager::StaticClass()},
        {&TLoginFormManager::StaticClass(), &TLoginFormManager::StaticClass()},
        {&TQGTToolBarManager::StaticClass(), &TQGTToolBarManager::StaticClass()},
    };
}

void EnterSubstitutions(const std::vector<TSubstitution> &list) noexcept
{
    try {
        for (const TSubstitution &s : list)
            SingletonRegistry().RegisterSubstitute(*s.derived, *s.base);
    } catch (...) {
        // Reported with no sender; fetching the handler creates it, so the
        // debug log gets the entry even this early in the library's life.
        QGTExceptionHandler().HandleException(nullptr, std::current_exception());
    }
}
