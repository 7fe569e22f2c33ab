// The central factory's operations that make the SourceSafe model's objects.
// They live beside the model so the factory's own unit stays free of it.
#include "core/uQGTFactory.h"

#include "core/uQGTGlobals.h"
#include "sourcesafe/uQGTAssoc.h"
#include "sourcesafe/uQGTDontCheckIn.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTLogin.h"
#include "sourcesafe/uQGTProjects.h"

std::unique_ptr<TQGTLogin> TQGTFactory::CreateLogin() { return std::make_unique<TQGTLogin>(); }

std::unique_ptr<TQGTActiveProjects> TQGTFactory::CreateActiveProjects()
{
    return std::make_unique<TQGTActiveProjects>(QGTGlobals().Services);
}

std::unique_ptr<TQGTProjects> TQGTFactory::CreateProjects() { return std::make_unique<TQGTProjects>(); }

std::unique_ptr<TQGTProject> TQGTFactory::CreateProjectByName(const QString &projectFileName)
{
    return std::make_unique<TQGTProject>(projectFileName);
}

std::unique_ptr<TQGTProject> TQGTFactory::CreateProjectFromItems(const std::shared_ptr<IVSSItem> &item,
                                                                 const std::shared_ptr<IVSSDatabase> &database)
{
    return std::make_unique<TQGTProject>(item, database);
}

std::unique_ptr<TQGTItems> TQGTFactory::CreateItems() { return std::make_unique<TQGTItems>(); }

std::unique_ptr<TQGTItem> TQGTFactory::CreateItemFromItems(const std::shared_ptr<IVSSItem> &item,
                                                           const std::shared_ptr<IVSSDatabase> &database)
{
    return std::make_unique<TQGTItem>(item, database);
}

std::unique_ptr<TQGTItem> TQGTFactory::CopyItem(const TQGTItem &item) { return std::make_unique<TQGTItem>(item); }

std::unique_ptr<TQGTItem> TQGTFactory::CreateItemByName(const QString &fileName, TQGTProject *project)
{
    return std::make_unique<TQGTItem>(fileName, project);
}

std::unique_ptr<TQGTItem> TQGTFactory::CreateItemByNameAndItem(const QString &itemPath,
                                                               const std::shared_ptr<IVSSDatabase> &database)
{
    return std::make_unique<TQGTItem>(itemPath, database);
}

std::unique_ptr<TQGTActiveFiles> TQGTFactory::CreateActiveFiles(TQGTActiveProjects *projects)
{
    return std::make_unique<TQGTActiveFiles>(projects, QGTGlobals().Services);
}

std::unique_ptr<TQGTAssoc> TQGTFactory::CreateAssoc() { return std::make_unique<TQGTAssoc>(); }

std::unique_ptr<TQGTDontCheckIn> TQGTFactory::CreateDontCheckIn() { return std::make_unique<TQGTDontCheckIn>(); }

// C++Builder 3: the same items, reloading as that IDE needs.

std::unique_ptr<TQGTItem> TQGTB3Factory::CreateItemFromItems(const std::shared_ptr<IVSSItem> &item,
                                                             const std::shared_ptr<IVSSDatabase> &database)
{
    return std::make_unique<TQGTB3Item>(item, database);
}

std::unique_ptr<TQGTItem> TQGTB3Factory::CopyItem(const TQGTItem &item) { return std::make_unique<TQGTB3Item>(item); }

std::unique_ptr<TQGTItem> TQGTB3Factory::CreateItemByName(const QString &fileName, TQGTProject *project)
{
    return std::make_unique<TQGTB3Item>(fileName, project);
}

std::unique_ptr<TQGTItem> TQGTB3Factory::CreateItemByNameAndItem(const QString &itemPath,
                                                                 const std::shared_ptr<IVSSDatabase> &database)
{
    return std::make_unique<TQGTB3Item>(itemPath, database);
}
