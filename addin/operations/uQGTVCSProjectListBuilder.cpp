#include "uQGTVCSProjectListBuilder.h"

#include "core/uQGTFactory.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"

bool TQGTVCSProjectListBuilder::Acceptable(TQGTItem *item) { return item->IsInSourceSafe(); }

void TQGTVCSProjectListBuilder::BuildList(TQGTItems *list)
{
    if (!ListProject)
        return;
    const auto database = ListProject->GetProjectDatabase();
    const auto projectItem = ListProject->GetProjectItem();
    if (!database || !projectItem)
        return;
    const auto children = projectItem->ChildItems(false);
    const int count = children ? children->EntryCount() : 0;
    for (int index = 1; index <= count; ++index) {
        const auto child = children->EntryAt(index);
        if (!child || child->ItemKind() != VSSITEM_FILE)
            continue;
        auto candidate = QGTFactory().CreateItemFromItems(child, database);
        TryAdd(list, candidate.get());
    }
}
