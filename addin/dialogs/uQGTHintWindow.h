// The add-in's two hint windows, picked by class name through the show-hint
// event's hint info:
// - TQGTHintWindow: a plain borderless rectangle with a one-pixel black
//   frame, used for rows too wide for their list and the editor's status
//   panel.
// - TQGTHelpHintWindow: the balloon of the dialogs' control hints, a rounded
//   body with a tail whose tip points at the mouse.
// RegisterQGTHintWindows enters both classes with the application's hint
// machinery; UnregisterQGTHintWindows removes them again (before the library
// that holds their code is unloaded).
#pragma once

#include "vcl/HintWindow.h"

#include <QRegion>

class TQGTHintWindow : public qgt::vcl::THintWindow {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uQGTHintWindow")
public:
    explicit TQGTHintWindow(QWidget *parent = nullptr);

protected:
    void Paint(QPainter &painter) override;
};

class TQGTHelpHintWindow : public qgt::vcl::THintWindow {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uQGTHintWindow")
public:
    explicit TQGTHelpHintWindow(QWidget *parent = nullptr);
    ~TQGTHelpHintWindow() override;

    void ActivateHint(const QRect &rect, const QString &hint) override;

    // The balloon's shape as applied to the window (empty before activation).
    QRegion Region() const { return m_region; }
    // Builds the balloon shape for a window of the given width and body height.
    static QRegion BalloonRegion(int width, int bodyHeight);
    // Where the tail's tip is for a window at `bounds` (screen terms).
    static QPoint TipFor(const QRect &bounds);

protected:
    void Paint(QPainter &painter) override;

private:
    QRegion m_region; // the shape now applied; released before a new one is made
};

void RegisterQGTHintWindows();
void UnregisterQGTHintWindows();
