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
#include <exception>
#include <memory>
#include <typeinfo>

class IVSSDatabase;
class IVSSItem;
class TQGTLogin;
class IQGTLoginPrompt;
class TQGTActiveProjects;
class TQGTProjects;
class TQGTProject;
class TQGTItems;
class TQGTItem;
class TQGTActiveFiles;
class TQGTAssoc;
class TQGTDontCheckIn;
class TQGTMenu;
class IQGTViewCommands;
class TQGTNotifier;
class TQGTModuleNotifier;
class TIDEHook;
class TEditHookComp;
class TProjectHookComp;
class TIModuleInterface;
class QAction;
class QWidget;

class TQGTFactory : public TSingleton {
    QGT_SINGLETON(TQGTFactory, TSingleton)

public:
    // The SourceSafe model's objects (defined in sourcesafe/uQGTModelFactory.cpp).
    virtual std::unique_ptr<TQGTLogin> CreateLogin();
    // The one prompt the login asks the user through (defined in
    // sourcesafe/uLoginFormManager.cpp, the login dialog's manager).
    virtual IQGTLoginPrompt &LoginPrompt();
    // Hands an exception that a guarded block of a lower layer caught to the
    // add-in's exception handler, with the class of the object that caught
    // it, if any (defined in diagnostics/uQGTExceptionHandler.cpp).
    virtual void ReportException(const std::type_info *senderClass, std::exception_ptr error) noexcept;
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
    // The view commands behind the items' view and compare operations, made
    // through the commands factory (defined in operations/uQGTViewCommands.cpp).
    virtual std::unique_ptr<IQGTViewCommands> CreateViewCommands();
    // The add-in's menu in the IDE, for the client's active lists (not
    // owned; defined in ide/uQGTMenuFactory.cpp).
    virtual std::unique_ptr<TQGTMenu> CreateMenu(TQGTActiveProjects *projects, TQGTActiveFiles *files);

    // The IDE's notifiers and hooks (defined in ide/uQGTHookFactory.cpp).
    // The add-in notifier, reference count 1: the caller frees it (Free).
    virtual TQGTNotifier *CreateNotifier(TQGTActiveProjects *projects, TQGTActiveFiles *files);
    virtual std::unique_ptr<TIDEHook> CreateIdeHook(TQGTActiveFiles *files, TQGTActiveProjects *projects);
    // Components owned by `owner`, an IDE window.
    virtual TEditHookComp *CreateEditHook(QWidget *owner);
    virtual TProjectHookComp *CreateProjectHook(QWidget *owner);
    // A module notifier for `module` (whose reference it takes), the item of
    // the module's form file and the IDE's lock item (none allowed);
    // reference count 1 (defined in ide/uQGTModuleNotifier.cpp).
    TQGTModuleNotifier *CreateModuleNotifier(TIModuleInterface *module, std::unique_ptr<TQGTItem> item,
                                             QAction *lockItem);
};

class TQGTB3Factory : public TQGTFactory {
    QGT_SINGLETON(TQGTB3Factory, TQGTFactory)

public:
    // The C++Builder 3 editor integration (TB3EditHookComp).
    TEditHookComp *CreateEditHook(QWidget *owner) override;
    // C++Builder 3 items (TQGTB3Item).
    std::unique_ptr<TQGTItem> CreateItemFromItems(const std::shared_ptr<IVSSItem> &item,
                                                  const std::shared_ptr<IVSSDatabase> &database) override;
    std::unique_ptr<TQGTItem> CopyItem(const TQGTItem &item) override;
    std::unique_ptr<TQGTItem> CreateItemByName(const QString &fileName, TQGTProject *project) override;
    std::unique_ptr<TQGTItem> CreateItemByNameAndItem(const QString &itemPath,
                                                      const std::shared_ptr<IVSSDatabase> &database) override;
};

TQGTFactory &QGTFactory();
