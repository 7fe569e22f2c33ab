#include "uFrmSplash.h"

#include "dialogs/uQGTFormFactory.h"
#include "vcl/Application.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<TFrmSplash> OpenSplash; // the splash showing, or none

// Draws one bevel ring of `width` pixels just inside `rect` and returns the
// rectangle inside it.
QRect drawBevel(QPainter &painter, QRect rect, const QColor &topLeft, const QColor &bottomRight, int width)
{
    for (int i = 0; i < width; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        painter.setPen(bottomRight);
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

} // namespace

// ---------------------------------------------------------------------------
// TSplashPanel

TSplashPanel::TSplashPanel(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("SplashPanel"));
    LightColor = palette().color(QPalette::Light);
    ShadowColor = palette().color(QPalette::Dark);
}

QColor TSplashPanel::PanelColor() const { return palette().color(QPalette::Window); }

void TSplashPanel::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    QRect rect = this->rect();
    // A lowered bevel swaps the two colours.
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const bool raised = cut == bvRaised;
        rect =
            drawBevel(painter, rect, raised ? LightColor : ShadowColor, raised ? ShadowColor : LightColor, BevelWidth);
    };
    bevel(BevelOuter);
    rect = drawBevel(painter, rect, PanelColor(), PanelColor(), BorderWidth);
    bevel(BevelInner);
    painter.fillRect(rect, PanelColor());
}

// ---------------------------------------------------------------------------
// TFrmSplash

TFrmSplash::TFrmSplash(QWidget *owner) : TQGTForm(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("FrmSplash"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(kPictureWidth, kPictureHeight);

    Picture = QImage(QStringLiteral(":/quillgate/pictures/splash.png")).convertToFormat(QImage::Format_RGB32);
    ImgSplash = new QLabel;
    ImgSplash->setObjectName(QStringLiteral("ImgSplash"));
    ImgSplash->setAlignment(Qt::AlignCenter);
    // Centred and cut to the strip, whatever the strip's size.
    ImgSplash->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ImgSplash->setPixmap(QPixmap::fromImage(Picture));

    // The panel goes between the form and the picture; its bevel takes its
    // colours from the picture.
    SplashPanel = new TSplashPanel(this);
    SplashPanel->BevelWidth = 3;
    if (!Picture.isNull()) {
        SplashPanel->LightColor = Picture.pixelColor(430, 40);
        SplashPanel->ShadowColor = Picture.pixelColor(0, 0);
    }
    auto *inside = new QVBoxLayout(SplashPanel);
    inside->setContentsMargins(SplashPanel->BevelWidth, SplashPanel->BevelWidth, SplashPanel->BevelWidth,
                               SplashPanel->BevelWidth);
    inside->addWidget(ImgSplash);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SplashPanel);
}

TFrmSplash::~TFrmSplash()
{
    // Runs this class's (empty) SaveWindowSettings, so the base stores nothing either.
    BeforeDestruction();
}

void TFrmSplash::LoadWindowSettings()
{
    if (!m_owner)
        return;
    PlaceUnderOwner();
    // The picture's top row gives way to one line in the colour just below
    // it, so that no edge shows between the main window and the strip.
    if (!Picture.isNull()) {
        QPainter painter(&Picture);
        painter.setPen(Picture.pixelColor(1, 1));
        painter.drawLine(0, 0, Picture.width(), 0);
        painter.end();
        ImgSplash->setPixmap(QPixmap::fromImage(Picture));
    }
}

void TFrmSplash::PlaceUnderOwner()
{
    const QRect owner = m_owner->frameGeometry();
    setGeometry(owner.left(), owner.top() + owner.height(), owner.width(), kPictureHeight);
}

void TFrmSplash::SaveWindowSettings() {}

void TFrmSplash::ShowSplash()
{
    if (!m_owner) {
        close();
        return;
    }
    OpenSplash = this;
    show();
    repaint();
}

void TFrmSplash::CloseSplash()
{
    if (TFrmSplash *splash = OpenSplash.data()) {
        OpenSplash.clear();
        // Closing alone would leave the freeing to the event loop, after
        // the library may be gone.
        delete splash;
    }
}

TFrmSplash *TQGTFormFactory::CreateSplash()
{
    QWidget *owner = qgt::vcl::Application::instance().mainForm();
    TFrmSplash *splash = new TFrmSplash(owner);
    splash->AfterConstruction();
    return splash;
}
