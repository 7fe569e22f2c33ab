#include "uQGTCurrentFileListBuilder.h"

#include "core/uQGTFactory.h"
#include "sourcesafe/uQGTAssoc.h"
#include "sourcesafe/uQGTItems.h"

#include <QStringList>

void TQGTCurrentFileListBuilder::BuildList(TQGTItems *list)
{
    if (!ListItem)
        return;
    TryAdd(list, ListItem);
    if (!WithCompanions)
        return;
    // An item known only in SourceSafe, without a working folder, has no
    // local name and therefore no companions.
    const QString localName = ListItem->GetLocalName();
    if (localName.isEmpty())
        return;
    auto assoc = QGTFactory().CreateAssoc();
    if (!assoc->AssocEnabled())
        return;
    QStringList companions;
    assoc->CompanionFiles(localName, companions);
    for (const QString &companion : companions) {
        auto candidate = QGTFactory().CreateItemByName(companion, ListProject);
        TryAdd(list, candidate.get());
    }
}
