// TLoginFormManager: owns the one login dialog of the add-in, made on first
// use and kept until the singletons are finalised, so the dialog remembers
// its state between logins and can tell that it is already showing.
#pragma once

#include "core/uSingleton.h"
#include "sourcesafe/SSAuto.h"
#include "sourcesafe/uFrmLogin.h"

#include <QString>
#include <memory>

class TLoginFormManager : public TSingleton {
    QGT_SINGLETON(TLoginFormManager, TSingleton)

public:
    // Shows the dialog for `user` and the database of `iniPath` with
    // `statusText` in its status line; answers mrCancel at once when the
    // dialog is showing already. Returns the modal result.
    virtual int ShowLogin(const QString &user, const QString &iniPath, const QString &statusText);

    // The outcome of the last ShowLogin.
    QString UserName();
    QString Password();
    std::shared_ptr<IVSSDatabase> Database();
    bool SavePassword();

    // The dialog, made when first asked for.
    TFrmLogin &Form();

protected:
    void Done() override;

private:
    TQGTFormPtr<TFrmLogin> m_form; // owned
    bool m_showing = false;
};

TLoginFormManager &LoginFormManager();
