// The About window with the real registry and the real SourceSafe server
// registration: the three version lines of both IDE variants, with and
// without SourceSafe's automation server and the installed library's
// version string.
#include "dialogs/uFrmAbout.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTGlobals.h"
#include "core/uStartupSubstitutions.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "SSAuto.h"
#include "win/ComServer.h"
#include "win/FileNames.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The tests use the real registry: what installLibrary writes is what InstalledVersion reads.
class AboutTest : public FreshSingletonsTest {
protected:
    // "DllName" as the installer writes it.
    static void installLibrary(const QString &path)
    {
        // The key is opened with creation allowed, so it exists before "DllName" is written; an
        // ASSERT failure here only leaves the helper, not the test.
        qgt::reg::Registry registry;
        ASSERT_TRUE(registry.openKey(QGTGlobals().RegKey, true));
        registry.writeString(QStringLiteral("DllName"), path);
    }
    static void registerSourceSafe()
    {
        // Registers the automation server from the build's bin folder; without this,
        // SourceSafeText reports "Not Installed".
        ASSERT_TRUE(qgt::win::registerServerLibrary(qgt::test::binDir() + QStringLiteral("/SSAPI.so")));
    }
};

TEST_F(AboutTest, TheDelphiVariantNamesItsLibrarysVersionTheIdeAndSourceSafe)
{
    installLibrary(qgt::test::binDir() + QStringLiteral("/qgt_versionfixture.so"));
    registerSourceSafe();
    auto about = TQGTFormFactory::_Instance().CreateAbout();
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Quillgate 1.4"));
    EXPECT_EQ(about->LabelZezOzezuz->text(), QStringLiteral("Quillgate"));
    EXPECT_EQ(about->LabelVersion->text(), QStringLiteral("Version 1.4.0.7"));
    EXPECT_EQ(about->LabelDescription->text(), QStringLiteral("SourceSafe Integration for Delphi and C++ Builder"));
    EXPECT_EQ(about->lblIDE->text(), QStringLiteral("IDE: Delphi 3.0"));
    EXPECT_EQ(about->lblSSVer->text(), QStringLiteral("SourceSafe: 6.0"));
    EXPECT_EQ(about->LabelZezOzezuz->font().pixelSize(), 40);
    EXPECT_TRUE(about->LabelZezOzezuz->font().bold());
    for (QLabel *picture : {about->ImageDelphi, about->Image1, about->ImageVss}) {
        ASSERT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
        EXPECT_EQ(picture->pixmap().size(), QSize(32, 32));
    }
    EXPECT_TRUE(about->ButtonOk->isDefault());
    // Clicking OK calls done(mrOk), which sets the result even though the window was never shown
    // modally.
    about->ButtonOk->click();
    EXPECT_EQ(about->result(), qgt::vcl::mrOk);
}

TEST_F(AboutTest, TheCppBuilderVariantNamesItsIde)
{
    // Switches to the C++Builder variant before writing, so installLibrary writes under that
    // variant's key.
    EnterStartupSubstitutions(true);
    installLibrary(qgt::test::binDir() + QStringLiteral("/qgt_versionfixture.so"));
    registerSourceSafe();
    auto about = TQGTFormFactory::_Instance().CreateAbout();
    EXPECT_EQ(about->lblIDE->text(), QStringLiteral("IDE: C++Builder 3.0"));
    EXPECT_EQ(about->LabelVersion->text(), QStringLiteral("Version 1.4.0.7")) << "read under the C++Builder key";
    EXPECT_EQ(about->lblSSVer->text(), QStringLiteral("SourceSafe: 6.0"));
}

TEST_F(AboutTest, WithoutTheAutomationServerItSaysNotInstalledAndStillOpens)
{
    installLibrary(qgt::test::binDir() + QStringLiteral("/qgt_versionfixture.so"));
    // No registerSourceSafe here, so the server cannot be created.
    auto about = TQGTFormFactory::_Instance().CreateAbout();
    EXPECT_EQ(about->lblSSVer->text(), QStringLiteral("SourceSafe: Not Installed"));
    // A registration naming a library that is gone is no server either.
    qgt::win::registerInprocServer(CLSID_VSSDatabase.toString(QUuid::WithBraces).toUpper(),
                                   QStringLiteral("/nonexistent/SSAPI.so"));
    EXPECT_EQ(TFrmAbout::SourceSafeText(), QStringLiteral("SourceSafe: Not Installed"));
}

TEST_F(AboutTest, WithoutAVersionStringTheVersionLineReadsVersionAlone)
{
    // Both cases must give an empty version rather than an error.
    const QString cases[] = {
        qgt::test::binDir() + QStringLiteral("/libqgtvcl.so"), // a library without a version string
        qgt::test::binDir() + QStringLiteral("/missing.so"),   // no such file
    };
    for (const QString &library : cases) {
        installLibrary(library);
        auto about = TQGTFormFactory::_Instance().CreateAbout();
        EXPECT_EQ(about->LabelVersion->text(), QStringLiteral("Version ")) << library.toStdString();
    }
}

TEST_F(AboutTest, WithoutTheAddinsKeyTheVersionIsEmptyAndTheKeyIsNotMade)
{
    // Nothing is installed; keyExists then shows the read-only open did not create the key.
    EXPECT_EQ(TFrmAbout::InstalledVersion(), QString());
    qgt::reg::Registry registry;
    EXPECT_FALSE(registry.keyExists(QGTGlobals().RegKey));
}

} // namespace
