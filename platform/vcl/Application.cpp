#include "Application.h"

#include "Ui.h"

#include <QWidget>

namespace qgt::vcl {

Application &Application::instance()
{
    static Application application;
    return application;
}

Application::Application() { setObjectName(QStringLiteral("Application")); }

QString Application::messageOf(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void Application::handleException(QObject *sender, std::exception_ptr error) noexcept
{
    try {
        if (m_onException) {
            m_onException(sender, error);
            return;
        }
    } catch (...) {
        // A failing handler must not take the process down; fall back to
        // showing the original problem.
    }
    showException(error);
}

void Application::showException(std::exception_ptr error) noexcept
{
    try {
        QString text = messageOf(error);
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        messageBox(text, m_title, MB_OK | MB_ICONSTOP);
    } catch (...) {
    }
}

} // namespace qgt::vcl
