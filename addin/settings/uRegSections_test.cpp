/*
 * Tests the smaller settings sections as the factory makes them: the name and key of each section,
 * per-database logins, the install path, file associations and their root-level switch, the
 * remembered project answers, language tables, tips and difference-view settings. Each test works
 * on the registry set up by SettingsTest and checks what was stored through raw helpers such as
 * rawString, rawInteger and keyExists.
 */
#include "settings/SettingsTestSupport.h"
#include "core/uStartupSubstitutions.h"
#include "settings/uQGTB3RegIDE.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"
#include "settings/uRegDiffView.h"
#include "settings/uRegIDE.h"
#include "settings/uRegIntl.h"
#include "settings/uRegOptions.h"
#include "settings/uRegProject.h"
#include "settings/uRegQGT.h"
#include "settings/uRegTips.h"
#include "settings/uRegUser.h"
#include "settings/uRegVSS.h"
#include "settings/uRegWindow.h"
#include "win/Environment.h"

namespace {

using SectionsTest = SettingsTest;

// The settings root that most section keys are built under.
QString rootKey() { return QGTGlobals().RegKey; }

} // namespace

// Every section's key lies under the root except two: the product section uses the root itself,
// and the SourceSafe section uses SourceSafe's databases key.
TEST_F(SectionsTest, EachSectionIsNamedAfterItsClassAndKeyedBelowTheSettingsRoot)
{
    struct Row {
        std::unique_ptr<TReg> section;
        const char *name;
        QString key;
    };
    auto &f = QGTRegFactory();
    Row rows[] = {
        {f.CreateUserSettings(), "User", rootKey() + "\\User"},
        {f.CreateWindowSettings(), "Window", rootKey() + "\\Window"},
        {f.CreateProductSettings(), "QGT", rootKey()},
        {f.CreateAssocSettings(), "Assoc", rootKey() + "\\Assoc"},
        {f.CreateProjectSettings(QStringLiteral("/p/Project1.dpr")), "Project", rootKey() + "\\Project"},
        {f.CreateOptionsSettings(), "Options", rootKey() + "\\Options"},
        {f.CreateDiffViewSettings(), "DiffView", rootKey() + "\\DiffView"},
        {f.CreateIntlSettings(), "Intl", rootKey() + "\\Intl"},
        {f.CreateTipsSettings(), "Tips", rootKey() + "\\Tips"},
        {f.CreateIdeSettings(), "IDE", rootKey() + "\\IDE"},
        {f.CreateSourceSafeSettings(), "VSS", "Software\\Microsoft\\SourceSafe\\Databases"},
    };
    for (Row &row : rows) {
        EXPECT_EQ(row.section->SectionName(), row.name);
        EXPECT_EQ(row.section->GetRegistry().GetKey(), row.key) << row.name;
    }
}

// The default factory makes a plain TRegIDE. After FinalizeSingletons and
// EnterStartupSubstitutions(true), a new factory makes TQGTB3RegIDE. Other sections then also sit
// under the key given in the expectation.
TEST_F(SectionsTest, CppBuilder3FactoryMakesItsOwnIdeSection)
{
    EXPECT_EQ(QGTRegFactory().CreateIdeSettings()->ClassName(), "TRegIDE");
    FinalizeSingletons();
    EnterStartupSubstitutions(true);
    auto ide = QGTRegFactory().CreateIdeSettings();
    EXPECT_EQ(ide->ClassName(), "TQGTB3RegIDE");
    EXPECT_NE(dynamic_cast<TQGTB3RegIDE *>(ide.get()), nullptr);
    EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->GetRegistry().GetKey(),
              "Software\\Tessaline\\Quillgate\\C++Builder\\3.0\\Options");
}

TEST_F(SectionsTest, UserNameAndPasswordAreKeptPerDatabase)
{
    auto user = QGTRegFactory().CreateUserSettings();
    const QString ini = QStringLiteral("/srv/vss/srcsafe.ini");
    user->WriteUserName(ini, QStringLiteral("Ann"));
    user->WritePassword(ini, QStringLiteral("pw-1"));
    EXPECT_EQ(rawString(rootKey() + "\\User", ini + "-Name"), "Ann");
    // The stored password is not the plain text, yet ReadPassword returns the original.
    EXPECT_NE(rawString(rootKey() + "\\User", ini + "-Pass"), "pw-1");
    EXPECT_EQ(user->ReadUserName(ini), "Ann");
    EXPECT_EQ(user->ReadPassword(ini), "pw-1");
    // A database with no stored values reads as empty for both name and password.
    EXPECT_EQ(user->ReadUserName(QStringLiteral("/other/srcsafe.ini")), "");
    EXPECT_EQ(user->ReadPassword(QStringLiteral("/other/srcsafe.ini")), "");
}

TEST_F(SectionsTest, UserWithEmptyDatabaseUsesValueNamesStartingWithTheHyphen)
{
    auto user = QGTRegFactory().CreateUserSettings();
    user->WriteUserName(QString(), QStringLiteral("Bob"));
    user->WritePassword(QString(), QStringLiteral("pw-2"));
    EXPECT_EQ(rawString(rootKey() + "\\User", "-Name"), "Bob");
    // Only the presence of the password value is checked, since its stored form is scrambled.
    EXPECT_TRUE(rawValueExists(rootKey() + "\\User", "-Pass"));
    EXPECT_EQ(user->ReadUserName(QString()), "Bob");
    EXPECT_EQ(user->ReadPassword(QString()), "pw-2");
    EXPECT_EQ(user->WindowsUserName(), qgt::win::userName());
}

TEST_F(SectionsTest, InstallPathIsTheInstallersPathValue)
{
    auto product = QGTRegFactory().CreateProductSettings();
    EXPECT_EQ(product->InstallPath(), "");
    // Writing "Path" is found by the "PATH" lookup, so value names here match regardless of letter
    // case.
    putString(rootKey(), QStringLiteral("Path"), QStringLiteral("/opt/Quillgate"));
    EXPECT_EQ(product->InstallPath(), "/opt/Quillgate");
}

TEST_F(SectionsTest, AssociationsReadTheInstallersCarriageReturnListsAndRoundTrip)
{
    putString(rootKey() + "\\Assoc", QStringLiteral(".pas"), QStringLiteral("*.dfm\r*.tlb\r*.dcr"));
    // A newline and a trailing carriage return plus newline also separate masks, and the empty
    // entry after the last separator is dropped.
    putString(rootKey() + "\\Assoc", QStringLiteral(".dpk"), QStringLiteral("*.pas\n*.dof\r\n"));
    auto assoc = QGTRegFactory().CreateAssocSettings();
    QStringList names;
    assoc->AssocNames(names);
    EXPECT_EQ(names, (QStringList{".pas", ".dpk"}));
    QStringList masks;
    assoc->ReadAssoc(QStringLiteral(".pas"), masks);
    EXPECT_EQ(masks, (QStringList{"*.dfm", "*.tlb", "*.dcr"}));
    assoc->ReadAssoc(QStringLiteral(".dpk"), masks);
    EXPECT_EQ(masks, (QStringList{"*.pas", "*.dof"}));
    assoc->ReadAssoc(QStringLiteral(".cpp"), masks);
    // An extension with no stored list gives an empty list, not the previous call's result.
    EXPECT_TRUE(masks.isEmpty());

    assoc->WriteAssoc(QStringLiteral(".cpp"), {"*.h", "*.dfm"});
    assoc->ReadAssoc(QStringLiteral(".cpp"), masks);
    EXPECT_EQ(masks, (QStringList{"*.h", "*.dfm"}));

    // ClearAll removes the whole Assoc key but leaves the settings root in place.
    assoc->ClearAll();
    EXPECT_FALSE(keyExists(rootKey() + "\\Assoc"));
    EXPECT_TRUE(keyExists(rootKey()));
}

TEST_F(SectionsTest, DisableAssocLivesAtTheSettingsRoot)
{
    auto assoc = QGTRegFactory().CreateAssocSettings();
    EXPECT_FALSE(assoc->ReadDisableAssoc());
    assoc->WriteDisableAssoc(true);
    // DisableAssoc is stored at the root although the section's own key is Assoc.
    EXPECT_EQ(rawInteger(rootKey(), QStringLiteral("DisableAssoc")), 1);
    EXPECT_TRUE(assoc->ReadDisableAssoc());
    // The section's own key is back for the next access.
    EXPECT_EQ(assoc->GetRegistry().GetKey(), rootKey() + "\\Assoc");
}

TEST_F(SectionsTest, ProjectRemembersTheYesToAllAnswers)
{
    auto project = QGTRegFactory().CreateProjectSettings(QStringLiteral("/work/Project1.dpr"));
    EXPECT_EQ(project->ProjectFileName(), "/work/Project1.dpr");
    EXPECT_FALSE(project->ReadAutoConvert());
    EXPECT_FALSE(project->ReadAutoDelete());
    project->WriteAutoConvert(true);
    EXPECT_EQ(rawInteger(rootKey() + "\\Project", QStringLiteral("AutoConvert")), 1);
    EXPECT_TRUE(project->ReadAutoConvert());
    EXPECT_FALSE(project->ReadAutoDelete());
    project->WriteAutoDelete(true);
    // A section made for a different, even empty, project file reads the answer written through
    // the first one.
    EXPECT_TRUE(QGTRegFactory().CreateProjectSettings(QString())->ReadAutoDelete());
}

TEST_F(SectionsTest, LanguagesAndTheirTableKeys)
{
    auto intl = QGTRegFactory().CreateIntlSettings();
    EXPECT_EQ(intl->IdeLanguage(), "English");
    EXPECT_EQ(intl->SourceSafeLanguage(), "English");
    EXPECT_EQ(intl->IdeLanguageKey(), rootKey() + "\\Intl\\IDE\\English");
    intl->SetIdeLanguage(QStringLiteral("German"));
    intl->SetSourceSafeLanguage(QStringLiteral("French"));
    EXPECT_EQ(rawString(rootKey() + "\\Intl", "DelphiLang"), "German");
    EXPECT_EQ(rawString(rootKey() + "\\Intl", "SSLang"), "French");
    EXPECT_EQ(intl->IdeLanguageKey(), rootKey() + "\\Intl\\IDE\\German");
    EXPECT_EQ(intl->SourceSafeLanguageKey(), rootKey() + "\\Intl\\SourceSafe\\French");

    // Language lists come from the subkeys under Intl\IDE and Intl\SourceSafe, here created by
    // writing one value into each.
    for (const char *language : {"English", "German", "French"}) {
        putString(rootKey() + "\\Intl\\IDE\\" + language, "Read Only", "x");
        putString(rootKey() + "\\Intl\\SourceSafe\\" + language, "Change", "x");
    }
    QStringList languages;
    intl->IdeLanguages(languages);
    EXPECT_EQ(languages, (QStringList{"English", "German", "French"}));
    intl->SourceSafeLanguages(languages);
    EXPECT_EQ(languages, (QStringList{"English", "German", "French"}));
}

TEST_F(SectionsTest, UpdateTipIsShownUntilSwitchedOff)
{
    auto tips = QGTRegFactory().CreateTipsSettings();
    EXPECT_TRUE(tips->ReadShowUpdateTip());
    tips->WriteShowUpdateTip(false);
    EXPECT_FALSE(QGTRegFactory().CreateTipsSettings()->ReadShowUpdateTip());
}

// The colour defaults are stored numbers and are only compared here.
TEST_F(SectionsTest, DiffViewDefaultsAndLabelsOfTheSourceSafeLanguage)
{
    auto view = QGTRegFactory().CreateDiffViewSettings();
    EXPECT_TRUE(view->ReadSyntax());
    EXPECT_FALSE(view->ReadIgnoreSpaces());
    EXPECT_EQ(view->ReadChangeColor(), 255);
    EXPECT_EQ(view->ReadInsertColor(), 65280);
    EXPECT_EQ(view->ReadDeleteColor(), 16776960);
    EXPECT_EQ(view->ChangeLabel(), "Change:");
    EXPECT_EQ(view->DeleteLabel(), "Del:");
    EXPECT_EQ(view->InsertLabel(), "Ins:");

    const QString german = rootKey() + "\\Intl\\SourceSafe\\German";
    putString(german, "Change", QStringLiteral("\u00C4nderung"));
    putString(german, "Del", "Enf");
    putString(german, "Ins", "Einfg");
    // The language is changed through a separate Intl section, yet the existing view's labels
    // follow it, so labels are looked up on each call. Each label is the table entry with a colon
    // appended.
    QGTRegFactory().CreateIntlSettings()->SetSourceSafeLanguage(QStringLiteral("German"));
    EXPECT_EQ(view->ChangeLabel(), QStringLiteral("\u00C4nderung:"));
    EXPECT_EQ(view->DeleteLabel(), "Enf:");
    EXPECT_EQ(view->InsertLabel(), "Einfg:");

    view->WriteSyntax(false);
    view->WriteChangeColor(0x123456);
    EXPECT_FALSE(view->ReadSyntax());
    EXPECT_EQ(view->ReadChangeColor(), 0x123456);
    EXPECT_EQ(view->GetRegistry().GetKey(), rootKey() + "\\DiffView");
}
