/*
 * Builds the difference viewer's frame and keeps its two panes in step. The constructor stacks a
 * tool bar, a caption bar, a pane area and a status bar in a vertical layout. The panes inside the
 * pane area are placed by hand in LayoutPanes, which runs on every resize of the pane area or the
 * window and after a strip is added. Each pane applies the other's scroll; a mouse selection in
 * one copies its row and top row into the other. Key presses on panes and buttons are mapped by
 * DiffKeyAction and routed to KeyAction, which derived windows extend.
 */
#include "uFrmCustomDiff.h"

#include "vcl/StatusBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The 25-pixel buttons plus the bar layout's top and bottom margins of 2 fit inside this fixed
// height.
constexpr int kToolBarHeight = 31;

} // namespace

// --- TDiffPane ------------------------------------------------------------------

TDiffPane::TDiffPane(QWidget *parent) : TQGTListBox(parent)
{
    // Every row has the same height: the list need not ask each one.
    setUniformItemSizes(true);
}

void TDiffPane::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first so that currentRow already reflects the press when
    // mouseSelectedIn reads it.
    TQGTListBox::mousePressEvent(event);
    Q_EMIT mouseSelected();
}

void TDiffPane::mouseMoveEvent(QMouseEvent *event)
{
    TQGTListBox::mouseMoveEvent(event);
    // Only drags with the left button re-emit; hovering with no button held leaves the other pane
    // alone.
    if (event->buttons() & Qt::LeftButton)
        Q_EMIT mouseSelected();
}

// --- TFrmCustomDiff ---------------------------------------------------------------

TFrmCustomDiff::TFrmCustomDiff(QWidget *owner) : TQGTForm(owner)
{
    setObjectName(QStringLiteral("FrmCustomDiff"));
    setWindowTitle(QStringLiteral("Difference Viewer"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(602, 448);

    PanelToolBar = new QWidget(this);
    PanelToolBar->setObjectName(QStringLiteral("PanelToolBar"));
    PanelToolBar->setFixedHeight(kToolBarHeight);
    m_toolLayout = new QHBoxLayout(PanelToolBar);
    m_toolLayout->setContentsMargins(4, 2, 4, 2);
    m_toolLayout->setSpacing(1);
    // No stretch exists yet, so these two are appended in order. The stretch added next closes the
    // bar, and later AddToolButton calls are placed before it.
    btnPrevDiff = AddToolButton(QStringLiteral("btnPrevDiff"), QStringLiteral("Previous Difference (F6)"),
                                style()->standardIcon(QStyle::SP_ArrowUp));
    btnNextDiff = AddToolButton(QStringLiteral("btnNextDiff"), QStringLiteral("Next Difference (F7)"),
                                style()->standardIcon(QStyle::SP_ArrowDown));
    m_toolLayout->addStretch();

    stbarFileNames = new TStatusBar(this);
    stbarFileNames->setObjectName(QStringLiteral("stbarFileNames"));
    // One caption panel per side. The 300 is only a starting width: LayoutPanes sets both to half
    // the bar.
    stbarFileNames->addPanel(300);
    stbarFileNames->addPanel(300);

    m_paneArea = new QWidget(this);
    // The pane area has no layout. Its Resize event is caught here so that LayoutPanes can place
    // the panes.
    m_paneArea->installEventFilter(this);
    lbLeftPane = new TDiffPane(m_paneArea);
    lbLeftPane->setObjectName(QStringLiteral("lbLeftPane"));
    lbRightPane = new TDiffPane(m_paneArea);
    lbRightPane->setObjectName(QStringLiteral("lbRightPane"));
    for (TDiffPane *pane : {lbLeftPane, lbRightPane}) {
        pane->setListStyle(lbOwnerDrawFixed);
        pane->setHScrollBar(true);
        pane->setFont(QFont(QStringLiteral("Courier New")));
        // Through this filter eventFilter sees each key press before the pane handles it.
        pane->installEventFilter(this);
    }

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(PanelToolBar);
    m_layout->addWidget(stbarFileNames);
    // Stretch factor 1 gives the pane area all the extra height; the bars keep theirs.
    m_layout->addWidget(m_paneArea, 1);
    m_layout->addWidget(StatusBar);

    // Scrolling one pane scrolls the other; ApplyScroll does not report back.
    connect(lbLeftPane, &TQGTListBox::scrolled, lbRightPane, &TQGTListBox::ApplyScroll);
    connect(lbRightPane, &TQGTListBox::scrolled, lbLeftPane, &TQGTListBox::ApplyScroll);
    for (TDiffPane *pane : {lbLeftPane, lbRightPane}) {
        // Both the mouse signal and the list's click go to mouseSelectedIn, tagged with the pane
        // they came from.
        connect(pane, &TDiffPane::mouseSelected, this, [this, pane] { mouseSelectedIn(pane); });
        connect(pane, &TQGTListBox::click, this, [this, pane] { mouseSelectedIn(pane); });
    }
    connect(btnNextDiff, &QToolButton::clicked, this, [this] { NextDifference(); });
    connect(btnPrevDiff, &QToolButton::clicked, this, [this] { PreviousDifference(); });
}

TFrmCustomDiff::~TFrmCustomDiff() = default;

QToolButton *TFrmCustomDiff::AddToolButton(const QString &name, const QString &hint, const QIcon &icon, int position)
{
    auto *button = new QToolButton(PanelToolBar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(25, 25);
    // Keys that reach a button are previewed by eventFilter like those of the panes.
    button->installEventFilter(this);
    // Before the stretch that closes the bar, when there is one.
    const int end = m_toolLayout->count() > 0 && m_toolLayout->itemAt(m_toolLayout->count() - 1)->spacerItem()
                        ? m_toolLayout->count() - 1
                        : m_toolLayout->count();
    // The position is clamped to the slot before the stretch. For example, with Prev, Next and the
    // stretch (count 3), end is 2: position 0 puts the button first, and position 5 or -1 gives 2.
    m_toolLayout->insertWidget(position < 0 ? end : std::min(position, end), button);
    return button;
}

void TFrmCustomDiff::SetStatusBar(TStatusBar *bar)
{
    bar->setObjectName(QStringLiteral("StatusBar"));
    // replaceWidget hands back the layout item that held the old bar, which is deleted along with
    // the old bar. The new bar takes the bottom slot.
    delete m_layout->replaceWidget(StatusBar, bar);
    delete StatusBar;
    StatusBar = bar;
}

void TFrmCustomDiff::LayoutPanes()
{
    // Example: bar 600 wide, strip 20, pane area 600. The panels get 300 each; each pane is
    // (600-20)/2-1 = 289 wide. The left pane spans 0–289, the right pane 291–580 and the strip
    // 580–600. max(0, …) keeps the width non-negative when the window is tiny.
    const int half = stbarFileNames->width() / 2;
    stbarFileNames->setPanelWidth(0, half);
    stbarFileNames->setPanelWidth(1, half);
    const int strip = m_rightStrip ? m_rightStrip->width() : 0;
    const int width = std::max(0, (stbarFileNames->width() - strip) / 2 - 1);
    const int height = m_paneArea->height();
    const int right = m_paneArea->width() - strip;
    lbLeftPane->setGeometry(0, 0, width, height);
    lbRightPane->setGeometry(right - width, 0, width, height);
    if (m_rightStrip)
        m_rightStrip->setGeometry(right, 0, strip, height);
}

void TFrmCustomDiff::SetRightStrip(QWidget *strip)
{
    // Reparenting hides a widget in Qt, so it is shown again. Its current width is used as the
    // strip width.
    strip->setParent(m_paneArea);
    m_rightStrip = strip;
    strip->show();
    LayoutPanes();
}

// The left pane stands for both, since SelectRow and mouseSelectedIn keep them on the same row.
int TFrmCustomDiff::SelectedRow() const { return lbLeftPane->currentRow(); }

void TFrmCustomDiff::SelectRow(int row)
{
    lbLeftPane->setCurrentRow(row);
    lbRightPane->setCurrentRow(row);
}

void TFrmCustomDiff::GoToRow(int row)
{
    // Before showing, the panes' heights are not final, so centring now would use the wrong row
    // count. The row is selected now and centred by showEvent.
    if (!isVisible()) {
        m_pendingCentre = row;
        SelectRow(row);
        return;
    }
    // For example, a pane 200 pixels high with 20-pixel rows shows 10 rows, so row 30 gives top
    // 25.
    const int top = CentredTopRow(row, lbLeftPane->height(), lbLeftPane->ItemHeight());
    lbLeftPane->setTopIndex(top);
    lbRightPane->setTopIndex(top);
    // The selection is made after the top rows are set, so the selected row is already in view.
    SelectRow(row);
}

void TFrmCustomDiff::mouseSelectedIn(TDiffPane *pane)
{
    TDiffPane *other = pane == lbLeftPane ? lbRightPane : lbLeftPane;
    const int row = pane->currentRow();
    // A pane with no row (-1) passes no selection on, but its top row is still copied, because a
    // press or drag may have scrolled it.
    if (row >= 0 && other->currentRow() != row)
        other->setCurrentRow(row);
    other->setTopIndex(pane->TopIndex());
}

TDiffPane *TFrmCustomDiff::focusedPane() const
{
    QWidget *focus = focusWidget();
    if (focus == lbLeftPane || focus == lbRightPane)
        return static_cast<TDiffPane *>(focus);
    return nullptr;
}

void TFrmCustomDiff::KeyAction(TDiffKeyAction action, TDiffPane *)
{
    switch (action) {
    // Find and FindNext do nothing here; a derived window handles them.
    case TDiffKeyAction::NextDifference:
        NextDifference();
        break;
    case TDiffKeyAction::PreviousDifference:
        PreviousDifference();
        break;
    case TDiffKeyAction::Close:
        // Escape closes the window with a rejected result.
        reject();
        break;
    case TDiffKeyAction::Find:
    case TDiffKeyAction::FindNext:
    case TDiffKeyAction::None:
        break;
    }
}

bool TFrmCustomDiff::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_paneArea && event->type() == QEvent::Resize) {
        LayoutPanes();
        // Returns false so the pane area still receives its own resize.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys from a button map with no pane, so pane-only actions do not fire there.
        TDiffPane *pane = watched == lbLeftPane || watched == lbRightPane ? static_cast<TDiffPane *>(watched) : nullptr;
        const TDiffKeyAction action = DiffKeyAction(key->key(), key->modifiers(), pane != nullptr);
        if (action != TDiffKeyAction::None) {
            KeyAction(action, pane);
            // A mapped key is consumed, so the pane never handles it as well.
            return true;
        }
    }
    return TQGTForm::eventFilter(watched, event);
}

void TFrmCustomDiff::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach the window itself (no pane has the focus).
    const TDiffKeyAction action = DiffKeyAction(event->key(), event->modifiers(), false);
    if (action != TDiffKeyAction::None) {
        KeyAction(action, nullptr);
        // Accepted, so the key does not travel on to the parent.
        event->accept();
        return;
    }
    TQGTForm::keyPressEvent(event);
}

void TFrmCustomDiff::showEvent(QShowEvent *event)
{
    TQGTForm::showEvent(event);
    if (m_pendingCentre >= 0) {
        const int row = m_pendingCentre;
        // Cleared before GoToRow: the window is visible now, so GoToRow centres instead of
        // deferring again. LayoutPanes first gives the panes their shown sizes.
        m_pendingCentre = -1;
        LayoutPanes();
        GoToRow(row);
    }
}

void TFrmCustomDiff::resizeEvent(QResizeEvent *event)
{
    // The layout has placed the bars by now; the panes follow the caption bar.
    TQGTForm::resizeEvent(event);
    LayoutPanes();
}
