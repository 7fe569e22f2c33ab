// TFrmCustomDiff: the frame of the difference viewer: a tool bar with the
// difference buttons, a bar with the two sides' captions, two panes that
// scroll and select together, and a status bar. Where the next and previous
// differences lie is for the derived window to say (NextDifference and
// PreviousDifference are abstract).
//
// The panes stay together: a scroll of one (scroll bar, wheel, keys) is
// repeated in the other without coming back; a click, a press or a drag with
// the left button selects the same row in both and gives the other pane this
// one's top row. Keys are previewed by the window: F7 / Shift+F7 / F6 /
// Escape work wherever the focus is (see uDiffNavigation.h for the table).
#pragma once

#include "dialogs/QGTListBox.h"
#include "dialogs/uQGTForm.h"
#include "uDiffNavigation.h"

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class TStatusBar;

// One pane: the add-in's list control, telling when the mouse picked a row.
class TDiffPane : public TQGTListBox {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmCustomDiff")
public:
    explicit TDiffPane(QWidget *parent = nullptr);

Q_SIGNALS:
    // A mouse press, or a move with the left button held, changed or kept
    // the pane's selected row.
    void mouseSelected();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

class TFrmCustomDiff : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmCustomDiff")
public:
    explicit TFrmCustomDiff(QWidget *owner = nullptr);
    ~TFrmCustomDiff() override;

    virtual void NextDifference() = 0;
    virtual void PreviousDifference() = 0;

    // Entries of the difference listing applied to the panes.
    int DifferenceCount() const { return m_differenceCount; }

    // Centres `row` as far as possible (top row = row - half the rows the left
    // pane shows, not below 0) and selects it in both panes. Before the
    // window is shown the row is selected and centred when it shows, once
    // the panes have their size.
    void GoToRow(int row);
    // Selects `row` in both panes without moving their top rows on purpose.
    void SelectRow(int row);
    // The row selected in the left pane, -1 when none.
    int SelectedRow() const;

    QWidget *PanelToolBar = nullptr;
    QToolButton *btnPrevDiff = nullptr;
    QToolButton *btnNextDiff = nullptr;
    TStatusBar *stbarFileNames = nullptr;
    TDiffPane *lbLeftPane = nullptr;
    TDiffPane *lbRightPane = nullptr;
    TStatusBar *StatusBar = nullptr;

protected:
    // Sizes the caption panels and the panes to half the window each.
    void LayoutPanes();
    // A previewed key's action; `pane` is the pane with the focus or none.
    virtual void KeyAction(TDiffKeyAction action, TDiffPane *pane);
    // Makes a flat tool-bar button (no focus, like a speed button) at
    // `position` on the bar, or after the buttons there are (-1).
    QToolButton *AddToolButton(const QString &name, const QString &hint, const QIcon &icon, int position = -1);
    // Replaces the bottom status bar (derived windows draw their own panels).
    void SetStatusBar(TStatusBar *bar);
    // Puts `strip` at the right edge of the pane area, its fixed width taken
    // from both panes alike (the caption bar keeps its halves).
    void SetRightStrip(QWidget *strip);

    // The pane that is the window's active control, or none.
    TDiffPane *focusedPane() const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    int m_differenceCount = 0;

private:
    void mouseSelectedIn(TDiffPane *pane);

    QWidget *m_paneArea = nullptr;
    QWidget *m_rightStrip = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_toolLayout = nullptr;
    int m_pendingCentre = -1; // the row GoToRow centres when the window shows
};
