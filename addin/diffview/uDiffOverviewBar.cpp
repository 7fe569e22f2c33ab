#include "uDiffOverviewBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kMinMarkHeight = 2;
constexpr int kMargin = 2; // the marks leave this much of the strip free on each side

} // namespace

std::vector<TDiffBlock> DiffBlocks(const TDiffSideList &rows)
{
    std::vector<TDiffBlock> blocks;
    for (int i = 0; i < rows.Count(); ++i) {
        const TDiffLineKind kind = rows.At(i).Kind;
        if (kind == dkUnchanged)
            continue;
        if (!blocks.empty() && blocks.back().Kind == kind && blocks.back().Start + blocks.back().Count == i)
            ++blocks.back().Count;
        else
            blocks.push_back({i, 1, kind});
    }
    return blocks;
}

TDiffOverviewBar::TDiffOverviewBar(QWidget *parent, ColorOf colorOf) : QWidget(parent), m_colorOf(std::move(colorOf))
{
    setObjectName(QStringLiteral("OverviewBar"));
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Overview of the differences: click to go there"));
}

QSize TDiffOverviewBar::sizeHint() const { return {kWidth, 100}; }

void TDiffOverviewBar::SetBlocks(std::vector<TDiffBlock> blocks, int rowCount)
{
    m_blocks = std::move(blocks);
    m_rowCount = std::max(0, rowCount);
    update();
}

void TDiffOverviewBar::SetVisibleRows(int top, int count)
{
    if (top == m_top && count == m_visible)
        return;
    m_top = top;
    m_visible = count;
    update();
}

int TDiffOverviewBar::YOfRow(int row) const
{
    if (m_rowCount <= 0)
        return 0;
    return int(qint64(std::clamp(row, 0, m_rowCount)) * height() / m_rowCount);
}

QRect TDiffOverviewBar::MarkRect(int block) const
{
    if (block < 0 || block >= int(m_blocks.size()))
        return {};
    const TDiffBlock &b = m_blocks[size_t(block)];
    int top = YOfRow(b.Start);
    const int bottom = std::max(YOfRow(b.Start + b.Count), top + kMinMarkHeight);
    top = std::min(top, std::max(0, height() - kMinMarkHeight));
    return QRect(kMargin, top, width() - 2 * kMargin, std::max(kMinMarkHeight, bottom - top));
}

QRect TDiffOverviewBar::VisibleFrame() const
{
    if (m_rowCount <= 0 || m_visible <= 0)
        return {};
    const int top = YOfRow(m_top);
    const int bottom = std::max(YOfRow(m_top + m_visible), top + 3);
    return QRect(0, top, width(), std::min(bottom, height()) - top);
}

int TDiffOverviewBar::BlockAt(int y) const
{
    // The mark nearest to `y` among those it touches: short marks lie close
    // together in a long file.
    int best = -1, bestDistance = 0;
    for (int i = 0; i < int(m_blocks.size()); ++i) {
        const QRect r = MarkRect(i).adjusted(0, -1, 0, 1);
        if (y < r.top() || y > r.bottom())
            continue;
        const int distance = std::abs(r.center().y() - y);
        if (best < 0 || distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

int TDiffOverviewBar::RowAt(int y) const
{
    if (m_rowCount <= 0 || height() <= 0)
        return -1;
    return std::clamp(int(qint64(y) * m_rowCount / height()), 0, m_rowCount - 1);
}

void TDiffOverviewBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(105));
    for (int i = 0; i < int(m_blocks.size()); ++i)
        painter.fillRect(MarkRect(i), m_colorOf(m_blocks[size_t(i)].Kind));
    const QRect frame = VisibleFrame();
    if (frame.isValid()) {
        painter.setPen(QColor(0, 0, 0x80));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

void TDiffOverviewBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int y = int(event->position().y());
    const int block = BlockAt(y);
    if (block >= 0)
        Q_EMIT blockClicked(m_blocks[size_t(block)].Start, m_blocks[size_t(block)].Count);
    else if (const int row = RowAt(y); row >= 0)
        Q_EMIT rowClicked(row);
}
