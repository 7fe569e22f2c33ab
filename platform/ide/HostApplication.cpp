#include "HostApplication.h"

#include <QWidget>

#include "vcl/Application.h"

namespace qgt::ide {

bool HostApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        vcl::Application::instance().handleException(receiver, std::current_exception());
        return false;
    }
}

} // namespace qgt::ide
