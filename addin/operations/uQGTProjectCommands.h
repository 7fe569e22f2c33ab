// TQGTProjectCommands: the project-level commands: put an IDE project under
// SourceSafe, share files between SourceSafe projects, and open files or a
// whole project from SourceSafe. Each makes sure a database is open first
// (the project's, or a login to SourceSafe's current database); without one
// (login cancelled or failed) it does nothing.
//
// Ownership: the form factory is a singleton; projects are the caller's.
// Errors of a dialog reach the caller (the menu leaves them to the IDE's
// exception handling).
#pragma once

#include <memory>

class IVSSDatabase;
class TQGTFormFactory;
class TQGTProject;

class TQGTProjectCommands {
public:
    TQGTProjectCommands();
    virtual ~TQGTProjectCommands() = default;
    TQGTProjectCommands(const TQGTProjectCommands &) = delete;
    TQGTProjectCommands &operator=(const TQGTProjectCommands &) = delete;

    // Binds `project` through the add-project dialog, then offers every local
    // file of it for adding, all ticked. True when the project was bound.
    virtual bool AddProjectToSourceSafe(TQGTProject *project);
    // Shares SourceSafe files or projects into the project's SourceSafe
    // project (or, by dragging, into any other) through the share dialog.
    // Offered while the project is bound; nothing without a project.
    virtual void ShareFiles(TQGTProject *project);
    virtual void OpenFromSourceSafe(TQGTProject *project);
    // Opens the project explorer without waiting: on the project's database
    // at its SourceSafe project, or, for a project without a database, on a
    // login to the current database at the root. A minimised explorer is
    // restored. Nothing happens without a database.
    virtual void ShowExplorer(TQGTProject *project);

protected:
    // A login to SourceSafe's current database; none when it fails.
    static std::shared_ptr<IVSSDatabase> LoginToCurrentDatabase();
    // The project's database, else a login to the current one.
    static std::shared_ptr<IVSSDatabase> DatabaseOf(TQGTProject *project);

    TQGTFormFactory *Forms = nullptr; // singleton, not owned
};
