// Gallery picture of the synchronize dialog: one row of each kind, two of
// them ticked.
#include "Gallery.h"

#include "dialogs/QGTHListBox.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmSynchronize.h"
#include "dialogs/uQGTFormFactory.h"

namespace {

QImage renderSynchronize()
{
    auto dialog = TQGTFormFactory::_Instance().CreateSynchronize();
    // Init gets no data here, and the rows are added by hand below.
    dialog->Init(nullptr, nullptr);
    // The cast reaches vlbFileList, a member of the concrete dialog type.
    TQGTListBox *list = static_cast<TFrmSynchronize &>(*dialog).vlbFileList->QGTListBox();
    // Each row is three tab-separated fields: the path, the state and the action.
    for (const char *row :
         {"$/Demo/Util.pas\tDifferent\tGet Latest", "$/Demo/Main.pas\tDifferent\tCheck In and keep",
          "$/Demo/Notes.pas\tNot on local disk\tGet Latest", "$/Demo/lib/Extra.pas\tNot In Source Control\tAdd"})
        list->AddRow(QString::fromLatin1(row));
    list->setChecked(0, true);
    list->setChecked(2, true);
    // UpdateStatus runs after the ticks on rows 0 and 2, so the status counts two checked rows.
    dialog->UpdateStatus();
    return GalleryGrab(*dialog);
}

std::vector<TGalleryEntry> synchronizeEntries()
{
    return {
        {QStringLiteral("synchronize"), QStringLiteral("TFrmSynchronize with a row of each kind"), renderSynchronize}};
}

static TGalleryRegistrar registrar(synchronizeEntries);

} // namespace
