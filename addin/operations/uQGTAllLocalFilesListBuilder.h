// TQGTAllLocalFilesListBuilder: the IDE project's unit files, then its form
// files, as the IDE reports them; only when a project is given.
//
// OfferIdeProjectFiles is that step on its own, shared with the all-files
// builder: each file the IDE names becomes an item of the builder's project
// and goes through the builder's TryAdd. Without the IDE's tool services it
// offers nothing. Ownership as TQGTFileListBuilder.
#pragma once

#include "operations/uQGTFileListBuilder.h"

class TQGTAllLocalFilesListBuilder : public TQGTFileListBuilder {
public:
    void BuildList(TQGTItems *list) override;
};

void OfferIdeProjectFiles(TQGTFileListBuilder &builder, TQGTItems *list);
