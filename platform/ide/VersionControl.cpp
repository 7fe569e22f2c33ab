/*
 * Manages one loaded version-control client library. load reads the library path from the registry
 * and passes it to loadLibrary, which opens it with dlopen, calls its entry function with fresh
 * tool services and, on success, adds a top-level menu item and starts an idle timer. release
 * tears all of this down and runs on destruction and before every new load. Calls into the client
 * go through guarded, which skips them when no client is loaded and hands any exception to the
 * application's handler.
 */
#include "VersionControl.h"

#include "IdeHost.h"
#include "EditWindow.h"
#include "FormDesigner.h"
#include "HostModule.h"
#include "MainWindow.h"
#include "registry/Registry.h"
#include "vcl/Application.h"
#include "vcl/MenuItems.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QMenu>
#include <dlfcn.h>

namespace qgt::ide {

// The timer is only configured here; loadLibrary starts it once a client exists, and release stops
// it.
VersionControl::VersionControl(IdeHost &host) : m_host(host)
{
    m_idle.setInterval(kIdleIntervalMs);
    QObject::connect(&m_idle, &QTimer::timeout, [this] { poll(); });
}

VersionControl::~VersionControl() { release(); }

void VersionControl::fail(const QString &message)
{
    m_error = message;
    qWarning().noquote() << "Version control:" << message;
}

// Without a client the callable is dropped; exceptions are caught so a throwing client does not
// unwind into the caller or Qt's signal dispatch.
template <class F>
void VersionControl::guarded(F &&call)
{
    if (!m_client)
        return;
    try {
        call();
    } catch (...) {
        vcl::Application::instance().handleException(nullptr, std::current_exception());
    }
}

bool VersionControl::load()
{
    const QString key = m_host.personality().versionControlKey();
    QString path;
    try {
        reg::Registry registry(reg::Hive::CurrentUser);
        if (!registry.openKeyReadOnly(key) || !registry.valueExists(QStringLiteral("VcsManager"))) {
            fail(QStringLiteral("no version-control manager registered (HKEY_CURRENT_USER\\%1, value VcsManager)")
                     .arg(key));
            return false;
        }
        path = registry.readString(QStringLiteral("VcsManager"));
    } catch (const std::exception &error) {
        fail(QStringLiteral("cannot read HKEY_CURRENT_USER\\%1: %2").arg(key, QString::fromLocal8Bit(error.what())));
        return false;
    }
    // A value holding only spaces counts as empty too, so it fails here instead of at dlopen.
    if (path.trimmed().isEmpty()) {
        fail(QStringLiteral("the value VcsManager under HKEY_CURRENT_USER\\%1 is empty").arg(key));
        return false;
    }
    return loadLibrary(path);
}

bool VersionControl::loadLibrary(const QString &path)
{
    // Drops any client already loaded, so a second call replaces it.
    release();
    m_path = path;
    // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here with
    // dlerror's text rather than at a later call.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        fail(QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
        return false;
    }
    auto entry = reinterpret_cast<TQGTEntryFunction>(dlsym(m_handle, kVcsEntryName));
    if (!entry) {
        fail(QStringLiteral("%1 does not export %2").arg(path, QLatin1String(kVcsEntryName)));
        release();
        return false;
    }
    // The entry receives these services, so they exist first; release frees them even when the
    // entry fails.
    m_services = m_host.createToolServices();
    try {
        m_client = entry(m_services);
    } catch (...) {
        m_client = nullptr;
        vcl::Application::instance().handleException(nullptr, std::current_exception());
    }
    if (!m_client) {
        fail(QStringLiteral("%1 did not start (its entry returned no client)").arg(path));
        release();
        return false;
    }
    QString caption;
    guarded([&] { caption = m_client->QueryMenuName(); });
    // The version-control menu belongs to the application object, not to
    // the main form: that is where the client looks for it.
    m_menuItem = new QAction(caption, &vcl::Application::instance());
    QMenu *menu = vcl::subMenu(m_menuItem, true);
    QObject::connect(menu, &QMenu::aboutToShow, [this] { menuOpening(); });
    m_host.mainWindow()->insertTopItem(m_menuItem);
    m_idle.start();
    return true;
}

void VersionControl::poll()
{
    guarded([&] { m_client->QueryVerbCount(); });
}

void VersionControl::projectChanged()
{
    guarded([&] { m_client->NotifyProjectChanged(); });
}

void VersionControl::menuOpening()
{
    QMenu *menu = m_menuItem ? m_menuItem->menu() : nullptr;
    if (!menu)
        return;
    // The verbs the client offers follow whatever the client put there.
    for (QAction *item : menu->actions())
        if (item->property("ideVerb").isValid())
            delete item;
    int count = 0;
    guarded([&] { count = m_client->QueryVerbCount(); });
    for (int i = 0; i < count && m_client; ++i) {
        QString text;
        int state = 0;
        guarded([&] {
            text = m_client->QueryVerbText(i);
            state = m_client->QueryVerbState(i);
        });
        auto *verb = new QAction(text, menu);
        verb->setProperty("ideVerb", i);
        // state is a bit set: e.g. vsEnabled alone gives an enabled, uncheckable item; vsChecked
        // adds a check mark; a query that threw leaves 0, a disabled plain item.
        verb->setEnabled(state & vsEnabled);
        verb->setCheckable(state & vsChecked);
        verb->setChecked(state & vsChecked);
        // guarded runs at click time, so clicking a verb after release does nothing.
        QObject::connect(verb, &QAction::triggered, [this, i] { guarded([&] { m_client->RunVerb(i); }); });
        menu->addAction(verb);
    }
}

void VersionControl::release()
{
    m_idle.stop();
    if (m_client) {
        // m_client is cleared before Release so any guarded call made meanwhile is skipped and a
        // second release does not release twice.
        TIVCSClient *client = m_client;
        m_client = nullptr;
        try {
            client->Release();
        } catch (...) {
            vcl::Application::instance().handleException(nullptr, std::current_exception());
        }
    }
    delete m_menuItem.data();
    // The library is closed only after the client is released, since the client's code lives in
    // the library.
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
    // The add-in may keep the services until it is unloaded.
    if (m_services) {
        m_services->Free();
        m_services = nullptr;
    }
}

} // namespace qgt::ide
