// TQGTAllFilesListBuilder: every file of the project, in this order: the
// SourceSafe tree of the bound project (sub-projects entered, deleted items
// left out), the IDE project's unit and form files, and the extra files that
// the binding file lists in the project's "-Files" section. A file reached
// by two routes is listed once, since the list merges by SourceSafe path.
// An unbound project contributes no tree; a project without binding file
// settings, or without a database, no extra files.
//
// TQGTAllVCSFilesListBuilder: the same, keeping only files in SourceSafe.
//
// Ownership as TQGTFileListBuilder; automation errors of the enumeration
// reach the caller.
#pragma once

#include "operations/uQGTFileListBuilder.h"

#include <memory>

class IVSSDatabase;
class IVSSItem;

class TQGTAllFilesListBuilder : public TQGTFileListBuilder {
public:
    void BuildList(TQGTItems *list) override;

protected:
    void OfferSourceSafeTree(TQGTItems *list, const std::shared_ptr<IVSSItem> &project,
                             const std::shared_ptr<IVSSDatabase> &database);
    void OfferExtraFiles(TQGTItems *list);
};

class TQGTAllVCSFilesListBuilder : public TQGTAllFilesListBuilder {
public:
    // Only files that are in SourceSafe.
    bool Acceptable(TQGTItem *item) override;
};
