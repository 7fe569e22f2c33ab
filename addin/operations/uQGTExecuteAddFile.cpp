#include "uQGTExecuteAddFile.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTProjectPicker.h"
#include "settings/uFlags.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTDontCheckIn.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Ui.h"

#include <QDir>
#include <QFileInfo>

TQGTExecuteAddFile::TQGTExecuteAddFile() : Exclusions(QGTFactory().CreateDontCheckIn()) {}

TQGTExecuteAddFile::~TQGTExecuteAddFile() = default;

void TQGTExecuteAddFile::ExecuteOne(int index, const QString &comment, const TFlags &flags)
{
    TQGTItem *item = Files->ItemAt(index);
    if (!item->SaveInIde())
        throw EQGTException(QStringLiteral("File must be saved"));

    // The item's path was worked out from its project's binding when the
    // item was made; a path that climbs out of the tree says nothing useful.
    const QString itemPath = item->GetItemPath();
    std::shared_ptr<IVSSItem> parent;
    QString parentPath;
    if (itemPath.isEmpty() || itemPath.contains(QStringLiteral(".."))) {
        parent = AskParentProject(*item);
        if (!parent)
            throw EQGTException(QGTGlobals().ProductName + QStringLiteral(" could not find under which project ")
                                + item->GetLocalName() + QStringLiteral(" should be added"));
    } else {
        parentPath = ParentPath(itemPath);
        parent = CreateProjectPath(item->ItemDatabase, parentPath);
        if (!parent)
            throw EQGTException(QStringLiteral("Could not create ") + parentPath);
    }
    parent->AddWorkingFile(item->GetLocalName(), comment, flags.FlagWord());
    // The file is in SourceSafe now: its status is read afresh from here on.
    item->MarkStale();
}

bool TQGTExecuteAddFile::Accepts(TQGTItem *item)
{
    if (!item || item->IsInSourceSafe())
        return false;
    const QString name = item->GetLocalName();
    return !name.isEmpty() && Exclusions->IsAllowed(name) && QFileInfo(name).isFile();
}

std::shared_ptr<IVSSItem> TQGTExecuteAddFile::AskParentProject(TQGTItem &item)
{
    using namespace qgt::vcl;
    const QString product = QGTGlobals().ProductName;
    const QString question = product + QStringLiteral(" Can not find the parent project for ") + item.GetLocalName()
                             + QStringLiteral(".") + QStringLiteral("\r")
                             + QStringLiteral("Would you like to select it?");
    if (messageBox(question, product, MB_YESNO | MB_ICONQUESTION) != mrYes)
        return nullptr;
    auto database = item.ItemDatabase;
    if (!database && item.ItemProject)
        database = item.ItemProject->GetProjectDatabase();
    if (!database)
        return nullptr;
    return PickParentProject(item, database);
}

std::shared_ptr<IVSSItem> TQGTExecuteAddFile::PickParentProject(TQGTItem &item,
                                                                const std::shared_ptr<IVSSDatabase> &database)
{
    // A binding of the file's own folder: the project the user picks is
    // remembered for that folder, so its next files find their place.
    const QString folder = QFileInfo(item.GetLocalName()).absolutePath();
    auto folderBinding = QGTFactory().CreateProjectByName(folder + QDir::separator());
    if (!QGTExecuteFactory().MakeProjectPicker()->PickProject(QStringLiteral("Select project"), database,
                                                              folderBinding.get()))
        return nullptr;
    return folderBinding->ProjectItem;
}
