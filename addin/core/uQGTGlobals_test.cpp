/*
 * Checks the table of constants for both IDE variants, and the accessors built on the singleton
 * registry. FreshSingletonsTest gives every test a start with no singletons and no substitutions.
 * Entering the startup substitutions with true makes the registry hand out the second variant's
 * classes. A table pairs each string field, through a member pointer, with its value in each
 * variant, so one loop checks them all; the numbers and the services are checked apart.
 */
#include "core/SingletonTestSupport.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "core/uStartupSubstitutions.h"

namespace {

using GlobalsTest = FreshSingletonsTest;

// One row holds the field's name for failure messages, a pointer to the member, and the expected
// text for each variant.
struct Expected {
    const char *field;
    QString TQGTGlobals::*member;
    const char *delphi3;
    const char *cppBuilder3;
};

// Rows with equal columns are shared by both variants; the rows that differ are exactly the fields
// the variant Init replaces.
const Expected stringFields[] = {
    {"ProductName", &TQGTGlobals::ProductName, "Quillgate", "Quillgate"},
    {"Version", &TQGTGlobals::Version, "1.4", "1.4"},
    {"MenuName", &TQGTGlobals::MenuName, "S&ourceSafe", "S&ourceSafe"},
    {"SourceSafeName", &TQGTGlobals::SourceSafeName, "SourceSafe", "SourceSafe"},
    {"ExplorerExe", &TQGTGlobals::ExplorerExe, "SSEXP.EXE", "SSEXP.EXE"},
    {"ExplorerTitle", &TQGTGlobals::ExplorerTitle, "Visual SourceSafe Explorer", "Visual SourceSafe Explorer"},
    {"IdeKey", &TQGTGlobals::IdeKey, "Delphi\\3.0", "C++Builder\\3.0"},
    {"RegKey", &TQGTGlobals::RegKey, "Software\\Tessaline\\Quillgate\\Delphi\\3.0",
     "Software\\Tessaline\\Quillgate\\C++Builder\\3.0"},
    {"FileFilter", &TQGTGlobals::FileFilter, "Delphi Files|*.pas;*.dfm;*.dpr|Units|*.pas|Forms|*.dfm|All Files|*.*",
     "C++Builder Files|*.CPP;*.C;*.H;*.HPP;*.DFM|C++Builder Units|*.CPP|C++Builder Forms|*.DFM|Any file (*.*)|*.*"},
    {"ProjectExts", &TQGTGlobals::ProjectExts, ".dpr,.dpk", ".bpr,.bpg"},
    {"UserValueSuffix", &TQGTGlobals::UserValueSuffix, "Name", "Name"},
    {"PasswordValueSuffix", &TQGTGlobals::PasswordValueSuffix, "Pass", "Pass"},
    {"SSDatabasesKey", &TQGTGlobals::SSDatabasesKey, "Software\\Microsoft\\SourceSafe\\Databases",
     "Software\\Microsoft\\SourceSafe\\Databases"},
    {"SSKey", &TQGTGlobals::SSKey, "Software\\Microsoft\\SourceSafe", "Software\\Microsoft\\SourceSafe"},
    {"SSApiCurrentValue", &TQGTGlobals::SSApiCurrentValue, "API Current Database", "API Current Database"},
    {"SSCurrentValue", &TQGTGlobals::SSCurrentValue, "Current Database", "Current Database"},
    {"SSServerPathValue", &TQGTGlobals::SSServerPathValue, "SCCServerPath", "SCCServerPath"},
    {"DisableAssocValue", &TQGTGlobals::DisableAssocValue, "DisableAssoc", "DisableAssoc"},
    {"SyncOnOpenValue", &TQGTGlobals::SyncOnOpenValue, "SyncOnOpen", "SyncOnOpen"},
    {"SyncOnCloseValue", &TQGTGlobals::SyncOnCloseValue, "SynOnClose", "SynOnClose"},
    {"TextViewerValue", &TQGTGlobals::TextViewerValue, "AsciiViewer", "AsciiViewer"},
    {"DiffViewerValue", &TQGTGlobals::DiffViewerValue, "DifferenceViewer", "DifferenceViewer"},
    {"ProjectFileName", &TQGTGlobals::ProjectFileName, "vss.qgt", "vss.qgt"},
    {"ProjectPathKey", &TQGTGlobals::ProjectPathKey, "SCPATH", "SCPATH"},
    {"ProjectDbKey", &TQGTGlobals::ProjectDbKey, "SCDB", "SCDB"},
    {"LastUser", &TQGTGlobals::LastUser, "", ""},
    {"LastPassword", &TQGTGlobals::LastPassword, "", ""},
};

// The numeric fields and the services do not differ between the variants, so one helper serves
// both tests.
void expectCommonNumbers(const TQGTGlobals &g)
{
    EXPECT_EQ(g.TempRandomRange, 10000);
    EXPECT_EQ(g.IdleWaitMs, 5000);
    EXPECT_EQ(g.ProcessWaitMs, 8000);
    EXPECT_EQ(g.Services, nullptr);
}

} // namespace

TEST_F(GlobalsTest, WithoutSubstitutionsHoldsTheDelphi3Values)
{
    const TQGTGlobals &g = QGTGlobals();
    EXPECT_EQ(g.ClassName(), "TQGTGlobals");
    for (const Expected &e : stringFields)
        EXPECT_EQ(g.*e.member, QString::fromUtf8(e.delphi3)) << e.field;
    expectCommonNumbers(g);
}

TEST_F(GlobalsTest, WithCppBuilder3SubstitutionsHoldsTheCppBuilder3Values)
{
    // Substitutions made before the first call decide which class the registry creates.
    EnterStartupSubstitutions(true);
    const TQGTGlobals &g = QGTGlobals();
    EXPECT_EQ(g.ClassName(), "TQGTB3Globals");
    for (const Expected &e : stringFields)
        EXPECT_EQ(g.*e.member, QString::fromUtf8(e.cppBuilder3)) << e.field;
    expectCommonNumbers(g);
    // Spells out the concatenation of the settings root on its own, so a change to settingsRoot
    // shows here apart from the table.
    EXPECT_EQ(g.RegKey, QStringLiteral("Software\\Tessaline\\") + "Quillgate" + "\\" + "C++Builder\\3.0");
}

TEST_F(GlobalsTest, AccessorRemembersTheInstanceUntilShutdown)
{
    TQGTGlobals &first = QGTGlobals();
    EXPECT_EQ(&first, &TQGTGlobals::_Instance());
    first.LastUser = QStringLiteral("Admin");
    EXPECT_EQ(QGTGlobals().LastUser, "Admin");

    // Finalizing changes the generation, so the accessor must fetch a new instance, here of the
    // other class, whose login starts empty again.
    FinalizeSingletons();
    EnterStartupSubstitutions(true);
    // The accessor must not hand out the destroyed instance.
    EXPECT_EQ(QGTGlobals().ClassName(), "TQGTB3Globals");
    EXPECT_TRUE(QGTGlobals().LastUser.isEmpty());
}

TEST_F(GlobalsTest, IdeRegistryKeyBeforeTheIdeHandedOverItsServicesIsTheBorlandKey)
{
    // No services are stored, so the key falls back to the fixed root plus IdeKey.
    EXPECT_EQ(QGTGlobals().IdeRegistryKey(), "Software\\Borland\\Delphi\\3.0");
    FinalizeSingletons();
    EnterStartupSubstitutions(true);
    EXPECT_EQ(QGTGlobals().IdeRegistryKey(), "Software\\Borland\\C++Builder\\3.0");
}

TEST_F(GlobalsTest, FactoryAndItsCppBuilder3VariantAreTheSameObjectAfterTheSubstitutions)
{
    // With the substitution in place, asking for either class yields one and the same object.
    EnterStartupSubstitutions(true);
    TQGTFactory &viaBase = TQGTFactory::_Instance();
    TQGTB3Factory &viaVariant = TQGTB3Factory::_Instance();
    EXPECT_EQ(&viaBase, static_cast<TQGTFactory *>(&viaVariant));
    EXPECT_EQ(viaBase.ClassName(), "TQGTB3Factory");
    EXPECT_EQ(&QGTFactory(), &viaBase);
}

TEST_F(GlobalsTest, WithoutSubstitutionsTheFactoryIsTheDelphi3One)
{
    // With no substitution entered, the base factory is the one the registry creates.
    EXPECT_EQ(QGTFactory().ClassName(), "TQGTFactory");
}
