// TQGTExecuteAddFile: puts local files into SourceSafe, each under the
// project that mirrors its folder; missing projects on the way are created.
// When no project can be derived (the file lies outside the bound project's
// tree, or nothing is bound), the user is asked whether to pick the parent
// project in the add-project dialog. Nothing is reloaded in the IDE.
//
// Errors: EQGTException "File must be saved", "Could not create <path>" and
// "<product> could not find under which project <file> should be added";
// CreateProjectPath's own refusals and SourceSafe's messages pass on.
#pragma once

#include "operations/uQGTExecute.h"

class IVSSDatabase;
class IVSSItem;
class TQGTDontCheckIn;

class TQGTExecuteAddFile : public TQGTExecute {
public:
    TQGTExecuteAddFile();
    ~TQGTExecuteAddFile() override;

    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // Not in SourceSafe, not excluded by name, and the file is on disk.
    bool Accepts(TQGTItem *item) override;

    std::unique_ptr<TQGTDontCheckIn> Exclusions; // read when the operation is made

protected:
    // Asks whether the user wants to pick the parent project of `item` and,
    // if so, lets them pick it; none when no parent resulted.
    virtual std::shared_ptr<IVSSItem> AskParentProject(TQGTItem &item);
    // The add-project dialog on `database`, bound through a folder binding
    // of the file's folder; the project the user confirmed, or none.
    virtual std::shared_ptr<IVSSItem> PickParentProject(TQGTItem &item, const std::shared_ptr<IVSSDatabase> &database);
};
