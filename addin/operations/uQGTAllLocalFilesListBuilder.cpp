/*
 * Offers the IDE project's files to a builder: it asks the IDE's tool services for the unit files
 * by index, then the form files, turns each non-empty name into an item of the builder's project
 * and hands it to the builder's TryAdd.
 */
#include "uQGTAllLocalFilesListBuilder.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "IdeInterfaces.h"
#include "sourcesafe/uQGTItems.h"

namespace {

void offerFile(TQGTFileListBuilder &builder, TQGTItems *list, const QString &fileName)
{
    // A unit without a file (the IDE may list one that was never saved)
    // names nothing to act on.
    if (fileName.isEmpty())
        return;
    auto candidate = QGTFactory().CreateItemByName(fileName, builder.ListProject);
    builder.TryAdd(list, candidate.get());
}

} // namespace

void OfferIdeProjectFiles(TQGTFileListBuilder &builder, TQGTItems *list)
{
    TIToolServices *services = QGTGlobals().Services;
    if (!services)
        return;
    const int units = services->ProjectUnitCount();
    // Indices run from 0 below the count the services report; a count of 0 offers nothing.
    for (int index = 0; index < units; ++index)
        offerFile(builder, list, services->ProjectUnitFile(index));
    const int forms = services->ProjectFormCount();
    for (int index = 0; index < forms; ++index)
        offerFile(builder, list, services->ProjectFormFile(index));
}

void TQGTAllLocalFilesListBuilder::BuildList(TQGTItems *list)
{
    // Without a project nothing is offered, and the list stays empty.
    if (ListProject)
        OfferIdeProjectFiles(*this, list);
}
