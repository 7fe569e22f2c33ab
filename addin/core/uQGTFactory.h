// TQGTFactory: makes every IDE-facing and model object whose class differs
// between the two IDEs, so no call site names such a class. The C++Builder 3
// library substitutes TQGTB3Factory, which overrides the operations whose
// products differ there.
//
// The operations are added together with the classes they create (menu,
// notifier, login, projects, hooks, items, associations); each returns an
// object the caller owns.
#pragma once

#include "uSingleton.h"

#include <QString>
#include <memory>

class IVSSDatabase;
class IVSSItem;
class TQGTLogin;
class TQGTActiveProjects;
class TQGTProjects;
class TQGTProject;
class TQGTItems;
class TQGTItem;
class TQGTActiveFiles;
class TQGTAssoc;
class TQGTDontCheckIn;
class TQGTMenu;

class TQGTFactory : public TSingleton {
    QGT_SINGLETON(TQGTFactory, TSingleton)

public:
    // The SourceSafe model's objects (defined in sourcesafe/uQGTModelFactory.cpp).
    virtual std::unique_ptr<TQGTLogin> CreateLogin();
    // Takes the IDE's tool services from the globals.
    virtual std::unique_ptr<TQGTActiveProjects> CreateActiveProjects();
    virtual std::unique_ptr<TQGTProjects> CreateProjects();
    virtual std::unique_ptr<TQGTProject> CreateProjectByName(const QString &projectFileName);
    virtual std::unique_ptr<TQGTProject> CreateProjectFromItems(const std::shared_ptr<IVSSItem> &item,
                                                                const std::shared_ptr<IVSSDatabase> &database);
    virtual std::unique_ptr<TQGTItems> CreateItems();
    virtual std::unique_ptr<TQGTItem> CreateItemFromItems(const std::shared_ptr<IVSSItem> &item,
                                                          const std::shared_ptr<IVSSDatabase> &database);
    virtual std::unique_ptr<TQGTItem> CopyItem(const TQGTItem &item);
    // `project` is not owned and may be none.
    virtual std::unique_ptr<TQGTItem> CreateItemByName(const QString &fileName, TQGTProject *project);
    virtual std::unique_ptr<TQGTItem> CreateItemByNameAndItem(const QString &itemPath,
                                                              const std::shared_ptr<IVSSDatabase> &database);
    // Takes the IDE's tool services from the globals; `projects` is not owned.
    virtual std::unique_ptr<TQGTActiveFiles> CreateActiveFiles(TQGTActiveProjects *projects);
    virtual std::unique_ptr<TQGTAssoc> CreateAssoc();
    virtual std::unique_ptr<TQGTDontCheckIn> CreateDontCheckIn();
    // The add-in's menu in the IDE, for the client's active lists (not
    // owned; defined in ide/uQGTMenuFactory.cpp).
    virtual std::unique_ptr<TQGTMenu> CreateMenu(TQGTActiveProjects *projects, TQGTActiveFiles *files);
};

class TQGTB3Factory : public TQGTFactory {
    QGT_SINGLETON(TQGTB3Factory, TQGTFactory)

public:
    // C++Builder 3 items (TQGTB3Item).
    std::unique_ptr<TQGTItem> CreateItemFromItems(const std::shared_ptr<IVSSItem> &item,
                                                  const std::shared_ptr<IVSSDatabase> &database) override;
    std::unique_ptr<TQGTItem> CopyItem(const TQGTItem &item) override;
    std::unique_ptr<TQGTItem> CreateItemByName(const QString &fileName, TQGTProject *project) override;
    std::unique_ptr<TQGTItem> CreateItemByNameAndItem(const QString &itemPath,
                                                      const std::shared_ptr<IVSSDatabase> &database) override;
};

TQGTFactory &QGTFactory();
