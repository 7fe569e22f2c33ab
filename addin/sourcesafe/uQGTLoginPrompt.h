// IQGTLoginPrompt: how the login asks the user for a name, password and
// database. The login dialog's manager answers it (sourcesafe/uLoginFormManager);
// the login itself knows only this, and reaches the one prompt through the
// central factory.
#pragma once

#include "SSAuto.h"

#include <QString>
#include <memory>

class IQGTLoginPrompt {
public:
    virtual ~IQGTLoginPrompt() = default;

    // Asks for `user` and the database of `iniPath`, with `statusText` in the
    // status line; answers mrCancel at once when a prompt is showing already.
    // Returns the modal result.
    virtual int ShowLogin(const QString &user, const QString &iniPath, const QString &statusText) = 0;

    // The outcome of the last ShowLogin.
    virtual QString UserName() = 0;
    virtual QString Password() = 0;
    virtual std::shared_ptr<IVSSDatabase> Database() = 0;
    virtual bool SavePassword() = 0;
};
