#include "sourcesafe/uQGTLogin.h"

#include "ssengine/DatabaseFolder.h"
#include "ModelTestSupport.h"
#include "SqliteDb.h"
#include "core/uQGTException.h"
#include "dialogs/MinimizeName.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "registry/Registry.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegUser.h"
#include "settings/uRegVSS.h"
#include "sourcesafe/uFrmLogin.h"
#include "sourcesafe/uLoginFormManager.h"
#include "vcl/StatusBar.h"
#include "win/ComServer.h"
#include "win/Environment.h"
#include "win/FileNames.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using qgt::model::test::ModelTest;
using qgt::test::RecordingResponder;
using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

QString env(const char *name) { return qEnvironmentVariable(name); }

class LoginTest : public ModelTest {
protected:
    std::unique_ptr<TQGTLogin> login() { return QGTFactory().CreateLogin(); }

    // A dialog answer: types user and password, optionally unticks "Save
    // password", clicks OK and reports what the status line said.
    RecordingResponder::Handler typeAndOk(const QString &user, const QString &password, bool save = true,
                                          QString *status = nullptr)
    {
        return [=](const UiRequest &request) {
            auto *form = qobject_cast<TFrmLogin *>(request.dialog);
            EXPECT_NE(form, nullptr);
            if (status)
                *status = form->sbarLoginStatus->panelText(0);
            form->edUser->setText(user);
            form->edPassword->setText(password);
            form->chkbSavePassword->setChecked(save);
            form->btnOK->click();
            UiAnswer answer;
            answer.result = UiAnswer::kUseDialogResult;
            return answer;
        };
    }

    // Gives the database an account with an empty name and password, as a
    // database set up for anonymous use has.
    void allowEmptyLogin()
    {
        const auto location = qgt::ss::locateDatabase(iniPath);
        qgt::ss::Connection connection(location.dataFile, false);
        connection.exec("INSERT INTO users(name, pwhash) SELECT '', pwhash FROM users WHERE name = 'Admin'");
    }

    static QString storedRaw(const QString &name)
    {
        qgt::reg::Registry r;
        if (!r.openKey(QGTGlobals().RegKey + QStringLiteral("\\User"), false) || !r.valueExists(name))
            return QStringLiteral("<missing>");
        return r.readString(name);
    }

    RecordingResponder ui;
};

TEST_F(LoginTest, EmptyCredentialsThatOpenSetOnlyTheDatabaseFolder)
{
    allowEmptyLogin();
    auto db = login()->Login(QString());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->IniFilePath().toLower(), iniPath.toLower());
    EXPECT_TRUE(env("SSUSER").isEmpty());
    EXPECT_TRUE(env("SSPWD").isEmpty());
    EXPECT_EQ(env("SSDIR"), qgt::win::extractFileDir(iniPath));
    EXPECT_TRUE(QGTGlobals().LastUser.isEmpty());
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(LoginTest, SsUserWithoutSavedCredentialsLogsInWithoutADialog)
{
    addUser("joe", "pw");
    qputenv("SSUSER", "joe");
    qputenv("SSPWD", "pw");
    auto db = login()->Login(iniPath);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->LoggedUser(), "joe");
    EXPECT_TRUE(ui.requests().empty());
    EXPECT_EQ(QGTGlobals().LastUser, "joe");
    EXPECT_EQ(QGTGlobals().LastPassword, "pw");
    EXPECT_EQ(env("SSDIR"), qgt::win::extractFileDir(iniPath));
}

TEST_F(LoginTest, TheLastLoginIsTriedBeforeTheEnvironment)
{
    addUser("joe", "pw");
    QGTGlobals().LastUser = "joe";
    QGTGlobals().LastPassword = "pw";
    qputenv("SSUSER", "nobody");
    auto db = login()->Login(iniPath);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->LoggedUser(), "joe");
    EXPECT_EQ(env("SSUSER"), "joe");
    EXPECT_EQ(env("SSPWD"), "pw");
}

TEST_F(LoginTest, SavedCredentialsOfTheDatabaseAreTriedNext)
{
    addUser("ann", "secret");
    auto settings = QGTRegFactory().CreateUserSettings();
    settings->WriteUserName(iniPath, "ann");
    settings->WritePassword(iniPath, "secret");
    auto db = login()->Login(iniPath);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->LoggedUser(), "ann");
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(LoginTest, TheUsersOwnNameIsTheLastAutomaticAttempt)
{
    addUser(qgt::win::userName(), "");
    auto db = login()->Login(QString());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->LoggedUser().toLower(), qgt::win::userName().toLower());
    EXPECT_EQ(QGTGlobals().LastUser, qgt::win::userName());
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(LoginTest, WhenEveryAttemptFailsTheDialogShowsWhyAndSavesTheLogin)
{
    addUser("kim", "pw2");
    QString status;
    ui.answerWith(typeAndOk("kim", "pw2", true, &status));
    auto theLogin = login();
    auto db = theLogin->Login(iniPath);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->LoggedUser(), "kim");
    EXPECT_EQ(status, theLogin->LastError);
    EXPECT_TRUE(status.contains("not found")) << status.toStdString();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].dialogClass, "TFrmLogin");
    // Saved for this database and as the last login of any database, the
    // password protected.
    auto settings = QGTRegFactory().CreateUserSettings();
    EXPECT_EQ(settings->ReadUserName(db->IniFilePath()), "kim");
    EXPECT_EQ(settings->ReadPassword(db->IniFilePath()), "pw2");
    EXPECT_EQ(settings->ReadUserName(QString()), "kim");
    EXPECT_EQ(settings->ReadPassword(QString()), "pw2");
    EXPECT_NE(storedRaw("-Pass"), "pw2");
    EXPECT_TRUE(storedRaw("-Pass").startsWith("QGTP1:"));
    EXPECT_EQ(env("SSUSER"), "kim");
    EXPECT_EQ(env("SSPWD"), "pw2");
}

TEST_F(LoginTest, ADialogLoginWithoutSavePasswordStoresNothing)
{
    addUser("kim", "pw2");
    ui.answerWith(typeAndOk("kim", "pw2", false));
    ASSERT_NE(login()->Login(iniPath), nullptr);
    EXPECT_EQ(storedRaw(iniPath + "-Name"), "<missing>");
    EXPECT_EQ(storedRaw("-Pass"), "<missing>");
}

TEST_F(LoginTest, CancellingTheDialogGivesNoDatabaseAndTouchesNoSession)
{
    ui.answer(qgt::vcl::mrCancel);
    EXPECT_EQ(login()->Login(iniPath), nullptr);
    EXPECT_TRUE(env("SSDIR").isEmpty());
    EXPECT_TRUE(QGTGlobals().LastUser.isEmpty());
}

TEST_F(LoginTest, ASecondRequestWhileTheDialogIsOpenGetsCancel)
{
    int inner = -1;
    ui.answerWith([&](const UiRequest &) {
        inner = LoginFormManager().ShowLogin("x", iniPath, "");
        UiAnswer answer;
        answer.result = qgt::vcl::mrCancel;
        return answer;
    });
    EXPECT_EQ(LoginFormManager().ShowLogin("x", iniPath, ""), qgt::vcl::mrCancel);
    EXPECT_EQ(inner, qgt::vcl::mrCancel);
    EXPECT_EQ(ui.requests().size(), 1u);
    // Closed again: the next request shows the dialog.
    ui.answer(qgt::vcl::mrCancel);
    LoginFormManager().ShowLogin("x", iniPath, "");
    EXPECT_EQ(ui.requests().size(), 2u);
}

TEST_F(LoginTest, LoginInteractiveProposesTheUsersNameAndLeavesTheSessionAlone)
{
    addUser("lee", "pw");
    QString proposed;
    ui.answerWith([&](const UiRequest &request) {
        auto *form = qobject_cast<TFrmLogin *>(request.dialog);
        proposed = form->edUser->text();
        return typeAndOk("lee", "pw")(request);
    });
    auto db = login()->LoginInteractive();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(proposed, qgt::win::userName());
    EXPECT_TRUE(env("SSUSER").isEmpty());
    EXPECT_TRUE(QGTGlobals().LastUser.isEmpty());
    auto settings = QGTRegFactory().CreateUserSettings();
    EXPECT_EQ(settings->ReadUserName(db->IniFilePath()), "lee");
    EXPECT_EQ(settings->ReadUserName(QString()), ""); // only this database's
}

// ---------------------------------------------------------------------------
// Creating the server object and repairing its registration

TEST_F(LoginTest, AnUnregisteredServerIsRegisteredFromSourceSafesFolderWithoutAQuestion)
{
    unregisterServer();
    EXPECT_TRUE(qgt::win::registeredServerPath(CLSID_VSSDatabase.toString()).isEmpty());
    qputenv("SSUSER", "Admin");
    auto db = login()->Login(iniPath);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(ui.requests().empty());
    EXPECT_EQ(qgt::win::registeredServerPath(CLSID_VSSDatabase.toString()),
              qgt::win::joinPath(serverFolder, qgt::win::libraryFileName("SSAPI")));
}

class RepairTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        unregisterServer();
        // SourceSafe's folder lost its server library.
        qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
        ASSERT_TRUE(reg.openKey("Software\\Microsoft\\SourceSafe", true));
        reg.writeString("SCCServerPath", path("broken/SSSCC.so"));
    }
    const QString askText = "Quillgate could not connect to SourceSafe,\rWould you like to try and fix this?";
};

TEST_F(RepairTest, WithTheLibraryMissingTheUserIsAskedAndNoEndsInTheInstallationError)
{
    ui.answer(qgt::vcl::mrNo);
    ui.answer(qgt::vcl::mrOk); // the exception handler's report
    try {
        login()->CreateDatabaseObject();
        ADD_FAILURE() << "no error";
    } catch (const EQGTException &e) {
        EXPECT_TRUE(e.message().startsWith("Quillgate could not connect to SourceSafe, Please check your "
                                           "installation.\rThe error message was: "))
            << e.message().toStdString();
    }
    ASSERT_GE(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, askText);
    EXPECT_EQ(ui.requests()[0].flags, 36);
}

TEST_F(RepairTest, ALoginThatCannotCreateTheServerReportsAndAnswersNoDatabase)
{
    ui.answer(qgt::vcl::mrNo);
    ui.answer(qgt::vcl::mrOk);
    EXPECT_EQ(login()->Login(iniPath), nullptr);
    const QStringList texts = ui.messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], askText);
    EXPECT_TRUE(texts[1].contains("Please check your installation")) << texts[1].toStdString();
}

TEST_F(RepairTest, PointingAtTheLibraryRegistersItAndRemembersSourceSafesFolder)
{
    ui.answer(qgt::vcl::mrYes);
    ui.answer(qgt::vcl::mrOk);
    QString filter;
    ui.answerWith([&](const UiRequest &request) {
        filter = request.filter;
        UiAnswer answer;
        answer.result = qgt::vcl::mrOk;
        answer.files = {qgt::win::joinPath(serverFolder, qgt::win::libraryFileName("SSAPI"))};
        return answer;
    });
    ui.answer(qgt::vcl::mrOk);
    auto object = login()->CreateDatabaseObject();
    EXPECT_NE(object, nullptr);
    const QStringList texts = ui.messageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1],
              "Please enter the path to the 'SSAPI.so' file.\rThe file should reside in your SourceSafe directory");
    EXPECT_EQ(texts[2], "Quillgate can now connect to SourceSafe, and will continue normal operation");
    EXPECT_EQ(filter, "SSApi File (SSAPI.so)|SSAPI.so|Any File (*.*)|*.*");
    EXPECT_EQ(QGTRegFactory().CreateSourceSafeSettings()->SourceSafeDir(), serverFolder);
}

// ---------------------------------------------------------------------------
// The dialog

class LoginDialogTest : public LoginTest {
protected:
    TFrmLogin &form() { return LoginFormManager().Form(); }
};

TEST_F(LoginDialogTest, ItCarriesTheControlsTextsAndHints)
{
    TFrmLogin &f = form();
    EXPECT_EQ(f.windowTitle(), "Login");
    EXPECT_EQ(f.lblUser->text(), "&Username:");
    EXPECT_EQ(f.lblPassword->text(), "&Password:");
    EXPECT_EQ(f.lblDataBase->text(), "&Database:");
    EXPECT_EQ(f.lblPath->text(), "Pa&th:");
    EXPECT_EQ(f.ButtonBrowse->text(), "&Browse...");
    EXPECT_EQ(f.chkbSavePassword->text(), "&Save password");
    EXPECT_EQ(f.cboxDataBases->toolTip(), "Name of the database you want to log into");
    EXPECT_EQ(f.edSrcsafePath->toolTip(), "Path to the database ini file");
    EXPECT_EQ(f.ButtonBrowse->toolTip(), "Select another database");
    EXPECT_EQ(f.chkbSavePassword->toolTip(), "Save the username and password for auto logon");
    EXPECT_EQ(f.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.edSrcsafePath->isReadOnly());
    EXPECT_FALSE(f.edSrcsafePath->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(f.btnOK->isDefault());
    // The password comes first in the tab order, the user name right after.
    QWidget *first = f.nextInFocusChain();
    while (first != &f && !(first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    EXPECT_EQ(first, f.edPassword);
    EXPECT_EQ(f.edPassword->nextInFocusChain(), f.edUser);
    EXPECT_EQ(TFrmLogin::opendSrcSafeFilter(), "Source Safe DataBases (srcsafe.ini)|srcsafe.ini");
}

TEST_F(LoginDialogTest, SetupListsTheDatabasesAndSelectsTheRequestedOne)
{
    const QString other = createDatabase("Other");
    form().SetupLogin("joe", other.toUpper());
    EXPECT_EQ(form().cboxDataBases->count(), 2);
    EXPECT_EQ(form().cboxDataBases->currentText(), "Other");
    EXPECT_EQ(form().SelectedIniPath().toLower(), other.toLower());
    EXPECT_EQ(form().edUser->text(), "joe");
    EXPECT_TRUE(form().edPassword->text().isEmpty());
    // Unknown: SourceSafe's current database.
    form().SetupLogin("joe", path("nowhere/srcsafe.ini"));
    EXPECT_EQ(form().cboxDataBases->currentText(), "Main");
}

TEST_F(LoginDialogTest, ThePathShowsShortenedUntilTheUserEntersIt)
{
    form().SetupLogin("joe", iniPath);
    form().edUser->resize(160, form().edUser->height());
    form().cboxDataBases->setCurrentIndex(-1);
    form().cboxDataBases->setCurrentIndex(0);
    const QString shortened = form().edSrcsafePath->text();
    EXPECT_NE(shortened, form().SelectedIniPath());
    EXPECT_EQ(shortened, MinimizeName(form().SelectedIniPath(), form().edSrcsafePath->fontMetrics(), 160));
    EXPECT_TRUE(shortened.endsWith("/srcsafe.ini")) << shortened.toStdString();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(form().edSrcsafePath, &in);
    EXPECT_EQ(form().edSrcsafePath->text(), form().SelectedIniPath());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(form().edSrcsafePath, &out);
    EXPECT_EQ(form().edSrcsafePath->text(), shortened);
}

TEST_F(LoginDialogTest, BrowsingToAKnownDatabasesIniSelectsIt)
{
    const QString other = createDatabase("Other");
    form().SetupLogin("joe", iniPath);
    ui.answerFiles({other});
    form().ButtonBrowse->click();
    EXPECT_EQ(form().cboxDataBases->currentText(), "Other");
    EXPECT_EQ(form().cboxDataBases->count(), 2);
    EXPECT_EQ(ui.requests().size(), 1u); // no name asked for
    EXPECT_EQ(ui.requests()[0].kind, UiRequest::OpenFiles);
}

TEST_F(LoginDialogTest, BrowsingToAnUnknownDatabaseAsksForItsNameAndRegistersIt)
{
    const auto location = qgt::ss::createDatabase(path("loose/Team"), QString());
    form().SetupLogin("joe", iniPath);
    QString proposed;
    ui.answerFiles({location.iniPath});
    ui.answerWith([&](const UiRequest &request) {
        EXPECT_EQ(request.caption, "New Database");
        EXPECT_EQ(request.text, "Please enter a name for the new database");
        proposed = request.value;
        UiAnswer answer;
        answer.result = qgt::vcl::mrOk;
        answer.text = "Team DB";
        return answer;
    });
    form().ButtonBrowse->click();
    EXPECT_EQ(proposed, "Team");
    EXPECT_EQ(form().cboxDataBases->currentText(), "Team DB");
    EXPECT_EQ(form().SelectedIniPath().toLower(), location.iniPath.toLower());
    EXPECT_EQ(QGTRegFactory().CreateSourceSafeSettings()->DatabaseIniPath("Team DB").toLower(),
              location.iniPath.toLower());
}

TEST_F(LoginDialogTest, ATooLongPasswordIsNamedAndTheDialogStaysOpen)
{
    form().SetupLogin("Admin", iniPath);
    form().edPassword->setText(QString(40, u'x'));
    form().setResult(0);
    form().btnOK->click();
    EXPECT_EQ(form().sbarLoginStatus->panelText(0), "Password too long");
    EXPECT_EQ(form().result(), 0);
    EXPECT_EQ(form().Database(), nullptr);

    form().edPassword->setText("wrong");
    form().btnOK->click();
    EXPECT_TRUE(form().sbarLoginStatus->panelText(0).contains("Invalid password"));
    EXPECT_EQ(form().result(), 0);
}

TEST_F(LoginDialogTest, OkOpensTheDatabaseAndMakesItSourceSafesCurrentOne)
{
    const QString other = createDatabase("Other");
    form().SetupLogin("Admin", other);
    form().edPassword->clear();
    form().btnOK->click();
    EXPECT_EQ(form().result(), qgt::vcl::mrOk);
    ASSERT_NE(form().Database(), nullptr);
    EXPECT_EQ(form().UserName(), "Admin");
    EXPECT_EQ(QGTRegFactory().CreateSourceSafeSettings()->CurrentDatabaseName(), "Other");
}

TEST_F(LoginDialogTest, TheSavePasswordChoiceIsRememberedBetweenRuns)
{
    form().chkbSavePassword->setChecked(false);
    FinalizeSingletons(); // frees the dialog, which stores its settings
    EXPECT_FALSE(LoginFormManager().Form().chkbSavePassword->isChecked());
    LoginFormManager().Form().chkbSavePassword->setChecked(true);
    FinalizeSingletons();
    EXPECT_TRUE(LoginFormManager().Form().chkbSavePassword->isChecked());
}

} // namespace
