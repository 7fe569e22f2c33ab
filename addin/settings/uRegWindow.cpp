/*
 * Saves and restores where a widget sits, through Registry, under a subkey named after the
 * widget's class. SelectWindow must run before every read or write, because it is what points
 * Registry at that subkey. Top-level widgets also store a state code. When that code is minimised
 * or maximised, geometry is neither saved nor loaded, so the stored size and position stay those
 * of the normal window. Every read falls back to the widget's current value, so missing entries
 * leave the widget as it is.
 */
#include "uRegWindow.h"

#include <QWidget>

#include <algorithm>

namespace {

// The integers kept under "State". They are persisted, so changing them would misread entries
// already stored.
enum StoredState { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

int storedStateOf(const QWidget &window)
{
    const Qt::WindowStates states = window.windowState();
    // Minimised is tested first, so a window flagged both minimised and maximised stores 1. Full
    // screen counts as maximised and reloads as a maximised window.
    if (states & Qt::WindowMinimized)
        return StateMinimised;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return StateMaximised;
    return StateNormal;
}

Qt::WindowStates windowStateOf(int stored)
{
    switch (stored) {
    case StateMinimised:
        return Qt::WindowMinimized;
    case StateMaximised:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState; // unknown values restore a normal window
    }
}

bool isForm(const QWidget &window) { return window.isWindow(); }

} // namespace

TRegWindow::TRegWindow() : TReg("TRegWindow") {}

QString TRegWindow::WindowClassName(const QWidget &window)
{
    // The Qt meta-object name is that of the most derived class declaring Q_OBJECT, so widgets
    // that share it share one key.
    return QString::fromLatin1(window.metaObject()->className());
}

void TRegWindow::SelectWindow(const QWidget &window) { Registry->SetSubKey(WindowClassName(window)); }

void TRegWindow::LoadPlacement(QWidget &window)
{
    SelectWindow(window);
    int state = StateNormal;
    if (isForm(window)) {
        // The default is the window's current state code, so a missing "State" keeps the state the
        // window already has.
        state = Registry->ReadInteger(QStringLiteral("State"), storedStateOf(window));
        const Qt::WindowStates wanted = windowStateOf(state);
        window.setWindowState(wanted);
        // An unknown stored code, such as 7, maps to no state and is treated as normal, so the
        // stored geometry is still applied.
        state = wanted == Qt::WindowNoState ? StateNormal : state;
    }
    if (state != StateNormal)
        return; // a minimised or maximised form keeps the size it had
    const int width = Registry->ReadInteger(QStringLiteral("Width"), window.width());
    const int height = Registry->ReadInteger(QStringLiteral("Height"), window.height());
    // Negative positions are clamped to 0: a stored Top of -20 puts the window at y 0.
    const int top = std::max(0, Registry->ReadInteger(QStringLiteral("Top"), window.y()));
    const int left = std::max(0, Registry->ReadInteger(QStringLiteral("Left"), window.x()));
    window.resize(width, height);
    window.move(left, top);
}

void TRegWindow::SavePlacement(QWidget &window)
{
    SelectWindow(window);
    if (isForm(window)) {
        const int state = storedStateOf(window);
        Registry->WriteInteger(QStringLiteral("State"), state);
        if (state != StateNormal)
            return;
    }
    Registry->WriteInteger(QStringLiteral("Width"), window.width());
    Registry->WriteInteger(QStringLiteral("Height"), window.height());
    Registry->WriteInteger(QStringLiteral("Top"), window.y());
    Registry->WriteInteger(QStringLiteral("Left"), window.x());
}

int TRegWindow::ReadWindowValue(QWidget &window, const QString &name, int defaultValue)
{
    SelectWindow(window);
    return Registry->ReadInteger(name, defaultValue);
}

void TRegWindow::WriteWindowValue(QWidget &window, const QString &name, int value)
{
    SelectWindow(window);
    Registry->WriteInteger(name, value);
}
