#include "uQGTSyncListBuilders.h"

#include "operations/uQGTFileListBuilderFactory.h"
#include "sourcesafe/uQGTItems.h"

// ---------------------------------------------------------------------------
// TQGTSynchronizeListBuilder

TQGTSynchronizeListBuilder::TQGTSynchronizeListBuilder()
    : SourceSafeFiles(QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder()),
      LocalFiles(QGTFileListBuilderFactory().MakeAllLocalFilesBuilder())
{
}

TQGTSynchronizeListBuilder::~TQGTSynchronizeListBuilder() = default;

void TQGTSynchronizeListBuilder::BuildList(TQGTItems *list)
{
    for (TQGTFileListBuilder *part : {SourceSafeFiles.get(), LocalFiles.get()}) {
        part->SetContext(ListProject, ListItem);
        part->SetFilter(Filter);
        part->SetWithCompanions(WithCompanions);
        part->BuildList(list);
    }
}

// ---------------------------------------------------------------------------
// TQGTSyncOpenListBuilder

void TQGTSyncOpenListBuilder::TryAdd(TQGTItems *list, TQGTItem *item)
{
    if (!list || !item)
        return;
    m_lastChange = TChange::None;
    TQGTAllVCSFilesListBuilder::TryAdd(list, item);
    const TChange change = m_lastChange;
    m_lastChange = TChange::None;
    if (change == TChange::None)
        return;
    // Accepted by this builder but refused by the operation: not offered,
    // so not counted.
    const QString itemPath = item->GetItemPath();
    if (list->IndexOfItemPath(itemPath) < 0)
        return;
    const QString key = itemPath.toLower();
    if (m_counted.contains(key))
        return;
    m_counted.insert(key);
    if (change == TChange::New)
        ++NewCount;
    else
        ++ChangedCount;
}

bool TQGTSyncOpenListBuilder::Acceptable(TQGTItem *item)
{
    m_lastChange = TChange::None;
    if (!TQGTAllVCSFilesListBuilder::Acceptable(item))
        return false;
    if (LocalFileMissing(*item)) {
        m_lastChange = TChange::New;
        return true;
    }
    if (LocalFileDiffers(*item) && ReadFileStatus(*item) != TQGTFileStatus::CheckedOutMe) {
        m_lastChange = TChange::Changed;
        return true;
    }
    return false;
}
