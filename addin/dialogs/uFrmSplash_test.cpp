// The splash window under a stand-in for the host's main window: placement
// flush under it, the panel's colours from the picture, closing itself
// without an owner, and no stored placement.
#include "dialogs/uFrmSplash.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "vcl/Application.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>
#include <memory>

namespace {

class SplashTest : public FreshSingletonsTest {
protected:
    void SetUp() override
    {
        FreshSingletonsTest::SetUp();
        previousMain = qgt::vcl::Application::instance().mainForm();
    }
    void TearDown() override
    {
        qgt::vcl::Application::instance().setMainForm(previousMain);
        FreshSingletonsTest::TearDown();
    }

    // A main window of the host, shown at a place of its own.
    std::unique_ptr<QWidget> hostWindow(const QRect &geometry)
    {
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("AppBuilder"));
        window->setGeometry(geometry);
        window->show();
        QApplication::processEvents();
        qgt::vcl::Application::instance().setMainForm(window.get());
        return window;
    }

    static void freeDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QImage originalPicture()
    {
        return QImage(QStringLiteral(":/quillgate/pictures/splash.png")).convertToFormat(QImage::Format_RGB32);
    }

    QPointer<QWidget> previousMain;
};

TEST_F(SplashTest, TheStripSpansTheMainWindowAndSitsFlushUnderIt)
{
    auto host = hostWindow(QRect(120, 40, 900, 90));
    QPointer<TFrmSplash> splash = TQGTFormFactory::_Instance().CreateSplash();
    ASSERT_EQ(splash->Owner(), host.get());
    splash->ShowSplash();
    EXPECT_TRUE(splash->isVisible());
    const QRect frame = host->frameGeometry();
    EXPECT_EQ(splash->x(), frame.left());
    EXPECT_EQ(splash->y(), frame.top() + frame.height());
    EXPECT_EQ(splash->width(), frame.width());
    EXPECT_EQ(splash->height(), TFrmSplash::kPictureHeight);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);

    splash->close();
    freeDeferred();
    EXPECT_TRUE(splash.isNull()) << "closing frees it";
    qgt::reg::Registry registry;
    EXPECT_FALSE(registry.keyExists(QGTGlobals().RegKey + QStringLiteral("\\Window\\TFrmSplash")))
        << "no placement is stored";
}

TEST_F(SplashTest, WithoutAMainWindowTheSplashClosesAtOnce)
{
    qgt::vcl::Application::instance().setMainForm(nullptr);
    QPointer<TFrmSplash> splash = TQGTFormFactory::_Instance().CreateSplash();
    ASSERT_FALSE(splash.isNull());
    splash->ShowSplash();
    EXPECT_FALSE(splash && splash->isVisible());
    freeDeferred();
    EXPECT_TRUE(splash.isNull());
}

TEST_F(SplashTest, ThePanelsBevelTakesItsColoursFromThePicture)
{
    const QImage original = originalPicture();
    ASSERT_EQ(original.size(), QSize(TFrmSplash::kPictureWidth, TFrmSplash::kPictureHeight));
    auto host = hostWindow(QRect(0, 0, 436, 80));
    TFrmSplash *splash = TQGTFormFactory::_Instance().CreateSplash();
    EXPECT_EQ(splash->SplashPanel->LightColor, original.pixelColor(430, 40));
    EXPECT_EQ(splash->SplashPanel->ShadowColor, original.pixelColor(0, 0));
    EXPECT_NE(splash->SplashPanel->LightColor, splash->SplashPanel->ShadowColor);
    EXPECT_EQ(splash->SplashPanel->BevelWidth, 3);
    EXPECT_EQ(splash->SplashPanel->BevelOuter, TSplashPanel::bvRaised);
    EXPECT_EQ(splash->SplashPanel->BevelInner, TSplashPanel::bvNone);
    EXPECT_EQ(splash->ImgSplash->parentWidget(), splash->SplashPanel) << "the picture sits in the panel";
    // The top row was painted over in the colour of pixel (1, 1).
    for (int x : {0, 200, 435})
        EXPECT_EQ(splash->Picture.pixelColor(x, 0), original.pixelColor(1, 1)) << x;

    splash->ShowSplash();
    const QImage shown = splash->grab().toImage();
    const int right = shown.width() - 1, bottom = shown.height() - 1;
    for (const QPoint &point : {QPoint(0, 0), QPoint(2, 20), QPoint(200, 2)})
        EXPECT_EQ(shown.pixelColor(point), splash->SplashPanel->LightColor) << point.x() << "," << point.y();
    for (const QPoint &point : {QPoint(right, bottom), QPoint(right - 2, 20), QPoint(200, bottom - 2)})
        EXPECT_EQ(shown.pixelColor(point), splash->SplashPanel->ShadowColor) << point.x() << "," << point.y();
    TFrmSplash::CloseSplash();
}

TEST_F(SplashTest, TheSplashStillOpenIsFreedWhenTheAddinGoes)
{
    auto host = hostWindow(QRect(10, 10, 500, 60));
    QPointer<TFrmSplash> splash = TQGTFormFactory::_Instance().CreateSplash();
    splash->ShowSplash();
    ASSERT_FALSE(splash.isNull());
    TFrmSplash::CloseSplash();
    EXPECT_TRUE(splash.isNull()) << "freed at once, not by the event loop";
    EXPECT_TRUE(host->findChildren<TFrmSplash *>().isEmpty());
    TFrmSplash::CloseSplash(); // nothing open: nothing happens
}

} // namespace
