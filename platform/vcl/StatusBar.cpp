/*
 * Keeps the panels in a vector whose order is their left-to-right layout, each with an identifier
 * taken from an ever-rising counter. Each setter calls update(), except for an invalid index or
 * unchanged text. paintEvent then draws either the simple text across the whole bar or each panel
 * in the rectangle from panelRect, with a styled frame for a bevel.
 */
#include "StatusBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

int TStatusBar::addPanel(int width, Bevel bevel)
{
    Panel panel;
    // m_nextId only ever increases, so no two panels share an identifier.
    panel.id = m_nextId++;
    panel.width = width;
    panel.bevel = bevel;
    m_panels.append(panel);
    update();
    // The new panel is last, so its index is the count minus one.
    return int(m_panels.size()) - 1;
}

int TStatusBar::indexOfId(int id) const
{
    for (int i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].id == id)
            return i;
    return -1;
}

int TStatusBar::panelId(int index) const { return valid(index) ? m_panels[index].id : -1; }
int TStatusBar::panelWidth(int index) const { return valid(index) ? m_panels[index].width : 0; }
QString TStatusBar::panelText(int index) const { return valid(index) ? m_panels[index].text : QString(); }

TStatusBar::Bevel TStatusBar::panelBevel(int index) const { return valid(index) ? m_panels[index].bevel : Bevel::None; }

void TStatusBar::setPanelWidth(int index, int width)
{
    if (!valid(index))
        return;
    // Negative widths become 0, and paintEvent skips such panels.
    m_panels[index].width = qMax(0, width);
    update();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    // Unchanged text skips the repaint.
    if (!valid(index) || m_panels[index].text == text)
        return;
    m_panels[index].text = text;
    update();
}

void TStatusBar::setPanelBevel(int index, Bevel bevel)
{
    if (!valid(index))
        return;
    m_panels[index].bevel = bevel;
    update();
}

QRect TStatusBar::panelRect(int index) const
{
    if (!valid(index))
        return {};
    int left = 0;
    // left is the sum of the earlier widths: with widths 50, 100 and 80, panel 2 starts at x=150
    // and is 80 wide.
    for (int i = 0; i < index; ++i)
        left += m_panels[i].width;
    return QRect(left, 0, m_panels[index].width, height());
}

void TStatusBar::setSimplePanel(bool simple)
{
    m_simplePanel = simple;
    update();
}

void TStatusBar::setSimpleText(const QString &text)
{
    m_simpleText = text;
    update();
}

// Height is the font's line height plus 6 pixels; the width of 200 is only a hint, since the
// policy is Expanding.
QSize TStatusBar::sizeHint() const { return QSize(200, fontMetrics().height() + 6); }

void TStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int textFlags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
    if (m_simplePanel) {
        painter.drawText(rect().adjusted(3, 0, -3, 0), textFlags, m_simpleText);
        return;
    }
    for (int i = 0; i < m_panels.size(); ++i) {
        const QRect r = panelRect(i);
        if (r.width() <= 0)
            continue;
        if (m_panels[i].bevel != Bevel::None) {
            QStyleOptionFrame frame;
            frame.initFrom(this);
            // The frame is inset 1 pixel at top and bottom and 2 at the right, leaving a gap
            // before the next panel.
            frame.rect = r.adjusted(0, 1, -2, -1);
            frame.lineWidth = 1;
            frame.state |= m_panels[i].bevel == Bevel::Raised ? QStyle::State_Raised : QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        }
        // Text is padded 3 pixels on the left and 4 on the right, on one line, centred vertically.
        painter.drawText(r.adjusted(3, 0, -4, 0), textFlags, m_panels[i].text);
    }
}
