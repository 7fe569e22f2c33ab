/*
 * Builds and runs the installer dialog. The constructor works out the product kind from the add-in
 * library found in the source folder. BuildControls then lays out fixed-geometry widgets and
 * connects the buttons, and Prepare fills in the title, caption, licence and default directory.
 * BtnBrowseClick lets the user pick a folder, or create one. BtnOkClick hands the typed directory
 * to TInstall and runs it. Every handler catches its own errors and shows them through
 * vcl::Application, so the dialog stays open, and m_installed is set only after Run returns.
 */
#include "uFormMain.h"

#include "uInstallFolder.h"

#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/Ui.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace qgt::setup {

namespace {

// Restores the process's current directory however the scope ends: the
// installation copies its files from there.
class CurrentDirectoryKeeper {
public:
    // Captures the current directory once, at construction.
    CurrentDirectoryKeeper() : m_saved(QDir::currentPath()) {}
    // Runs when the scope unwinds by return or by exception, so the restore happens on every exit.
    ~CurrentDirectoryKeeper() { QDir::setCurrent(m_saved); }
    // Copying is deleted so that a saved path is restored exactly once.
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper &) = delete;
    CurrentDirectoryKeeper &operator=(const CurrentDirectoryKeeper &) = delete;

private:
    QString m_saved;
};

// Reads the whole file as UTF-8. A failed open throws a vcl::Exception naming the path and Qt's
// reason, which Prepare catches and shows.
QString readLicense(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw vcl::Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The flags leave out the minimize, maximize and context-help hints; the tests check that each is
// absent. m_kind is set here, before BuildControls and Prepare read it.
TFormMain::TFormMain(const TInstallPlaces &places, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_places(places), m_kind(ProductKindOf(FindAddinLibrary(places.SourceFolder)))
{
    setObjectName(u"FormMain"_qs);
    // BuildControls must come first: Prepare dereferences the widgets it creates.
    BuildControls();
    Prepare();
}

void TFormMain::BuildControls()
{
    // Equal minimum and maximum sizes keep the user from resizing.
    setFixedSize(444, 346);
    QFont font(u"MS Sans Serif"_qs);
    font.setPixelSize(11); // 8 points at 96 dpi
    setFont(font);
    setAutoFillBackground(true);
    QPalette face = palette();
    // Paints the window background in the button colour.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(u"lblTitle"_qs);
    QFont titleFont(u"Times New Roman"_qs);
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    QPalette black = lblTitle->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblTitle->setPalette(black);
    lblTitle->setGeometry(16, 8, 413, 36);

    MemoLicense = new QPlainTextEdit(this);
    MemoLicense->setObjectName(u"MemoLicense"_qs);
    MemoLicense->setReadOnly(true);
    MemoLicense->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLicense->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memo = MemoLicense->palette();
    // The read-only memo takes the same button colour, so it blends with the dialog face.
    memo.setColor(QPalette::Base, memo.color(QPalette::Button));
    MemoLicense->setPalette(memo);
    MemoLicense->setGeometry(16, 56, 413, 185);

    Label2 = new QLabel(u"Install Directory"_qs, this);
    Label2->setObjectName(u"Label2"_qs);
    Label2->setGeometry(16, 262, 90, 16);

    edDirectory = new QLineEdit(this);
    edDirectory->setObjectName(u"edDirectory"_qs);
    edDirectory->setGeometry(112, 258, 205, 21);
    Label2->setBuddy(edDirectory);

    BtnBrowse = new QPushButton(u"&Browse"_qs, this);
    BtnBrowse->setObjectName(u"BtnBrowse"_qs);
    BtnBrowse->setGeometry(325, 256, 75, 25);
    // Without auto-default, a focused Browse or Cancel does not take Enter away from OK.
    BtnBrowse->setAutoDefault(false);

    BtnCancel = new QPushButton(u"Cancel"_qs, this);
    BtnCancel->setObjectName(u"BtnCancel"_qs);
    BtnCancel->setGeometry(272, 306, 75, 25);
    BtnCancel->setAutoDefault(false);

    btnOk = new QPushButton(u"&OK"_qs, this);
    btnOk->setObjectName(u"btnOk"_qs);
    btnOk->setGeometry(354, 306, 75, 25);
    btnOk->setDefault(true);

    // Chains focus OK → Cancel → directory → Browse → licence; the layout test walks this exact
    // order.
    setTabOrder(btnOk, BtnCancel);
    setTabOrder(BtnCancel, edDirectory);
    setTabOrder(edDirectory, BtnBrowse);
    setTabOrder(BtnBrowse, MemoLicense);

    connect(btnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Cancel needs no handler of its own: it rejects the dialog directly.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnBrowse, &QPushButton::clicked, this, [this] { BtnBrowseClick(); });

    // Centres the dialog on the primary screen's available area. With no screen, the default
    // position stays.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormMain::Prepare()
{
    lblTitle->setText(ProductTitleOf(m_kind));
    // Times New Roman is rarely installed here and its stand-ins run wider:
    // the title gives up a pixel of height at a time rather than its end.
    QFont titleFont = lblTitle->font();
    // The pixel size falls by one per pass from 27 until the text fits the 413-pixel label. It
    // stops at 12 even if the text still does not fit.
    while (titleFont.pixelSize() > 12
           && QFontMetrics(titleFont).horizontalAdvance(lblTitle->text()) > lblTitle->width()) {
        titleFont.setPixelSize(titleFont.pixelSize() - 1);
    }
    lblTitle->setFont(titleFont);
    // The caption uses the full title, which is not affected by the font shrinking.
    setWindowTitle(ProductTitleOf(m_kind) + u" Installation"_qs);
    try {
        MemoLicense->setPlainText(readLicense(QDir(m_places.SourceFolder).filePath(u"License.txt"_qs)));
    } catch (...) {
        vcl::Application::instance().showException(std::current_exception());
        // Returning here skips the default directory.
        return;
    }
    edDirectory->setText(DefaultInstallFolder(m_kind));
}

void TFormMain::BtnBrowseClick()
{
    try {
        const QString typed = edDirectory->text();
        // A typed folder that is empty or missing falls back to ProgramFilesFolder(), which ends
        // in a separator.
        const QString start = !typed.isEmpty() && QDir(typed).exists() ? typed : ProgramFilesFolder();
        // Declared before the folder dialog, so any directory change the dialog makes is undone on
        // every exit below.
        CurrentDirectoryKeeper keeper;
        const QString chosen = vcl::selectFolder(u"Install Directory"_qs, start);
        // An empty result means the user cancelled; the field is left as it was.
        if (chosen.isEmpty())
            return;
        if (!QDir(chosen).exists()) {
            // Any answer but Yes leaves both the disk and the field untouched.
            if (vcl::messageBox(u"The specified directory does not exist. Create it?"_qs, u"Confirm"_qs,
                                vcl::MB_YESNO | vcl::MB_ICONQUESTION)
                != vcl::mrYes)
                return;
            // mkpath also creates any missing parent folders.
            if (!QDir().mkpath(chosen))
                throw vcl::Exception(u"Unable to create directory"_qs);
        }
        edDirectory->setText(chosen);
    } catch (...) {
        vcl::Application::instance().showException(std::current_exception());
    }
}

void TFormMain::BtnOkClick()
{
    try {
        // An empty LibraryName means no add-in library was found. Checking it before TInstall
        // means no folder is made.
        if (m_kind.LibraryName.isEmpty())
            throw vcl::Exception(QStringLiteral("There is no add-in library (Vss*.so) in %1, so there is nothing to "
                                                "install. Run Setup in the folder of a Quillgate distribution.")
                                     .arg(QDir::toNativeSeparators(m_places.SourceFolder)));
        TInstall install(edDirectory->text(), m_kind, m_places);
        // Done before Run, so even after a failed copy the field shows the absolute folder; for
        // example, "Quillgate Here" becomes the program-files folder + "/Quillgate Here".
        edDirectory->setText(install.InstallDirectory); // where it goes, as stored
        install.Run();
    } catch (...) {
        vcl::Application::instance().showException(std::current_exception());
        // Leaves m_installed false and the dialog open for another try.
        return;
    }
    // Reached only when Run returned without throwing.
    m_installed = true;
    vcl::messageBox(u"Installation Completed"_qs, u"Setup"_qs, vcl::MB_OK | vcl::MB_ICONINFORMATION);
    accept();
}

} // namespace qgt::setup
