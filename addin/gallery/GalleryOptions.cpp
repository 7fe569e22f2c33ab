// Gallery pictures of the options dialog (each page, with a few settings of
// a typical installation), the associate editor, the About window and the
// splash strip under a main window.
#include "Gallery.h"

#include "core/uQGTGlobals.h"
#include "dialogs/uFrmAbout.h"
#include "dialogs/uFrmAssociate.h"
#include "dialogs/uFrmOptions.h"
#include "dialogs/uFrmSplash.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"
#include "settings/uRegOptions.h"
#include "vcl/Application.h"
#include "vcl/VirtualKeys.h"
#include "win/ComServer.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>

namespace {

// Settings as an installation has them, written once into the gallery's
// private registry.
void writeSampleSettings()
{
    // The flag is static, so the writes happen once per process. Every renderer calls this first,
    // so whichever picture is drawn first seeds the settings for all the others.
    static bool written = false;
    if (written)
        return;
    written = true;
    // Each extension is written with the patterns of the files that go with it: .pas takes *.dfm
    // and *.ddp.
    auto assoc = QGTRegFactory().CreateAssocSettings();
    assoc->WriteAssoc(QStringLiteral(".pas"), {QStringLiteral("*.dfm"), QStringLiteral("*.ddp")});
    assoc->WriteAssoc(QStringLiteral(".dpr"), {QStringLiteral("*.res"), QStringLiteral("*.dof")});
    auto options = QGTRegFactory().CreateOptionsSettings();
    // The three patterns go into one string, separated by CR LF.
    options->WriteDontCheckIn(QStringLiteral("*.~*\r\n*.dcu\r\n*.dsk"));
    // The shortcut is the modifier flags ORed with the letter's character code.
    options->WriteShortCut(0, qgt::vcl::scCtrl | qgt::vcl::scShift | 'G');
    options->WriteCheckEvery(14);
    options->WriteTextViewer(QStringLiteral("xdg-open"));
    qgt::reg::Registry registry;
    // Four empty keys are created under Intl. Only their existence is written, with no values in
    // them.
    for (const char *key : {"IDE\\English", "IDE\\Deutsch", "SourceSafe\\English", "SourceSafe\\Deutsch"})
        registry.createKey(QGTGlobals().RegKey + QStringLiteral("\\Intl\\") + QString::fromLatin1(key));
    // The built add-in library and SourceSafe server beside this program,
    // when they are there, so that About has something to tell.
    const QString bin = QCoreApplication::applicationDirPath();
    // The file is checked first. The key is opened (and created) only when the file exists, and
    // nothing is written if opening fails.
    if (QFileInfo::exists(bin + QStringLiteral("/VssD3.so")) && registry.openKey(QGTGlobals().RegKey, true))
        registry.writeString(QStringLiteral("DllName"), bin + QStringLiteral("/VssD3.so"));
    // Registration may throw. The exception is swallowed so that the About picture still renders.
    if (QFileInfo::exists(bin + QStringLiteral("/SSAPI.so"))) {
        try {
            qgt::win::registerServerLibrary(bin + QStringLiteral("/SSAPI.so"));
        } catch (const std::exception &) {
            // About then says "Not Installed", which is a picture too.
        }
    }
}

QImage renderOptionsPage(int page)
{
    writeSampleSettings();
    auto dialog = TQGTFormFactory::_Instance().CreateOptions();
    dialog->pgcOptions->setCurrentIndex(page);
    // On the files page, the first row of the check-in list is selected, so the page shows a
    // selection.
    if (page == TFrmOptions::pgFiles)
        dialog->lbCheckinFiles->setCurrentRow(0);
    return GalleryGrab(*dialog);
}

QImage renderViewerOptions()
{
    writeSampleSettings();
    auto dialog = TQGTFormFactory::_Instance().CreateOptions();
    // Unlike renderOptionsPage, this shows the difference viewer page alone.
    dialog->ShowOnlyPage(TFrmOptions::pgDiffViewer);
    return GalleryGrab(*dialog);
}

QImage renderAssociate()
{
    writeSampleSettings();
    auto editor = TQGTForm::Make<TFrmAssociate>(nullptr, QStringLiteral(".pas"), QStringLiteral("*.dfm"));
    return GalleryGrab(*editor);
}

QImage renderAbout()
{
    writeSampleSettings();
    auto about = TQGTFormFactory::_Instance().CreateAbout();
    return GalleryGrab(*about);
}

// A main window like the IDE's (a menu bar and a title strip), the splash
// under it; both drawn into one picture as they stand on the screen.
QImage renderSplash()
{
    writeSampleSettings();
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Delphi 3 - Demo"));
    for (const char *menu : {"&File", "&Edit", "&Search", "&View", "&Project", "&Run", "&Component", "&Database",
                             "&Tools", "S&ourceSafe", "&Help"})
        main.menuBar()->addMenu(QString::fromLatin1(menu));
    auto *title = new QLabel(QStringLiteral("  Delphi 3 - Demo"));
    title->setAutoFillBackground(true);
    title->setStyleSheet(QStringLiteral("background: #000080; color: white; font-weight: bold;"));
    main.setCentralWidget(title);
    main.setGeometry(0, 0, 640, 70);
    // The window is shown and its events are processed before any geometry is read, so
    // frameGeometry holds real values.
    main.show();
    QApplication::processEvents();
    qgt::vcl::Application &application = qgt::vcl::Application::instance();
    QWidget *previous = application.mainForm();
    // The splash is made and shown while this window is the application's main form. The old main
    // form is kept and put back afterwards, so later renders see it unchanged.
    application.setMainForm(&main);
    TFrmSplash *splash = TQGTFormFactory::_Instance().CreateSplash();
    splash->ShowSplash();
    QApplication::processEvents();
    const QRect mainFrame = main.frameGeometry();
    const QRect below = splash->geometry();
    // The width is the main frame's width. The height runs from the frame's top to the splash's
    // bottom inclusive: a frame top at 0 and a splash bottom at 169 give 170 rows.
    QImage picture(mainFrame.width(), below.bottom() - mainFrame.top() + 1, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 128)); // the desktop
    {
        QPainter painter(&picture);
        // grab() draws a widget without its window frame. Each image is therefore placed at its
        // offset from the frame's top-left, and the frame's own area keeps the desktop colour.
        painter.drawImage(main.geometry().topLeft() - mainFrame.topLeft(), main.grab().toImage());
        painter.drawImage(below.topLeft() - mainFrame.topLeft(), splash->grab().toImage());
    }
    // CloseSplash is static. Once the splash is gone, the earlier main form is restored.
    TFrmSplash::CloseSplash();
    application.setMainForm(previous);
    return picture;
}

std::vector<TGalleryEntry> optionsEntries()
{
    std::vector<TGalleryEntry> entries;
    const char *pages[] = {"general", "advanced", "associations", "files", "diffviewer", "international"};
    // The loop index doubles as the dialog's page index, so the six names must stay in page order
    // and the bound must match the array. The descriptions count pages from 1.
    for (int page = 0; page < 6; ++page)
        entries.push_back({QStringLiteral("options-") + QString::fromLatin1(pages[page]),
                           QStringLiteral("TFrmOptions, page ") + QString::number(page + 1),
                           [page] { return renderOptionsPage(page); }});
    entries.push_back({QStringLiteral("options-viewer-only"),
                       QStringLiteral("TFrmOptions as the difference viewer opens it"), renderViewerOptions});
    entries.push_back(
        {QStringLiteral("associate"), QStringLiteral("TFrmAssociate for .pas with *.dfm"), renderAssociate});
    entries.push_back({QStringLiteral("about"), QStringLiteral("TFrmAbout"), renderAbout});
    entries.push_back({QStringLiteral("splash"), QStringLiteral("TFrmSplash under a main window"), renderSplash});
    return entries;
}

static TGalleryRegistrar registrar(optionsEntries);

} // namespace
