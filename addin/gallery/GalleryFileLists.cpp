// Gallery pictures of the file-list dialogs, each with and without its
// advanced panel, over a few rows: ticked, unticked, one greyed row an
// A&pply processed, and one bold row whose local file differs.
#include "Gallery.h"

#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmAdvanced.h"
#include "dialogs/uFrmFileList.h"
#include "dialogs/uQGTFormFactory.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Get and Undo share the dialog without a comment; only Get, CheckOut and Undo have an advanced
// panel.
enum class Kind { Get, CheckOut, CheckIn, Undo, Add };

TQGTFormPtr<TFrmFileList> makeDialog(Kind kind)
{
    auto &factory = TQGTFormFactory::_Instance();
    switch (kind) {
    case Kind::CheckOut:
        return factory.CreateFileListComment(nullptr);
    case Kind::CheckIn:
        return factory.CreateFileListCheckIn(nullptr);
    case Kind::Add:
        return factory.CreateFileListAdd(nullptr);
    default:
        // Get and Undo both land here, so both use the dialog without a comment box.
        return factory.CreateFileListNoComment(nullptr);
    }
}

TQGTFormPtr<TFrmAdvanced> makePanel(Kind kind, QWidget *owner)
{
    auto &factory = TQGTFormFactory::_Instance();
    switch (kind) {
    case Kind::Get:
        return factory.CreateAdvancedGet(owner);
    case Kind::CheckOut:
        return factory.CreateAdvancedCheckOut(owner);
    case Kind::Undo:
        return factory.CreateAdvancedUndo(owner);
    default:
        // Check In and Add have no panel. The nullptr makes render skip SetAdvancedPanel, and
        // those dialogs then show no advanced section.
        return nullptr;
    }
}

QString captionOf(Kind kind)
{
    switch (kind) {
    case Kind::Get:
        return QStringLiteral("Get Latest Version");
    case Kind::CheckOut:
        return QStringLiteral("Check Out");
    case Kind::CheckIn:
        return QStringLiteral("Check In");
    case Kind::Undo:
        return QStringLiteral("Undo Check Out");
    case Kind::Add:
        return QStringLiteral("Add To Version Control");
    }
    // Reached only by a value outside the five kinds.
    return QString();
}

QImage render(Kind kind, bool withPanel)
{
    auto dialog = makeDialog(kind);
    if (auto panel = makePanel(kind, dialog.get()))
        dialog->SetAdvancedPanel(std::move(panel));
    dialog->setWindowTitle(captionOf(kind));
    // The dialog is initialised with no items and no project, so the list stays empty until the
    // rows below are added.
    dialog->Init(nullptr, nullptr);
    // The list is found by its object name; the calls below expect every dialog kind to have it.
    auto *list = dialog->findChild<TQGTListBox *>(QStringLiteral("vlbFileList"));
    const bool local = kind == Kind::Add;
    // Add works on local files, so its rows are relative paths, while the other kinds include a
    // database path such as $/Shared/Common/Tools.pas.
    const QStringList rows = local
                                 ? QStringList{QStringLiteral("Unit1.pas"), QStringLiteral("Unit1.dfm"),
                                               QStringLiteral("Forms/About.pas"), QStringLiteral("Readme.txt")}
                                 : QStringList{QStringLiteral("Unit1.pas"), QStringLiteral("Unit1.dfm"),
                                               QStringLiteral("Main.pas"), QStringLiteral("$/Shared/Common/Tools.pas")};
    for (const QString &row : rows)
        list->AddRow(row);
    list->setItemData(2, 1); // the bold row: differs from SourceSafe's version
    // Rows 0 and 1 are ticked, row 2 stays unticked, and row 3 is unticked and disabled.
    list->setChecked(0, true);
    list->setChecked(1, true);
    list->setItemEnabled(3, false); // done by an earlier A&pply: unticked and greyed
    list->setCurrentRow(2);
    // Only dialogs with a comment box have memoComment; the others skip this step.
    if (auto *memo = dialog->findChild<QPlainTextEdit *>(QStringLiteral("memoComment")))
        memo->setPlainText(QStringLiteral("Fixed the about box"));
    // The dialog is shown and its events processed before the Advanced button is clicked, and
    // processed again after, so the opened panel is laid out before the grab. GalleryGrab is not
    // used because it would show the dialog again.
    dialog->show();
    QApplication::processEvents();
    if (withPanel) {
        dialog->btnAdvanced->click();
        QApplication::processEvents();
    }
    QImage image = dialog->grab().toImage();
    dialog->hide();
    return image;
}

std::vector<TGalleryEntry> fileListEntries()
{
    return {
        {QStringLiteral("filelist-get"), QStringLiteral("TFrmFileListNoComment as Get Latest Version"),
         [] { return render(Kind::Get, false); }},
        {QStringLiteral("filelist-get-advanced"), QStringLiteral("Get Latest Version with TFrmAdvancedGet"),
         [] { return render(Kind::Get, true); }},
        {QStringLiteral("filelist-checkout"), QStringLiteral("TFrmFileListComment as Check Out"),
         [] { return render(Kind::CheckOut, false); }},
        {QStringLiteral("filelist-checkout-advanced"), QStringLiteral("Check Out with TFrmAdvancedCheckout"),
         [] { return render(Kind::CheckOut, true); }},
        {QStringLiteral("filelist-undo"), QStringLiteral("TFrmFileListNoComment as Undo Check Out"),
         [] { return render(Kind::Undo, false); }},
        {QStringLiteral("filelist-undo-advanced"), QStringLiteral("Undo Check Out with TFrmAdvancedUndo"),
         [] { return render(Kind::Undo, true); }},
        {QStringLiteral("filelist-checkin"), QStringLiteral("TFrmFileListCheckin (no advanced panel)"),
         [] { return render(Kind::CheckIn, false); }},
        {QStringLiteral("filelist-add"), QStringLiteral("TFrmFileListAdd (no advanced panel)"),
         [] { return render(Kind::Add, false); }},
    };
}

// The static adds nothing inside an unnamed namespace; the registrar runs during static
// initialisation like those in the other files.
static TGalleryRegistrar registrar(fileListEntries);

} // namespace
