// TQGTVCSProjectListBuilder: the files directly in the bound SourceSafe
// project (deleted ones left out); sub-projects are not entered.
//
// Ownership as TQGTFileListBuilder. An unbound project, or none, adds
// nothing; automation errors of the enumeration reach the caller.
#pragma once

#include "operations/uQGTFileListBuilder.h"

class TQGTVCSProjectListBuilder : public TQGTFileListBuilder {
public:
    // Only files that are in SourceSafe.
    bool Acceptable(TQGTItem *item) override;
    void BuildList(TQGTItems *list) override;
};
