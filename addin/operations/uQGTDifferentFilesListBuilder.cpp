#include "uQGTDifferentFilesListBuilder.h"

#include "sourcesafe/uQGTItems.h"

bool TQGTDifferentFilesListBuilder::Acceptable(TQGTItem *item)
{
    // LocalFileDiffers is false for a missing local copy; the comparison is
    // SourceSafe's own.
    return TQGTAllVCSFilesListBuilder::Acceptable(item) && LocalFileDiffers(*item)
           && ReadFileStatus(*item) != TQGTFileStatus::CheckedOutMe;
}
