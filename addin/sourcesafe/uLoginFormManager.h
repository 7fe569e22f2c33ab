// TLoginFormManager: owns the one login dialog of the add-in, made on first
// use and kept until the singletons are finalised, so the dialog remembers
// its state between logins and can tell that it is already showing.
#pragma once

#include "core/uSingleton.h"
#include "SSAuto.h"
#include "sourcesafe/uFrmLogin.h"
#include "sourcesafe/uQGTLoginPrompt.h"

#include <QString>
#include <memory>

class TLoginFormManager : public TSingleton, public IQGTLoginPrompt {
    QGT_SINGLETON(TLoginFormManager, TSingleton)

public:
    // Shows the dialog for `user` and the database of `iniPath` with
    // `statusText` in its status line; answers mrCancel at once when the
    // dialog is showing already. Returns the modal result.
    int ShowLogin(const QString &user, const QString &iniPath, const QString &statusText) override;

    // The outcome of the last ShowLogin.
    QString UserName() override;
    QString Password() override;
    std::shared_ptr<IVSSDatabase> Database() override;
    bool SavePassword() override;

    // The dialog, made when first asked for.
    TFrmLogin &Form();

protected:
    void Done() override;

private:
    TQGTFormPtr<TFrmLogin> m_form; // owned
    bool m_showing = false;
};

TLoginFormManager &LoginFormManager();
