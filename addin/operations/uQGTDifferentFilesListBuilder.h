// TQGTDifferentFilesListBuilder: the project's SourceSafe files (as the
// all-SourceSafe-files builder finds them) whose local copy exists and
// differs from SourceSafe's version, leaving out the files the logged-in
// user has checked out: their changes are the user's own work.
//
// Ownership and errors as TQGTFileListBuilder.
#pragma once

#include "operations/uQGTAllFilesListBuilder.h"

class TQGTDifferentFilesListBuilder : public TQGTAllVCSFilesListBuilder {
public:
    bool Acceptable(TQGTItem *item) override;
};
