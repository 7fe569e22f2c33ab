// The application object the IDE host and the add-ins it loads share, as they
// share the VCL's Application at run time: its title, its main form, the
// components it owns, its exception event (for exceptions escaping event
// handlers into the message loop) and its show-hint event (asked before a
// control's hint is shown). One per process; the library is shared, so the
// host and every add-in see the same object.
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <functional>

namespace qgt::vcl {

// What the hint machinery knows about a hint about to be shown; handlers of
// the show-hint event may change any field.
struct HintInfo {
    QPointer<QWidget> hintControl; // the control under the mouse
    QString hintWindowClass;       // class name of the window to show it in ("THintWindow" by default)
    QPoint hintPos;                // screen position of the hint window's top-left corner
    int hintMaxWidth = 0;          // wrap width in pixels
    QColor hintColor;              // background
    QRect cursorRect;              // moving out of it hides the hint (control coordinates)
    QPoint cursorPos;              // mouse position (control coordinates)
    int reshowTimeout = 0;         // ms after which the hint is asked for again; 0 never
    int hideTimeout = 2500;        // ms after which the hint hides
    QVariant hintData;             // free for the handler
};

class Application : public QObject {
    Q_OBJECT
public:
    using ExceptionEvent = std::function<void(QObject *sender, std::exception_ptr error)>;
    using ShowHintEvent = std::function<void(QString &hintText, bool &canShow, HintInfo &info)>;

    static Application &instance();

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // The main form; owner of modal windows and of the product's menu items.
    QWidget *mainForm() const { return m_mainForm; }
    void setMainForm(QWidget *form) { m_mainForm = form; }

    // Exception event. Empty: handleException shows the message (showException).
    ExceptionEvent onException() const { return m_onException; }
    void setOnException(ExceptionEvent handler) { m_onException = std::move(handler); }

    // Routes an exception that escaped an event handler: to the event when
    // one is set, else to showException. Never throws.
    void handleException(QObject *sender, std::exception_ptr error) noexcept;

    // The default presentation: a stop box with the exception's message.
    void showException(std::exception_ptr error) noexcept;

    // Show-hint event, asked before every hint.
    ShowHintEvent onShowHint() const { return m_onShowHint; }
    void setOnShowHint(ShowHintEvent handler) { m_onShowHint = std::move(handler); }

    // How long a hint stays up, in milliseconds (the default hide time-out).
    int hintHidePause() const { return m_hintHidePause; }
    void setHintHidePause(int ms) { m_hintHidePause = ms; }

    // The message text of any exception (std::exception::what, or a generic text).
    static QString messageOf(std::exception_ptr error);

private:
    Application();

    QString m_title;
    QPointer<QWidget> m_mainForm;
    ExceptionEvent m_onException;
    ShowHintEvent m_onShowHint;
    int m_hintHidePause = 2500;
};

} // namespace qgt::vcl
