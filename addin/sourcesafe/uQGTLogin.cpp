#include "uQGTLogin.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegUser.h"
#include "settings/uRegVSS.h"
#include "sourcesafe/uQGTLoginPrompt.h"
#include "vcl/Ui.h"
#include "win/ComServer.h"
#include "win/Environment.h"
#include "win/FileNames.h"

#include <QFileInfo>
#include <QUuid>

namespace {

const QString EnvUser = QStringLiteral("SSUSER");
const QString EnvPassword = QStringLiteral("SSPWD");
const QString EnvDatabase = QStringLiteral("SSDIR");

// The server library's file name in SourceSafe's program folder.
QString serverLibraryName() { return qgt::win::libraryFileName(QStringLiteral("SSAPI")); }

QString messageOf(const std::exception &error)
{
    if (auto *com = dynamic_cast<const qgt::win::ComServerError *>(&error))
        return com->message();
    if (auto *automation = dynamic_cast<const EVSSAutomationError *>(&error))
        return automation->message();
    return QString::fromUtf8(error.what());
}

} // namespace

TQGTLogin::TQGTLogin() = default;
TQGTLogin::~TQGTLogin() = default;

std::shared_ptr<IVSSDatabase> TQGTLogin::Login(const QString &iniPath)
{
    return LoginAs(iniPath, QString(), QString());
}

std::shared_ptr<IVSSDatabase> TQGTLogin::LoginAs(QString iniPath, QString user, QString password)
{
    if (iniPath.isEmpty()) {
        // SourceSafe's current database; with none known the attempts below
        // fail and the dialog lets the user pick one.
        auto vss = QGTRegFactory().CreateSourceSafeSettings();
        iniPath = vss->DatabaseIniPath(vss->CurrentDatabaseName());
    }
    std::shared_ptr<IVSSDatabase> database;
    try {
        database = OpenWithCredentials(iniPath, user, password);
        if (!database && !QGTGlobals().LastUser.isEmpty()) {
            user = QGTGlobals().LastUser;
            password = QGTGlobals().LastPassword;
            database = OpenWithCredentials(iniPath, user, password);
        }
        if (!database) {
            user = qgt::win::environmentVariable(EnvUser);
            if (!user.isEmpty()) {
                password = qgt::win::environmentVariable(EnvPassword);
                database = OpenWithCredentials(iniPath, user, password);
            }
        }
        if (!database) {
            auto settings = QGTRegFactory().CreateUserSettings();
            if (user.isEmpty())
                user = settings->ReadUserName(iniPath);
            password = settings->ReadPassword(iniPath);
            if (user.isEmpty())
                user = settings->WindowsUserName();
            database = OpenWithCredentials(iniPath, user, password);
        }
        if (!database)
            database = LoginWithDialog(iniPath, user, password);
    } catch (...) {
        database.reset();
        QGTFactory().ReportException(&typeid(*this), std::current_exception());
    }
    if (database)
        PublishSession(iniPath, user, password);
    return database;
}

void TQGTLogin::PublishSession(const QString &iniPath, const QString &user, const QString &password)
{
    TQGTGlobals &globals = QGTGlobals();
    if (!user.isEmpty()) {
        globals.LastUser = user;
        qgt::win::setEnvironmentVariable(EnvUser, user);
    }
    if (!password.isEmpty()) {
        globals.LastPassword = password;
        qgt::win::setEnvironmentVariable(EnvPassword, password);
    }
    if (!iniPath.isEmpty())
        qgt::win::setEnvironmentVariable(EnvDatabase, qgt::win::extractFileDir(iniPath));
}

std::shared_ptr<IVSSDatabase> TQGTLogin::LoginInteractive()
{
    const QString user = QGTRegFactory().CreateUserSettings()->WindowsUserName();
    IQGTLoginPrompt &manager = QGTFactory().LoginPrompt();
    if (manager.ShowLogin(user, QString(), QString()) != qgt::vcl::mrOk)
        return {};
    auto database = manager.Database();
    if (database && manager.SavePassword()) {
        auto settings = QGTRegFactory().CreateUserSettings();
        settings->WriteUserName(database->IniFilePath(), manager.UserName());
        settings->WritePassword(database->IniFilePath(), manager.Password());
    }
    return database;
}

std::shared_ptr<IVSSDatabase> TQGTLogin::LoginWithDialog(QString &iniPath, QString &user, QString &password)
{
    IQGTLoginPrompt &manager = QGTFactory().LoginPrompt();
    if (manager.ShowLogin(user, iniPath, LastError) != qgt::vcl::mrOk)
        return {};
    user = manager.UserName();
    password = manager.Password();
    auto database = manager.Database();
    if (!database)
        return {};
    iniPath = database->IniFilePath();
    if (manager.SavePassword()) {
        SaveCredentials(iniPath, user, password);
        // The empty database stands for "the last saved login, any database".
        SaveCredentials(QString(), user, password);
    }
    return database;
}

void TQGTLogin::SaveCredentials(const QString &iniPath, const QString &user, const QString &password)
{
    auto settings = QGTRegFactory().CreateUserSettings();
    settings->WriteUserName(iniPath, user);
    settings->WritePassword(iniPath, password);
}

std::shared_ptr<IVSSDatabase> TQGTLogin::OpenWithCredentials(const QString &iniPath, const QString &user,
                                                             const QString &password)
{
    auto database = CreateDatabaseObject();
    try {
        database->OpenDatabase(iniPath, user, password);
        return database;
    } catch (const std::exception &error) {
        LastError = messageOf(error);
    }
    return {};
}

std::shared_ptr<IVSSDatabase> TQGTLogin::TryCreateDatabaseObject()
{
    auto object = qgt::win::createRegisteredObject(CLSID_VSSDatabase.toString(QUuid::WithBraces).toUpper());
    auto database = std::static_pointer_cast<IVSSDatabase>(object);
    if (!database)
        throw qgt::win::ComServerError(QStringLiteral("The SourceSafe server returned no database object"));
    return database;
}

std::shared_ptr<IVSSDatabase> TQGTLogin::CreateDatabaseObject()
{
    try {
        return TryCreateDatabaseObject();
    } catch (const std::exception &) {
        RepairAutomationServer();
    }
    try {
        return TryCreateDatabaseObject();
    } catch (const std::exception &error) {
        const TQGTGlobals &globals = QGTGlobals();
        throw EQGTException(globals.ProductName + QStringLiteral(" could not connect to ") + globals.SourceSafeName
                            + QStringLiteral(", Please check your installation.") + u'\r'
                            + QStringLiteral("The error message was: ") + messageOf(error));
    }
}

void TQGTLogin::RepairAutomationServer()
{
    using namespace qgt::vcl;
    const TQGTGlobals &globals = QGTGlobals();
    auto vss = QGTRegFactory().CreateSourceSafeSettings();
    const QString sourceSafeDir = vss->SourceSafeDir();
    if (!sourceSafeDir.isEmpty()) {
        const QString dll = qgt::win::joinPath(sourceSafeDir, serverLibraryName());
        if (QFileInfo::exists(dll) && RegisterServerLibrary(dll))
            return;
    }
    const QString product = globals.ProductName;
    if (messageBox(product + QStringLiteral(" could not connect to ") + globals.SourceSafeName + u',' + u'\r'
                       + QStringLiteral("Would you like to try and fix this?"),
                   product, MB_YESNO | MB_ICONQUESTION)
        != mrYes)
        return;
    messageBox(QStringLiteral("Please enter the path to the '") + serverLibraryName() + QStringLiteral("' file.")
                   + u'\r' + QStringLiteral("The file should reside in your ") + globals.SourceSafeName
                   + QStringLiteral(" directory"),
               product, MB_ICONINFORMATION);
    const QString filter = QStringLiteral("SSApi File (%1)|%1|Any File (*.*)|*.*").arg(serverLibraryName());
    const QStringList chosen = openFiles(QStringLiteral("Open"), sourceSafeDir, filter, false);
    if (chosen.isEmpty() || !RegisterServerLibrary(chosen.first()))
        return;
    vss->SetSourceSafeDir(qgt::win::extractFileDir(chosen.first()));
    messageBox(product + QStringLiteral(" can now connect to ") + globals.SourceSafeName
                   + QStringLiteral(", and will continue normal operation"),
               product, MB_ICONINFORMATION);
}

bool TQGTLogin::RegisterServerLibrary(const QString &dllPath) { return qgt::win::registerServerLibrary(dllPath); }
