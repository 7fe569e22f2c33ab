#include "uLoginFormManager.h"

#include "core/uQGTFactory.h"

#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/uFrmLogin.h"
#include "vcl/Ui.h"

QGT_DEFINE_SINGLETON(TLoginFormManager, TSingleton)

TLoginFormManager &LoginFormManager() { return TLoginFormManager::_Instance(); }

IQGTLoginPrompt &TQGTFactory::LoginPrompt() { return LoginFormManager(); }

TFrmLogin &TLoginFormManager::Form()
{
    if (!m_form)
        m_form = TQGTFormFactory::_Instance().CreateForm<TFrmLogin>(TQGTFormFactory::ApplicationOwner());
    return *m_form;
}

int TLoginFormManager::ShowLogin(const QString &user, const QString &iniPath, const QString &statusText)
{
    TFrmLogin &form = Form();
    // One login at a time: a request that comes while the dialog is up (from
    // a notifier, say) is turned away rather than stacking a second dialog.
    if (m_showing || form.isVisible())
        return qgt::vcl::mrCancel;
    m_showing = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_showing};
    form.SetStatusText(statusText);
    form.SetupLogin(user, iniPath);
    return form.ShowModal();
}

QString TLoginFormManager::UserName() { return Form().UserName(); }
QString TLoginFormManager::Password() { return Form().Password(); }
std::shared_ptr<IVSSDatabase> TLoginFormManager::Database() { return Form().Database(); }
bool TLoginFormManager::SavePassword() { return Form().SavePassword(); }

void TLoginFormManager::Done() { m_form.reset(); }
