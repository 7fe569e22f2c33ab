// TQGTLogin: opens a SourceSafe database for the add-in. It tries a fixed
// series of credentials without asking (empty, the last successful login,
// SSUSER/SSPWD, the saved credentials of the database, the user's own name)
// and only then shows the login dialog. A successful automatic login is
// published in the process environment (SSUSER, SSPWD, SSDIR) so that the
// SourceSafe programs the add-in starts run under the same session.
//
// The database object is created through the registered automation server;
// when that fails, the server's registration is repaired (silently when
// SourceSafe's folder holds the server library, else with the user's help).
//
// Errors: Login and LoginInteractive never throw; a failure answers no
// database, and anything unexpected goes to the exception handler.
// CreateDatabaseObject throws EQGTException when the server cannot be
// created even after the repair. Made by the central factory (CreateLogin);
// the caller owns it; it holds no database itself.
#pragma once

#include "SSAuto.h"

#include <QString>
#include <memory>

class TQGTLogin {
public:
    TQGTLogin();
    virtual ~TQGTLogin();
    TQGTLogin(const TQGTLogin &) = delete;
    TQGTLogin &operator=(const TQGTLogin &) = delete;

    // The automatic login to the database of `iniPath` (empty: SourceSafe's
    // current database), ending in the login dialog. None when cancelled or
    // failed.
    virtual std::shared_ptr<IVSSDatabase> Login(const QString &iniPath);
    // The login dialog straight away, proposing the user's own name; saves the
    // credentials when the user asked to. Changes no session state.
    virtual std::shared_ptr<IVSSDatabase> LoginInteractive();

    // A new, unopened database object of the registered server.
    virtual std::shared_ptr<IVSSDatabase> CreateDatabaseObject();

    QString LastError; // message of the most recent failed open

protected:
    // Login with the first credentials given.
    virtual std::shared_ptr<IVSSDatabase> LoginAs(QString iniPath, QString user, QString password);
    // The opened database, or none (LastError tells why).
    virtual std::shared_ptr<IVSSDatabase> OpenWithCredentials(const QString &iniPath, const QString &user,
                                                              const QString &password);
    // The dialog's outcome: the database, and the user, password and ini path
    // it was opened with.
    virtual std::shared_ptr<IVSSDatabase> LoginWithDialog(QString &iniPath, QString &user, QString &password);
    virtual void RepairAutomationServer();
    // Loads the library and calls its DllRegisterServer. False when it does
    // not load or has no such export; throws when registering fails.
    virtual bool RegisterServerLibrary(const QString &dllPath);

private:
    std::shared_ptr<IVSSDatabase> TryCreateDatabaseObject();
    static void SaveCredentials(const QString &iniPath, const QString &user, const QString &password);
    static void PublishSession(const QString &iniPath, const QString &user, const QString &password);
};
