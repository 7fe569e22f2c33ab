// TQGTCurrentFileListBuilder: the current file, then its companion files (a
// unit's form, type library, resources) when associations are enabled and
// the builder was not told to leave them out. Companions need not exist: the
// attached operation decides whether each one applies.
//
// Ownership and errors as TQGTFileListBuilder; without a current item the
// list stays as it is.
#pragma once

#include "operations/uQGTFileListBuilder.h"

class TQGTCurrentFileListBuilder : public TQGTFileListBuilder {
public:
    void BuildList(TQGTItems *list) override;
};
