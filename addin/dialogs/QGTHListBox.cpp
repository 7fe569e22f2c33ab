/*
 * Builds the header-and-list box: a QHeaderView over its own QStandardItemModel sits above a
 * TQGTListBox, and m_sections is the box's own record of each section's text, limits and width.
 * Header resizes flow into sectionResized, which clamps and stores widths; fillLastSection then
 * stretches the last section to the list viewport. Rows are painted through the list's draw-item
 * callback, which cuts each row at the delimiter and draws one field per section at the header's
 * positions. m_adjusting marks resizes the box makes itself, so that sectionResized ignores them,
 * and m_dragging defers refilling until the mouse is released.
 */
#include "QGTHListBox.h"

#include "MinimizeName.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Equal minimum and maximum make this a Fixed section in the header, so the user cannot drag it.
constexpr int kCheckSectionWidth = 18;
// Room kept free at a cell's right edge before its text is shortened.
constexpr int kCellTextMargin = 5;

} // namespace

// The inner list: draws the tracking line of a divider drag over its rows.
class THQGTListbox::List : public TQGTListBox {
public:
    explicit List(THQGTListbox *box) : TQGTListBox(box), m_box(box) {}

protected:
    // Called by the list after it paints its rows, so the tracking line lands on top of them.
    void PaintOverlay(QPainter &painter) override { m_box->drawTrackingLine(painter); }

private:
    THQGTListbox *m_box;
};

THQGTListbox::THQGTListbox(QWidget *parent)
    : QFrame(parent), m_header(new QHeaderView(Qt::Horizontal, this)), m_headerModel(new QStandardItemModel(this)),
      m_list(new List(this))
{
    resize(150, 100);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);

    m_header->setModel(m_headerModel);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fitHeaderHeight();
    m_header->setSectionsClickable(false);
    // The box fills the last section itself, from m_sections, rather than letting the header
    // stretch it.
    m_header->setStretchLastSection(false);
    // No style minimum applies, so a section's own minWidth is the only lower limit.
    m_header->setMinimumSectionSize(0);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_list->setListStyle(lbOwnerDrawFixed);
    // Every row drawing is handed to drawRow, which splits the row into cells.
    m_list->setOnDrawItem([this](TQGTListBox *, int row, QPainter &painter, const QRect &rect, int state) {
        drawRow(painter, row, rect, state);
    });

    // The box re-emits these signals, so receivers see the box as the sender.
    connect(m_header, &QHeaderView::sectionResized, this, &THQGTListbox::sectionResized);
    connect(m_list, &TQGTListBox::clickCheck, this, &THQGTListbox::clickCheck);
    connect(m_list, &TQGTListBox::click, this, &THQGTListbox::click);
    connect(m_list, &TQGTListBox::dblClick, this, &THQGTListbox::dblClick);
    // Keeps the header's sections aligned with the list columns as the list scrolls sideways.
    connect(m_list, &TQGTListBox::scrolled, this, [this](const TVssScrollMessage &message) {
        if (message.orientation == Qt::Horizontal)
            m_header->setOffset(message.position);
    });
    // Both viewports are filtered: mouse events are raised again in box coordinates, header
    // presses start divider tracking, and list resizes refill the last section.
    m_list->viewport()->installEventFilter(this);
    m_header->viewport()->installEventFilter(this);
}

THQGTListbox::~THQGTListbox() = default;

// --- properties -----------------------------------------------------------

void THQGTListbox::setDelimChar(QChar delim)
{
    m_delim = delim;
    repaintAll();
}

void THQGTListbox::setLBStyle(THLBStyle style)
{
    m_style = style;
    repaintAll();
}

QList<THeaderSection> THQGTListbox::Sections()
{
    // Refills first, so the last width read is the one that fills the current list width.
    fillLastSection();
    return m_sections;
}

void THQGTListbox::setSections(const QList<THeaderSection> &sections)
{
    m_sections = sections;
    rebuildHeader();
    fillLastSection();
    repaintAll();
}

int THQGTListbox::SectionWidth(int section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections[section].width : 0;
}

void THQGTListbox::setSectionWidth(int section, int width)
{
    if (section < 0 || section >= m_sections.size())
        return;
    // Even a Fixed section such as the check column is resized by this call; sectionResized then
    // clamps it, so setSectionWidth(0, 60) leaves 18.
    m_header->resizeSection(section, width); // clamped and stored by sectionResized
}

void THQGTListbox::setCheckBoxes(bool on)
{
    if (on == CheckBoxes())
        return;
    // The check section has no text, limits of 18 and 18, and takes no clicks. Fields shift one
    // section right because CellText adds an empty first field.
    if (on) {
        THeaderSection check;
        check.width = kCheckSectionWidth;
        check.minWidth = kCheckSectionWidth;
        check.maxWidth = kCheckSectionWidth;
        check.allowClick = false;
        m_sections.prepend(check);
    } else if (!m_sections.isEmpty()) {
        m_sections.removeFirst();
    }
    rebuildHeader();
    m_list->setCheckBoxes(on);
    fillLastSection();
    repaintAll();
}

void THQGTListbox::setPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
    m_list->setPopupMenu(menu);
}

// --- header -----------------------------------------------------------------

void THQGTListbox::rebuildHeader()
{
    // Set while the header is rebuilt, so the sectionResized calls from resizeSection neither
    // clamp nor write back widths that come from m_sections.
    m_adjusting = true;
    m_headerModel->setColumnCount(int(m_sections.size()));
    for (int i = 0; i < m_sections.size(); ++i) {
        const THeaderSection &section = m_sections[i];
        m_headerModel->setHeaderData(i, Qt::Horizontal, section.text);
        // A plain int, which the header reads as well: a flags type would be
        // registered with Qt from this library and left dangling in Qt's type
        // registry once the IDE unloads the add-in.
        m_headerModel->setHeaderData(i, Qt::Horizontal, int(section.alignment | Qt::AlignVCenter),
                                     Qt::TextAlignmentRole);
        // Equal limits make the section Fixed: the user cannot drag its divider.
        const bool fixed = section.minWidth == section.maxWidth;
        m_header->setSectionResizeMode(i, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
        m_header->resizeSection(i, section.width);
    }
    m_adjusting = false;
}

void THQGTListbox::sectionResized(int section, int, int newSize)
{
    if (m_adjusting || section < 0 || section >= m_sections.size())
        return;
    THeaderSection &s = m_sections[section];
    // The upper bound is raised to minWidth when maxWidth is below it, which keeps the range valid
    // for std::clamp. Example: the check section (18..18) asked for 60 stores 18.
    const int clamped = std::clamp(newSize, s.minWidth, std::max(s.minWidth, s.maxWidth));
    s.width = clamped;
    if (clamped != newSize) {
        // Pushes the clamped width back to the header; the guard makes the second sectionResized
        // call return at once.
        m_adjusting = true;
        m_header->resizeSection(section, clamped);
        m_adjusting = false;
    }
    // While a divider is dragged, only the tracking line moves and the list repaints; filling the
    // last section waits for the release in eventFilter.
    if (m_dragging) {
        // The divider's new position, drawn over the list while dragging.
        m_trackX = m_header->sectionViewportPosition(section) + clamped;
        m_list->viewport()->update();
        return;
    }
    fillLastSection();
    repaintAll();
}

void THQGTListbox::fillLastSection()
{
    if (m_sections.isEmpty())
        return;
    const int listWidth = m_list->viewport()->width();
    // Sums every section but the last. Example: a 440-pixel viewport with sections of 18, 200 and
    // 120 gives the last 102. When the others already reach the list width, the last keeps its
    // width.
    int others = 0;
    for (int i = 0; i + 1 < m_sections.size(); ++i)
        others += m_sections[i].width;
    if (others >= listWidth)
        return;
    THeaderSection &last = m_sections.last();
    last.width = listWidth - others;
    m_adjusting = true;
    m_header->resizeSection(int(m_sections.size()) - 1, last.width);
    m_adjusting = false;
}

void THQGTListbox::drawTrackingLine(QPainter &painter) const
{
    // 0 means no drag is in progress.
    if (m_trackX <= 0)
        return;
    painter.save();
    // XOR with white inverts the pixels under the line, so it shows on both plain and highlighted
    // rows.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(m_trackX, 0, m_trackX, m_list->viewport()->height());
    painter.restore();
}

// --- rows -------------------------------------------------------------------

QString THQGTListbox::CellText(int row, int section) const
{
    QString text = m_list->RowText(row);
    // With check boxes, a leading delimiter makes field 0 empty and moves the first field under
    // section 1: "a\tb" is read as "\ta\tb". A section past the last field gives an empty string.
    if (CheckBoxes())
        text.prepend(m_delim);
    return text.section(m_delim, section, section);
}

QString THQGTListbox::DisplayedCellText(int row, int section) const
{
    const QString text = CellText(row, section);
    // Keeps a margin of 5 pixels. Text without any separator has no folders to cut and comes back
    // whole even if it is too wide.
    const int room = SectionWidth(section) - kCellTextMargin;
    const QFontMetrics metrics = m_list->fontMetrics();
    return metrics.horizontalAdvance(text) > room ? MinimizeName(text, metrics, room) : text;
}

QRect THQGTListbox::CellRect(const QRect &rowRect, int section) const
{
    // Section edges in header terms, placed in the row (which already moves
    // with the list's horizontal scrolling).
    const int left = m_header->sectionPosition(section);
    return QRect(rowRect.left() + left, rowRect.top(), SectionWidth(section), rowRect.height());
}

void THQGTListbox::drawRow(QPainter &painter, int row, const QRect &textRect, int state)
{
    // Fills the text area with the brush that TQGTListBox::DrawRow set (highlight or base).
    painter.fillRect(textRect, painter.brush());
    // The list's text area starts after the check column; cells are measured
    // from the row's own left edge.
    const QRect rowRect(textRect.left() - m_list->TextOffset(), textRect.top(), textRect.width() + m_list->TextOffset(),
                        textRect.height());
    // Clipping is off so cells can be placed across the whole row; standard cells set their own
    // clip below, while owner-draw handlers paint without any clip.
    painter.setClipping(false);
    for (int i = 0; i < m_sections.size(); ++i) {
        // A fresh rectangle per cell, so a draw-cell handler that changes it affects only its own
        // cell.
        QRect cell = CellRect(rowRect, i);
        if (m_style == hlbOwnerDraw) {
            if (m_onDrawCell)
                m_onDrawCell(this, row, i, painter, cell, state);
            continue;
        }
        const QString text = DisplayedCellText(row, i);
        if (text.isEmpty())
            continue;
        painter.save();
        // Clipped to both the cell and the text area: text never spills into the next section or
        // over the check column.
        painter.setClipRect(cell.intersected(textRect));
        // Vertical centring is always applied; only the section's horizontal alignment is taken.
        painter.drawText(
            cell, Qt::TextSingleLine | Qt::AlignVCenter | (m_sections[i].alignment & Qt::AlignHorizontal_Mask), text);
        painter.restore();
    }
}

// --- events -------------------------------------------------------------------

bool THQGTListbox::eventFilter(QObject *watched, QEvent *event)
{
    auto *source = qobject_cast<QWidget *>(watched);
    const bool fromHeader = watched == m_header->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Positions are mapped from whichever viewport sent the event into box coordinates.
        const QPoint pos = source->mapTo(this, mouse->position().toPoint());
        if (event->type() == QEvent::MouseButtonPress) {
            // Any left press in the header starts tracking; the line only appears if
            // sectionResized reports a divider actually moving.
            if (fromHeader && mouse->button() == Qt::LeftButton)
                m_dragging = true;
            Q_EMIT mouseDown(mouse->button(), mouse->modifiers(), pos);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (fromHeader && m_dragging) {
                // Ends the drag: it hides the line and then does the fill and repaint that were
                // skipped during the drag.
                m_dragging = false;
                m_trackX = 0;
                fillLastSection();
                repaintAll();
            }
            Q_EMIT mouseUp(mouse->button(), mouse->modifiers(), pos);
        } else {
            Q_EMIT mouseMove(mouse->modifiers(), pos);
        }
        break;
    }
    case QEvent::Resize:
        // The list's width decides the last section's.
        if (watched == m_list->viewport()) {
            fillLastSection();
            // The header repaints so that its last section shows the new width.
            m_header->viewport()->update();
        }
        break;
    case QEvent::ContextMenu:
        // A right click on the header opens the box's menu and is consumed; all other events
        // continue to their target.
        if (fromHeader && m_popupMenu) {
            m_popupMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void THQGTListbox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fillLastSection();
    repaintAll();
}

void THQGTListbox::contextMenuEvent(QContextMenuEvent *event)
{
    // Shows the shared menu for right clicks that reach the box itself; the list shows the same
    // menu through its own handler.
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QFrame::contextMenuEvent(event);
}

void THQGTListbox::fitHeaderHeight()
{
    // A header bar is one line of text high, never less than 17 pixels.
    m_header->setFixedHeight(std::max(17, m_header->fontMetrics().height() + 6));
}

void THQGTListbox::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // A new font changes the text height, so the header's fixed height is calculated again.
    if (event->type() == QEvent::FontChange)
        fitHeaderHeight();
}

void THQGTListbox::repaintAll()
{
    // The box, the header and the list each repaint, since section widths affect all three.
    update();
    m_header->viewport()->update();
    m_list->viewport()->update();
}
