/*
 * Builds the list in three passes: the bound project's SourceSafe tree, then the IDE project's
 * units and forms, then the extra files of the project's settings. Every candidate goes through
 * TryAdd, so Acceptable and the list decide what stays. The SourceSafe-only variant changes
 * nothing but Acceptable.
 */
#include "uQGTAllFilesListBuilder.h"

#include "core/uQGTFactory.h"
#include "operations/uQGTAllLocalFilesListBuilder.h"
#include "settings/uRegProject.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"

void TQGTAllFilesListBuilder::BuildList(TQGTItems *list)
{
    // Only the tree pass needs a database and project item; the IDE and extra-file passes still
    // run for an unbound project.
    if (ListProject) {
        const auto database = ListProject->GetProjectDatabase();
        const auto projectItem = ListProject->GetProjectItem();
        if (database && projectItem)
            OfferSourceSafeTree(list, projectItem, database);
    }
    OfferIdeProjectFiles(*this, list);
    OfferExtraFiles(list);
}

void TQGTAllFilesListBuilder::OfferSourceSafeTree(TQGTItems *list, const std::shared_ptr<IVSSItem> &project,
                                                  const std::shared_ptr<IVSSDatabase> &database)
{
    const auto children = project->ChildItems(false);
    const int count = children ? children->EntryCount() : 0;
    // The collection is indexed from 1 up to EntryCount inclusive; a null collection gives a count
    // of 0 and no passes.
    for (int index = 1; index <= count; ++index) {
        const auto child = children->EntryAt(index);
        if (!child)
            continue;
        // Sub-projects are entered rather than offered, so only files become candidates;
        // $/Proj/Sub/Deep/d.pas is reached two levels down.
        if (child->ItemKind() == VSSITEM_PROJECT) {
            OfferSourceSafeTree(list, child, database);
            continue;
        }
        auto candidate = QGTFactory().CreateItemFromItems(child, database);
        TryAdd(list, candidate.get());
    }
}

void TQGTAllFilesListBuilder::OfferExtraFiles(TQGTItems *list)
{
    if (!ListProject || !ListProject->Settings)
        return;
    // Without a database a SourceSafe path names nothing that could be
    // fetched or compared, so there is nothing worth offering.
    const auto database = ListProject->GetProjectDatabase();
    if (!database)
        return;
    for (const QString &itemPath : ListProject->Settings->ReadExtraFiles()) {
        auto candidate = QGTFactory().CreateItemByNameAndItem(itemPath, database);
        TryAdd(list, candidate.get());
    }
}

// A local file that SourceSafe does not hold is refused here, so the IDE and extra-file passes add
// only files in SourceSafe.
bool TQGTAllVCSFilesListBuilder::Acceptable(TQGTItem *item) { return item->IsInSourceSafe(); }
