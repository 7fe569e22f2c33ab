/*
 * Builds the About window in code: three 32 x 32 pictures from Qt resources in a column beside the
 * product name, the installed version, a description and a line with the IDE and SourceSafe
 * versions, above a separator and a centred OK button. The version texts come from three static
 * helpers: InstalledVersion reads the registry and the library file, IdeText rewrites the IDE key,
 * and SourceSafeText creates SourceSafe's registered server; the first and last turn a missing
 * key, file or server into an empty or "Not Installed" text. The layout fixes the window at its
 * size hint, and showEvent centres it each time it appears.
 */
#include "uFrmAbout.h"
#include "vcl/Named.h"

#include "core/uQGTGlobals.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "SSAuto.h"
#include "vcl/Ui.h"
#include "win/ComServer.h"
#include "win/VersionString.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Description = QStringLiteral("SourceSafe Integration for Delphi and C++ Builder");

using qgt::vcl::named;

// The label's size is fixed at 32 x 32, so the picture column keeps its width whatever pixmap the
// resource gives.
QLabel *picture(const char *name, const QString &resource)
{
    auto *label = named(new QLabel, name);
    label->setPixmap(QPixmap(resource));
    label->setFixedSize(32, 32);
    return label;
}

} // namespace

TFrmAbout::TFrmAbout(QWidget *owner) : TQGTForm(owner)
{
    setObjectName(QStringLiteral("FrmAbout"));
    // The globals give the product name, the IDE key and the version shown in the title.
    const TQGTGlobals &globals = QGTGlobals();

    ImageDelphi = picture("ImageDelphi", QStringLiteral(":/quillgate/pictures/ide.png"));
    Image1 = picture("Image1", QStringLiteral(":/quillgate/pictures/quill.png"));
    ImageVss = picture("ImageVss", QStringLiteral(":/quillgate/pictures/safe.png"));

    LabelZezOzezuz = named(new QLabel(globals.ProductName), "LabelZezOzezuz");
    QFont nameFont(QStringLiteral("Times New Roman"));
    nameFont.setStyleHint(QFont::Serif);
    nameFont.setPixelSize(40);
    nameFont.setBold(true);
    LabelZezOzezuz->setFont(nameFont);
    LabelZezOzezuz->setWordWrap(true);
    // The same lavender as the quill's vane in the pictures.
    LabelZezOzezuz->setStyleSheet(QStringLiteral("color: rgb(128, 128, 192);"));

    // When InstalledVersion is empty the line reads just "Version ", as the tests expect.
    LabelVersion = named(new QLabel(QStringLiteral("Version ") + InstalledVersion()), "LabelVersion");
    LabelDescription = named(new QLabel(Description), "LabelDescription");
    LabelDescription->setAlignment(Qt::AlignCenter);
    LabelDescription->setWordWrap(true);
    // At least as large as the designed 253 x 32 pixels; the platform's
    // font may need a little more.
    // (line breaking may cut "C++" after its first "+": one line is wider
    // than two such ones).
    const int textWidth = LabelDescription->fontMetrics().horizontalAdvance(Description) + 8;
    // E.g. a text advance of 300 gives a minimum width of 308; an advance of 200 keeps the
    // designed 253.
    LabelDescription->setMinimumSize(std::max(253, textWidth), 32);
    LabelDescription->setStyleSheet(QStringLiteral("color: purple;"));
    lblIDE = named(new QLabel(IdeText(globals.IdeKey)), "lblIDE");
    lblSSVer = named(new QLabel(SourceSafeText()), "lblSSVer");
    lblSSVer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BevelSeperator = named(new QFrame, "BevelSeperator");
    BevelSeperator->setFrameShape(QFrame::HLine);
    BevelSeperator->setFrameShadow(QFrame::Sunken);
    ButtonOk = named(new QPushButton(QStringLiteral("OK")), "ButtonOk");
    ButtonOk->setDefault(true);

    auto *pictures = new QVBoxLayout;
    pictures->addWidget(ImageDelphi);
    pictures->addWidget(Image1);
    pictures->addWidget(ImageVss);
    pictures->addStretch();
    auto *versions = new QHBoxLayout;
    versions->addWidget(lblIDE);
    versions->addStretch();
    versions->addWidget(lblSSVer);
    auto *text = new QVBoxLayout;
    text->addWidget(LabelZezOzezuz);
    text->addWidget(LabelVersion);
    text->addWidget(LabelDescription);
    text->addLayout(versions);
    auto *top = new QHBoxLayout;
    top->addLayout(pictures);
    top->addSpacing(8);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addStretch();
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(BevelSeperator);
    main->addLayout(buttons);
    // SetFixedSize sizes the window to its layout's hint and stops the user from resizing it.
    main->setSizeConstraint(QLayout::SetFixedSize); // a dialog border

    // OK is the default and the cancel button alike: Enter and Escape close.
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrOk); });
    // E.g. "About Quillgate 1.4"; this version comes from the globals, while LabelVersion shows
    // the library file's own version.
    setWindowTitle(QStringLiteral("About ") + globals.ProductName + u' ' + globals.Version);
}

TFrmAbout::~TFrmAbout() = default;

QString TFrmAbout::InstalledVersion()
{
    try {
        // The key is opened read-only, so a missing key is never created just by opening the
        // window.
        qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
        // A missing key or missing "DllName" gives an empty version without touching any file.
        if (!registry.openKeyReadOnly(QGTGlobals().RegKey) || !registry.valueExists(QStringLiteral("DllName")))
            return QString();
        return qgt::win::fileVersionString(registry.readString(QStringLiteral("DllName")));
    } catch (const std::exception &) {
        // A value of another type, a damaged hive: no version to tell.
        return QString();
    }
}

QString TFrmAbout::IdeText(const QString &ideKey)
{
    QString ide = ideKey;
    // Every backslash becomes a space: "Delphi\3.0" gives "IDE: Delphi 3.0".
    ide.replace(u'\\', u' ');
    return QStringLiteral("IDE: ") + ide;
}

QString TFrmAbout::SourceSafeText()
{
    std::shared_ptr<void> object;
    try {
        // The class id goes in braced, upper-case form; a thrown std::exception and a null object
        // both mean no server.
        object = qgt::win::createRegisteredObject(CLSID_VSSDatabase.toString(QUuid::WithBraces).toUpper());
    } catch (const std::exception &) {
        return QStringLiteral("SourceSafe: Not Installed");
    }
    if (!object)
        return QStringLiteral("SourceSafe: Not Installed");
    auto database = std::static_pointer_cast<IVSSDatabase>(object);
    // Only SourceSafe 6.0 answers for this interface.
    const bool version6 = static_cast<bool>(database->QueryInterface(IID_IVSSDatabase6));
    return version6 ? QStringLiteral("SourceSafe: 6.0") : QStringLiteral("SourceSafe: 5.0");
}

void TFrmAbout::showEvent(QShowEvent *event)
{
    // frameGeometry includes the title bar, so the whole window is centred on the available area
    // of its own screen or, failing that, the primary one; with no screen it stays put.
    TQGTForm::showEvent(event);
    // Centred on the screen, wherever it stood last time.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The About window is owned by the application's owner widget.
TQGTFormPtr<TFrmAbout> TQGTFormFactory::CreateAbout() { return CreateForm<TFrmAbout>(ApplicationOwner()); }
