// The application-start cursor (busy, but the user may still work) for the
// lifetime of the guard, however the scope ends.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class AppStartCursor {
public:
    AppStartCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~AppStartCursor() { QGuiApplication::restoreOverrideCursor(); }
    AppStartCursor(const AppStartCursor &) = delete;
    AppStartCursor &operator=(const AppStartCursor &) = delete;
};
