/*
 * Implements a list widget of text rows in which each row may carry a 32-bit value, a check state
 * and an enabled flag, all packed into one number under a private item role. Painting goes through
 * RowDelegate to DrawRow, which draws the optional check column, then either the plain text or the
 * owner's draw-item handler, then the focus frame. Row heights come from RowHeight, and the
 * horizontal range comes from the widest row text plus the check column. Scroll bar moves are
 * reported as scrolled messages, which ApplyScroll replays without echoing. Clicks in the check
 * column and Space toggle checks through ToggleClickCheck.
 */
#include "QGTListBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Where a row keeps its TVssListDataWrapper, packed into a plain number: a
// type of this library's own in a QVariant would be registered with Qt and
// left dangling in Qt's type registry once the IDE unloads the add-in.
constexpr int kRowDataRole = Qt::UserRole + 0x5153;

QVariant packRow(const TVssListDataWrapper &row)
{
    // The low 32 bits hold the value, bits 32 to 39 the check state and bit 40 the enabled flag.
    // Example: value 0x10, state 2, enabled gives 0x10 + 2·2^32 + 2^40.
    return QVariant(qulonglong(row.data) | (qulonglong(row.state) << 32) | (qulonglong(row.enabled ? 1 : 0) << 40));
}

TVssListDataWrapper unpackRow(const QVariant &stored)
{
    const qulonglong packed = stored.toULongLong();
    TVssListDataWrapper row;
    row.data = quint32(packed & 0xFFFFFFFFu);
    // Only the state's low 8 bits are kept.
    row.state = quint8((packed >> 32) & 0xFF);
    row.enabled = ((packed >> 40) & 1) != 0;
    return row;
}

// Hands painting and row sizes back to the list, which owns both rules.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(TQGTListBox *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Turns the view's option state into the od flags that DrawRow expects; focus counts only
        // while the list itself has the focus.
        int state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if ((option.state & QStyle::State_HasFocus) && m_list->hasFocus())
            state |= odFocused;
        if (!m_list->ItemEnabled(index.row()))
            state |= odDisabled;
        m_list->DrawRow(*painter, option.rect, index.row(), state);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // With a horizontal scroll bar, every row is as wide as the horizontal extent, so the
        // view's scroll range follows m_hExtent rather than the row texts; without one, rows ask
        // for no width.
        const int width = m_list->HScrollBar() ? m_list->HorizontalExtent() : 0;
        return QSize(width, m_list->RowHeight(index.row()));
    }

private:
    TQGTListBox *m_list;
};

} // namespace

TQGTListBox::TQGTListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new RowDelegate(this));
    // Rows may differ in height under lbOwnerDrawVariable, so the size hint of each row is used.
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height for lbStandard; it is refreshed when the font changes.
    m_standardHeight = fontMetrics().height();
    updateHorizontalPolicy();

    // New rows can widen the horizontal extent, and scroll bar moves are passed on to listeners.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAdded(first, last); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { reportScroll(Qt::Vertical, value); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { reportScroll(Qt::Horizontal, value); });
}

TQGTListBox::~TQGTListBox() = default;

QSize TQGTListBox::CheckCellSize()
{
    // Taken once: the platform's check indicator, as the system's check-box
    // bitmap gave the cell on the original platform.
    static const QSize cell = [] {
        // Read on the first call and kept for the rest of the run, so a later style change does
        // not alter it.
        QStyle *style = QApplication::style();
        return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
    }();
    return cell;
}

// Two extra pixels, one either side, since drawCheck centres the indicator in this width.
int TQGTListBox::CheckColumnWidth() { return CheckCellSize().width() + 2; }

// --- properties -----------------------------------------------------------

void TQGTListBox::setCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    // Switching the check column re-enables every disabled row.
    recreate();
}

void TQGTListBox::setHScrollBar(bool on)
{
    if (m_hScrollBar == on)
        return;
    m_hScrollBar = on;
    // Changing the scroll bar also re-enables every disabled row, through recreate.
    updateHorizontalPolicy();
    recreate();
}

int TQGTListBox::ChkCount() const
{
    int checked = 0;
    for (int row = 0; row < count(); ++row)
        checked += State(row) == cbChecked ? 1 : 0;
    return checked;
}

void TQGTListBox::setListStyle(TListBoxStyle style)
{
    m_style = style;
    relayout();
}

void TQGTListBox::setItemHeight(int height)
{
    // A zero or negative height is ignored.
    if (height <= 0)
        return;
    m_itemHeight = height;
    relayout();
}

// Any selection mode other than single counts as multi-select.
bool TQGTListBox::MultiSelect() const { return selectionMode() != QAbstractItemView::SingleSelection; }

void TQGTListBox::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TQGTListBox::setSorted(bool on)
{
    setSortingEnabled(on);
    if (on)
        sortItems();
}

void TQGTListBox::setIntegralHeight(bool on)
{
    m_integralHeight = on;
    relayout();
}

void TQGTListBox::setItemIndex(int row) { setCurrentRow(row); }

int TQGTListBox::TopIndex() const
{
    // The row under the viewport's top-left corner, or 0 for an empty list.
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TQGTListBox::setTopIndex(int row)
{
    // A row number with no row is ignored.
    if (QListWidgetItem *target = item(row))
        scrollToItem(target, QAbstractItemView::PositionAtTop);
}

// --- rows -------------------------------------------------------------------

int TQGTListBox::AddRow(const QString &text, quint32 value)
{
    auto *row = new QListWidgetItem(text);
    // A zero value stores nothing, so the row reads back the default wrapper until a value, state
    // or enabling is written.
    if (value != 0) {
        TVssListDataWrapper wrapper;
        wrapper.data = value;
        row->setData(kRowDataRole, packRow(wrapper));
    }
    addItem(row);
    // With sorting on, the row may land anywhere, so its index is looked up after adding.
    return QListWidget::row(row);
}

void TQGTListBox::InsertRow(int row, const QString &text, quint32 value)
{
    auto *newRow = new QListWidgetItem(text);
    if (value != 0) {
        TVssListDataWrapper wrapper;
        wrapper.data = value;
        newRow->setData(kRowDataRole, packRow(wrapper));
    }
    insertItem(row, newRow);
}

void TQGTListBox::AddBlankRows(int rows)
{
    if (rows <= 0)
        return;
    // Through the model: one insertion of bare rows, no text stored per row.
    m_addingBlank = true;
    // While m_addingBlank is set, rowsAdded skips measuring, since the new rows have no text.
    model()->insertRows(count(), rows);
    m_addingBlank = false;
}

// takeItem gives null for a row number out of range, and deleting null does nothing.
void TQGTListBox::DeleteRow(int row) { delete takeItem(row); }

QString TQGTListBox::RowText(int row) const
{
    const QListWidgetItem *r = item(row);
    return r ? r->text() : QString();
}

QStringList TQGTListBox::RowTexts() const
{
    QStringList texts;
    for (int row = 0; row < count(); ++row)
        texts << item(row)->text();
    return texts;
}

TVssListDataWrapper TQGTListBox::RowData(int row) const
{
    const QListWidgetItem *r = item(row);
    if (!r)
        return {};
    const QVariant stored = r->data(kRowDataRole);
    // Rows without stored data, and row numbers out of range, give the default wrapper.
    return stored.isValid() ? unpackRow(stored) : TVssListDataWrapper{};
}

void TQGTListBox::writeRow(int row, const TVssListDataWrapper &wrapper)
{
    if (QListWidgetItem *r = item(row))
        r->setData(kRowDataRole, packRow(wrapper));
}

quint32 TQGTListBox::ItemData(int row) const { return RowData(row).data; }

void TQGTListBox::setItemData(int row, quint32 value)
{
    if (!item(row))
        return;
    // Read-modify-write keeps the state and enabling that share the packed number.
    TVssListDataWrapper wrapper = RowData(row);
    wrapper.data = value;
    writeRow(row, wrapper);
}

int TQGTListBox::State(int row) const { return RowData(row).state; }

void TQGTListBox::setState(int row, int state)
{
    // States outside cbUnchecked..cbGrayed and row numbers without a row are ignored.
    if (!item(row) || state < cbUnchecked || state > cbGrayed)
        return;
    TVssListDataWrapper wrapper = RowData(row);
    // A disabled row keeps its state, whoever asks.
    if (!wrapper.enabled || wrapper.state == state)
        return;
    wrapper.state = static_cast<quint8>(state);
    writeRow(row, wrapper);
}

bool TQGTListBox::ItemEnabled(int row) const { return RowData(row).enabled; }

void TQGTListBox::setItemEnabled(int row, bool enabled)
{
    if (!item(row))
        return;
    TVssListDataWrapper wrapper = RowData(row);
    if (wrapper.enabled == enabled)
        return;
    wrapper.enabled = enabled;
    writeRow(row, wrapper);
}

void TQGTListBox::ToggleClickCheck(int row)
{
    if (!item(row))
        return;
    // Unchecked goes to grayed when m_allowGrayed is set, else to checked; checked goes to
    // unchecked; grayed goes to checked. So with grays allowed a row steps unchecked, grayed,
    // checked, unchecked.
    switch (State(row)) {
    case cbUnchecked:
        setState(row, m_allowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        setState(row, cbUnchecked);
        break;
    default:
        setState(row, cbChecked);
        break;
    }
    // Emitted for any existing row, even when setState refused a disabled row.
    Q_EMIT clickCheck();
}

void TQGTListBox::rowsAdded(int first, int last)
{
    // Nothing is measured without a horizontal scroll bar.
    if (!m_hScrollBar || m_addingBlank)
        return;
    const QFontMetrics metrics = fontMetrics();
    // The widest text only ever grows: removing rows never shrinks the range.
    int widest = m_widest;
    for (int row = first; row <= last; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(RowText(row)));
    if (widest <= m_widest)
        return;
    // Example: rows of 280 and 300 pixels with a 15-pixel check column give an extent of 315.
    m_widest = widest;
    // The range covers the text where it is drawn, after the check column, so
    // that a row's last characters can be scrolled into view.
    setHorizontalExtent(m_widest + TextOffset());
}

void TQGTListBox::recreate()
{
    // Re-creating the list keeps each row's state and data; the per-row
    // enabling starts afresh, all rows enabled.
    for (int row = 0; row < count(); ++row) {
        TVssListDataWrapper wrapper = RowData(row);
        if (!wrapper.enabled) {
            wrapper.enabled = true;
            writeRow(row, wrapper);
        }
    }
    relayout();
}

// --- geometry ---------------------------------------------------------------

void TQGTListBox::setHorizontalExtent(int pixels)
{
    // Negative values become 0; relayout makes the delegate's size hints report the new width.
    m_hExtent = std::max(0, pixels);
    relayout();
}

int TQGTListBox::RowHeight(int row) const
{
    if (m_style == lbStandard)
        return m_standardHeight;
    int height = m_itemHeight;
    // lbOwnerDrawVariable lets the measure handler change each row's height, starting from
    // m_itemHeight; the result is at least 1.
    if (m_style == lbOwnerDrawVariable && m_onMeasureItem)
        m_onMeasureItem(const_cast<TQGTListBox *>(this), row, height);
    return std::max(1, height);
}

int TQGTListBox::TextOffset() const { return m_checkBoxes ? CheckColumnWidth() : 0; }

int TQGTListBox::ItemAtPos(const QPoint &pos) const
{
    // pos is in the list's own coordinates and is mapped into the viewport; the result is -1 when
    // no row is there.
    const QModelIndex index = indexAt(viewport()->mapFrom(this, pos));
    return index.isValid() ? index.row() : -1;
}

QRect TQGTListBox::ItemRect(int row) const
{
    const QListWidgetItem *r = item(row);
    if (!r)
        return QRect();
    // Moved from viewport coordinates to list coordinates.
    return visualItemRect(r).translated(viewport()->pos());
}

void TQGTListBox::relayout()
{
    // Asks every row for its size hint again before the height is trimmed.
    doItemsLayout();
    // Variable heights are skipped, since no single row height divides the space.
    if (m_integralHeight && m_style != lbOwnerDrawVariable) {
        // Show whole rows only: the part of the height that does not hold a
        // full row is left out of the viewport.
        const int rowHeight = RowHeight(0);
        const int available =
            contentsRect().height() - (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
        // Example: 150 pixels available and rows of 16 leave 150 % 16 = 6 as the bottom margin,
        // giving a 144-pixel viewport that shows 9 whole rows.
        setViewportMargins(0, 0, 0, rowHeight > 0 ? std::max(0, available) % rowHeight : 0);
    } else {
        setViewportMargins(0, 0, 0, 0);
    }
    viewport()->update();
}

void TQGTListBox::updateHorizontalPolicy()
{
    // Off means no horizontal bar at all, even for wide rows.
    setHorizontalScrollBarPolicy(m_hScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// --- scrolling ----------------------------------------------------------------

void TQGTListBox::reportScroll(Qt::Orientation orientation, int value)
{
    // Set while ApplyScroll moves a bar, so replayed positions are not reported back as new
    // scrolls.
    if (m_scrollGuard)
        return;
    Q_EMIT scrolled(TVssScrollMessage{orientation, value});
}

void TQGTListBox::ApplyScroll(const TVssScrollMessage &message)
{
    // The previous guard value is restored, so nested calls keep the guard set until the outermost
    // call returns.
    const bool previous = m_scrollGuard;
    m_scrollGuard = true;
    QScrollBar *bar = message.orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(message.position);
    m_scrollGuard = previous;
}

// --- drawing ----------------------------------------------------------------

void TQGTListBox::setOnDrawItem(DrawItemEvent handler)
{
    m_onDrawItem = std::move(handler);
    viewport()->update();
}

void TQGTListBox::setOnMeasureItem(MeasureItemEvent handler)
{
    m_onMeasureItem = std::move(handler);
    // New heights need a fresh layout.
    relayout();
}

void TQGTListBox::setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

void TQGTListBox::DrawRow(QPainter &painter, const QRect &rect, int row, int state)
{
    painter.save();
    QRect textRect = rect;
    // The check column is painted in the base colour, never the highlight, and the text area
    // starts to its right.
    if (m_checkBoxes) {
        textRect.setLeft(rect.left() + CheckColumnWidth());
        painter.fillRect(QRect(rect.left(), rect.top(), CheckColumnWidth(), rect.height()),
                         palette().color(QPalette::Base));
        drawCheck(painter, rect, row);
    }
    const bool selected = state & odSelected;
    // A disabled widget draws with the disabled colour group; a disabled row gets the disabled
    // text colour even in an enabled list.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The brush stays set for the draw-item handler, which fills its rectangle with it.
    painter.setBrush(palette().color(group, selected ? QPalette::Highlight : QPalette::Base));
    QColor textColour = palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    if (state & odDisabled)
        textColour = palette().color(QPalette::Disabled, QPalette::Text);
    painter.setPen(textColour);
    painter.setFont(font());
    painter.setClipRect(textRect);
    if (m_style == lbStandard || !m_onDrawItem)
        defaultDrawItem(painter, textRect, row);
    else
        m_onDrawItem(this, row, painter, textRect, state);
    painter.restore();

    // The focus frame is drawn after the painter is restored, outside the text clip.
    if (state & odFocused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect;
        focus.backgroundColor = palette().color(selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void TQGTListBox::defaultDrawItem(QPainter &painter, const QRect &rect, int row) const
{
    // Text sits 2 pixels in from the left, at the top of the row.
    painter.fillRect(rect, painter.brush());
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, RowText(row));
}

void TQGTListBox::drawCheck(QPainter &painter, const QRect &rowRect, int row) const
{
    // A flat box of the cell size, centred in the check column and the row:
    // white with a tick when checked, button-coloured with a grey tick when
    // grey, framed in the button-shadow colour.
    const QSize cell = CheckCellSize();
    // Example: a 13-pixel cell in a 15-pixel column on a 16-pixel row sits 1 pixel in from the
    // left and 1 pixel down from the top.
    const QRect box(rowRect.left() + (CheckColumnWidth() - cell.width()) / 2,
                    rowRect.top() + (rowRect.height() - cell.height()) / 2, cell.width(), cell.height());
    const int state = State(row);
    painter.save();
    painter.setClipRect(box);
    painter.fillRect(box, palette().color(state == cbGrayed ? QPalette::Button : QPalette::Base));
    if (state != cbUnchecked) {
        QPen tick(state == cbGrayed ? palette().color(QPalette::Dark) : palette().color(QPalette::Text));
        // The tick's width grows with the cell and is never below 1.5 pixels.
        tick.setWidthF(std::max(1.5, cell.width() / 7.0));
        painter.setPen(tick);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF inner = QRectF(box).adjusted(3, 3, -3, -3);
        // The tick sits inside a box shrunk by 3 pixels: it runs from 55% down the left side to
        // the bottom at 40% across, then up to the top-right corner.
        const QPointF points[3] = {
            QPointF(inner.left(), inner.top() + inner.height() * 0.55),
            QPointF(inner.left() + inner.width() * 0.4, inner.bottom()),
            QPointF(inner.right(), inner.top()),
        };
        painter.drawPolyline(points, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    // One pixel smaller, so the 1-pixel frame stays inside the box and its clip.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
}

void TQGTListBox::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    // The overlay is painted on the viewport after the rows.
    QPainter painter(viewport());
    PaintOverlay(painter);
}

// Draws nothing here; subclasses draw over the rows.
void TQGTListBox::PaintOverlay(QPainter &) {}

// --- input --------------------------------------------------------------------

void TQGTListBox::mousePressEvent(QMouseEvent *event)
{
    // Base handling comes first, so the row is selected before its check toggles.
    QListWidget::mousePressEvent(event);
    if (!m_checkBoxes || event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const QRect rowRect = visualRect(index);
    // Only presses within the check column's width from the row's left edge toggle the check.
    if (event->position().toPoint().x() - rowRect.left() < CheckColumnWidth())
        ToggleClickCheck(index.row());
}

void TQGTListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    // click is raised only when the button is released over a row.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        Q_EMIT click();
}

void TQGTListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // dblClick is raised wherever the double click lands, on a row or not.
    Q_EMIT dblClick();
}

void TQGTListBox::keyPressEvent(QKeyEvent *event)
{
    if (m_checkBoxes && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Space toggles every selected row once, in row order.
        QList<int> rows;
        for (const QListWidgetItem *selected : selectedItems())
            rows << row(selected);
        // With nothing selected, the current row is toggled.
        if (rows.isEmpty() && currentRow() >= 0)
            rows << currentRow();
        std::sort(rows.begin(), rows.end());
        for (int row : rows)
            ToggleClickCheck(row);
        event->accept();
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    // Keyboard moves that change the current row report a click.
    if (currentRow() != before)
        Q_EMIT click();
}

void TQGTListBox::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    // Whole-row trimming depends on the height, so it is calculated again.
    if (m_integralHeight)
        relayout();
    viewport()->update();
}

void TQGTListBox::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The standard row height follows the font.
        m_standardHeight = fontMetrics().height();
        relayout();
    }
}

void TQGTListBox::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click opens the shared menu when one is set; otherwise the base handler gets the
    // event.
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QListWidget::contextMenuEvent(event);
}
