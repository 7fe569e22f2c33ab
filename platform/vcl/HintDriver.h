// The hint machinery of the application object: Qt's tool-tip requests
// become the VCL's hint sequence. For the control under the resting mouse it
// gathers the hint text (the first non-empty tool tip up the parent chain,
// the part before a "|"), fills a HintInfo with the defaults, lets the
// application's show-hint event change any of it, and - when the hint may
// show and has text - shows it in a window of the class the info names, at
// its position, for its hide time-out, until the mouse leaves the cursor
// rectangle, a button or key is pressed, or the application is deactivated.
// With a re-show time-out the hint is asked for again after that time.
//
// A scroll area's viewport counts as the scroll area itself, so list boxes
// get their hints as whole controls. A widget whose dynamic property
// "showHint" is false never shows a hint.
//
// Install once per process (idempotent); Qt's own tool tips are then
// replaced for every widget.
#pragma once

#include "Application.h"

#include <QObject>

namespace qgt::vcl {

class THintWindow;

class HintDriver : public QObject {
    Q_OBJECT
public:
    static void Install();
    static void Uninstall();
    static bool Installed();

    // Runs the hint sequence for `control` with the mouse at `globalPos`;
    // true when a hint is showing afterwards.
    static bool ActivateHint(QWidget *control, const QPoint &globalPos);
    // Hides the hint now showing, if any.
    static void CancelHint();
    // Hides and destroys the hint window kept for reuse (a library whose
    // hint window classes it may be must call this before it is unloaded).
    static void ReleaseHintWindow();

    // The hint window now showing (nullptr when none) and its control.
    static THintWindow *ShownHintWindow();
    static QWidget *HintControl();

    // The control a hint request for `widget` is about (viewport -> scroll area).
    static QWidget *HintControlFor(QWidget *widget);
    // The hint text of a control: first non-empty tool tip of it or its
    // parents (up to its window), cut at "|".
    static QString HintTextOf(const QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HintDriver();
    ~HintDriver() override;
    static HintDriver &self();

    bool activate(QWidget *control, const QPoint &globalPos);
    void cancel();
    void checkCursor();
    void reshow();

    struct State;
    State *m_state;
};

} // namespace qgt::vcl
