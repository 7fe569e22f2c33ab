// The IDE's version-control manager, found as the IDE finds it: the value
// "VcsManager" under HKEY_CURRENT_USER "Software\Borland\<IDE key>\Version
// Control" names a library; the IDE loads it, calls its "QGTENTRY" with the
// tool services and keeps the client it returns. While a client is loaded the
// menu bar has a top-level item captioned with the client's menu name, owned
// by the application object; the client fills it. The IDE asks the client
// for its verb count when it idles and when that menu opens, and lists the
// verbs the client offers (none, for clients that build their own menu).
// At exit it releases the client, then unloads the library.
// Failures to find or load the manager are written to the debug output; the
// IDE then runs without version control.
#pragma once

#include "IdeInterfaces.h"

#include <QPointer>
#include <QString>
#include <QTimer>

class QAction;

namespace qgt::ide {

class IdeHost;

class VersionControl {
public:
    explicit VersionControl(IdeHost &host);
    ~VersionControl();
    VersionControl(const VersionControl &) = delete;
    VersionControl &operator=(const VersionControl &) = delete;

    bool load();                           // from the registry value
    bool loadLibrary(const QString &path); // a given library
    TIVCSClient *client() const { return m_client; }
    QString libraryPath() const { return m_path; }
    QString lastError() const { return m_error; }
    QAction *menuItem() const { return m_menuItem; }

    void poll();           // QueryVerbCount, as on idle
    void projectChanged(); // NotifyProjectChanged
    void release();        // releases the client and unloads the library

    static constexpr int kIdleIntervalMs = 1000;

private:
    void fail(const QString &message);
    void menuOpening();
    template <class F>
    void guarded(F &&call);

    IdeHost &m_host;
    void *m_handle = nullptr;
    TIVCSClient *m_client = nullptr;
    TIToolServices *m_services = nullptr;
    QPointer<QAction> m_menuItem;
    QTimer m_idle;
    QString m_path;
    QString m_error;
};

} // namespace qgt::ide
