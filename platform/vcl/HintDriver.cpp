/*
 * Replaces Qt's tool tips with a hint sequence run by one process-wide driver that filters every
 * application event. A ToolTip event, or ActivateHint, runs activate: it picks the control, reads
 * its text, fills a HintInfo with defaults, lets the application's show-hint handler change it,
 * then sizes and shows a reused THintWindow. Three timers in State end or renew the hint: the hide
 * timer after the hide time-out, the cursor timer when the mouse leaves the cursor rectangle, and
 * the reshow timer, which asks again. Presses, keys, wheel turns and deactivation hide it through
 * cancel.
 */
#include "HintDriver.h"

#include "HintWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace qgt::vcl {

namespace {

// How far below the mouse a hint appears by default (about a cursor's height).
constexpr int kCursorHeight = 20;
// How often the mouse is checked against the hint's cursor rectangle.
constexpr int kCursorCheckMs = 100;

} // namespace

struct HintDriver::State {
    bool installed = false;
    std::unique_ptr<THintWindow> window; // the window of the last class used
    QPointer<QWidget> control;           // control of the hint now showing
    QRect cursorRect;                    // in the control's coordinates
    QTimer hideTimer;
    QTimer reshowTimer;
    QTimer cursorTimer;
};

HintDriver::HintDriver() : m_state(new State)
{
    // The hide and reshow timers fire once per start; the cursor timer repeats every
    // kCursorCheckMs until cancel stops it.
    m_state->hideTimer.setSingleShot(true);
    m_state->reshowTimer.setSingleShot(true);
    m_state->cursorTimer.setInterval(kCursorCheckMs);
    connect(&m_state->hideTimer, &QTimer::timeout, this, [this] { cancel(); });
    connect(&m_state->reshowTimer, &QTimer::timeout, this, [this] { reshow(); });
    connect(&m_state->cursorTimer, &QTimer::timeout, this, [this] { checkCursor(); });
}

HintDriver::~HintDriver() { delete m_state; }

HintDriver &HintDriver::self()
{
    // Created on first use and kept for the process: the hint windows and
    // timers belong to the GUI thread and go with the application.
    static HintDriver *driver = new HintDriver();
    return *driver;
}

void HintDriver::Install()
{
    HintDriver &driver = self();
    // A second call does nothing, and without an application object installed stays false, so a
    // later call can still install the filter.
    if (driver.m_state->installed || !qApp)
        return;
    qApp->installEventFilter(&driver);
    driver.m_state->installed = true;
}

void HintDriver::Uninstall()
{
    HintDriver &driver = self();
    // The hint is hidden even when the filter was never installed, since ActivateHint can show one
    // without it.
    driver.cancel();
    if (!driver.m_state->installed)
        return;
    if (qApp)
        qApp->removeEventFilter(&driver);
    driver.m_state->installed = false;
}

bool HintDriver::Installed() { return self().m_state->installed; }

bool HintDriver::ActivateHint(QWidget *control, const QPoint &globalPos) { return self().activate(control, globalPos); }

void HintDriver::CancelHint() { self().cancel(); }

void HintDriver::ReleaseHintWindow()
{
    HintDriver &driver = self();
    driver.cancel();
    driver.m_state->window.reset();
}

THintWindow *HintDriver::ShownHintWindow()
{
    State *state = self().m_state;
    return state->window && state->window->isVisible() ? state->window.get() : nullptr;
}

QWidget *HintDriver::HintControl() { return ShownHintWindow() ? self().m_state->control.data() : nullptr; }

QWidget *HintDriver::HintControlFor(QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget()))
        if (area->viewport() == widget)
            return area;
    return widget;
}

QString HintDriver::HintTextOf(const QWidget *control)
{
    // Example: a button without a tool tip inside a frame whose tip is "Open|Opens a file" yields
    // "Open". The walk stops after checking the control's window, so text never comes from above
    // it.
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        const QString tip = w->toolTip();
        if (!tip.isEmpty())
            return tip.section(QLatin1Char('|'), 0, 0);
        if (w->isWindow())
            break;
    }
    return QString();
}

bool HintDriver::activate(QWidget *widget, const QPoint &globalPos)
{
    QWidget *control = HintControlFor(widget);
    if (!control)
        return false;
    const QVariant showHint = control->property("showHint");
    // An absent property leaves hints allowed; only a present value that converts to false
    // suppresses them, and any showing hint is hidden too.
    if (showHint.isValid() && !showHint.toBool()) {
        cancel();
        return false;
    }

    QString text = HintTextOf(control);
    HintInfo info;
    info.hintControl = control;
    info.hintWindowClass = QStringLiteral("THintWindow");
    info.cursorPos = control->mapFromGlobal(globalPos);
    // With the mouse at (300, 400) the hint's top-left corner defaults to (300, 420);
    // CalcHintRect's size at (0, 0) is later translated there.
    info.hintPos = globalPos + QPoint(0, kCursorHeight);
    const QScreen *screen = control->screen() ? control->screen() : QGuiApplication::primaryScreen();
    info.hintMaxWidth = screen ? screen->geometry().width() : 1024;
    info.hintColor = QToolTip::palette().color(QPalette::ToolTipBase);
    info.cursorRect = control->rect();
    info.reshowTimeout = 0;
    info.hideTimeout = Application::instance().hintHidePause();

    bool canShow = true;
    if (const Application::ShowHintEvent handler = Application::instance().onShowHint())
        handler(text, canShow, info);
    // The handler may refuse, clear the text or set hintControl to null; each of these hides the
    // current hint instead of showing one.
    if (!canShow || text.isEmpty() || !info.hintControl) {
        cancel();
        return false;
    }

    State &state = *m_state;
    // The window is reused while its class name matches the requested one ignoring case; otherwise
    // the hint is hidden and reset destroys the old window before the registry builds a new one.
    if (!state.window || state.window->ClassName().compare(info.hintWindowClass, Qt::CaseInsensitive) != 0) {
        cancel();
        state.window.reset(CreateHintWindow(info.hintWindowClass));
    }
    state.window->setHintColor(info.hintColor);
    state.window->setCursorPos(globalPos);
    const QRect rect = state.window->CalcHintRect(info.hintMaxWidth, text, info.hintData).translated(info.hintPos);
    state.window->ActivateHint(rect, text);

    state.control = control;
    state.cursorRect = info.cursorRect;
    // Timers restart from zero on every activation; a time-out of zero or less leaves that timer
    // stopped.
    state.hideTimer.stop();
    if (info.hideTimeout > 0)
        state.hideTimer.start(info.hideTimeout);
    state.reshowTimer.stop();
    if (info.reshowTimeout > 0)
        state.reshowTimer.start(info.reshowTimeout);
    state.cursorTimer.start();
    return true;
}

void HintDriver::cancel()
{
    State &state = *m_state;
    state.hideTimer.stop();
    state.reshowTimer.stop();
    state.cursorTimer.stop();
    if (state.window)
        state.window->hide();
    state.control = nullptr;
}

void HintDriver::checkCursor()
{
    State &state = *m_state;
    // The cursor rectangle is in the control's coordinates, so the cursor is mapped into them; a
    // destroyed or hidden control also ends the hint.
    if (!state.control || !state.control->isVisible()
        || !state.cursorRect.contains(state.control->mapFromGlobal(QCursor::pos())))
        cancel();
}

void HintDriver::reshow()
{
    State &state = *m_state;
    // A guarded local copy is needed because activate may call cancel, which clears state.control.
    QPointer<QWidget> control = state.control;
    if (!control)
        return;
    const QPoint pos = QCursor::pos();
    if (control->rect().contains(control->mapFromGlobal(pos)))
        activate(control, pos);
    else
        cancel();
}

bool HintDriver::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            const auto *help = static_cast<QHelpEvent *>(event);
            // The event is consumed so Qt shows no tool tip of its own, even when activate shows
            // nothing.
            activate(widget, help->globalPos());
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        // These inputs only hide a visible hint; they are still passed on to their targets.
        if (m_state->window && m_state->window->isVisible())
            cancel();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qgt::vcl
