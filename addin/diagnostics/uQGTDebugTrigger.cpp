#include "uQGTDebugTrigger.h"
#include "uQGTDebugHooks.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

#include "vcl/Application.h"

#include <stdexcept>

namespace qgt::diag {
namespace {

// A plain pointer, so nothing of it is torn down with the library's statics;
// the item clears it when it goes first (with the main form).
QAction *g_trigger = nullptr;

// Plugged in when the test build of the library loads.
[[maybe_unused]] const bool g_hooked = [] {
    DebugHooks() = {&InstallDebugTrigger, &RemoveDebugTrigger};
    return true;
}();

} // namespace

void RaiseTestException() { throw std::runtime_error("Test exception raised by the Error Trapper's menu item"); }

void InstallDebugTrigger()
{
    if (qEnvironmentVariable("QGT_DIAG_TRIGGER") != QLatin1String("1") || g_trigger != nullptr)
        return;
    auto *window = qobject_cast<QMainWindow *>(qgt::vcl::Application::instance().mainForm());
    if (window == nullptr)
        return;
    auto *item = new QAction(QStringLiteral("Raise Test Exception"), window->menuBar());
    item->setObjectName(QStringLiteral("QGTMnuRaiseTestException"));
    // Queued, so the handler runs from the event loop like a real click.
    QObject::connect(
        item, &QAction::triggered, item, [] { RaiseTestException(); }, Qt::QueuedConnection);
    window->menuBar()->addAction(item);
    QObject::connect(item, &QObject::destroyed, [] { g_trigger = nullptr; });
    g_trigger = item;
}

void RemoveDebugTrigger()
{
    delete g_trigger; // clears g_trigger through its destroyed signal
    g_trigger = nullptr;
}

} // namespace qgt::diag
