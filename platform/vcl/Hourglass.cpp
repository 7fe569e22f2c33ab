#include "Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace qgt::vcl {

namespace {
int g_depth = 0;
}

HourglassGuard::HourglassGuard()
{
    ++g_depth;
    // Without a GUI application (command-line tools, some tests) there is no
    // cursor to change; the guard still counts so active() stays truthful.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_applied = true;
    }
}

HourglassGuard::~HourglassGuard()
{
    if (m_applied)
        QGuiApplication::restoreOverrideCursor();
    --g_depth;
}

bool HourglassGuard::active() { return g_depth > 0; }

} // namespace qgt::vcl
