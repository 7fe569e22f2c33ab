#include "uQGTFileListBuilder.h"

#include "operations/uQGTExecute.h"
#include "sourcesafe/uQGTItems.h"

void TQGTFileListBuilder::TryAdd(TQGTItems *list, TQGTItem *item)
{
    if (!list || !item)
        return;
    // The builder's own rule first: it is the cheaper test for most scopes and
    // the one the counting builders rely on seeing every candidate.
    if (!Acceptable(item))
        return;
    if (Filter && !Filter->Accepts(item))
        return;
    list->AddItemCopy(item);
}

bool TQGTFileListBuilder::Acceptable(TQGTItem *) { return true; }

void TQGTFileListBuilder::SetContext(TQGTProject *project, TQGTItem *item)
{
    ListProject = project;
    ListItem = item;
}

void TQGTFileListBuilder::SetFilter(TQGTExecute *operation) { Filter = operation; }

void TQGTFileListBuilder::SetWithCompanions(bool withCompanions) { WithCompanions = withCompanions; }
