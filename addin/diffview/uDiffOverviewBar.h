// TDiffOverviewBar: a thin strip beside the viewer's right pane that shows
// the whole file at once. The rows are scaled to the strip's height; each
// difference block is a mark in its kind's colour (at least two pixels
// high, so that a one-row change in a long file still shows) and the rows
// the panes show are framed. A click on a mark asks for that block, a click
// elsewhere for the row at that height.
#pragma once

#include "uDiffRows.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <vector>

// A maximal run of consecutive rows of one kind other than dkUnchanged.
struct TDiffBlock {
    int Start = 0;
    int Count = 0;
    TDiffLineKind Kind = dkChanged;
    bool operator==(const TDiffBlock &) const = default;
};

// The blocks of `rows`, in order. Rows of different kinds next to each other
// are different blocks here, so that each mark has one colour.
std::vector<TDiffBlock> DiffBlocks(const TDiffSideList &rows);

class TDiffOverviewBar : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uDiffOverviewBar")
public:
    static constexpr int kWidth = 12;
    using ColorOf = std::function<QColor(TDiffLineKind)>;

    TDiffOverviewBar(QWidget *parent, ColorOf colorOf);

    void SetBlocks(std::vector<TDiffBlock> blocks, int rowCount);
    // The rows the panes show: `count` rows from `top`.
    void SetVisibleRows(int top, int count);

    const std::vector<TDiffBlock> &Blocks() const { return m_blocks; }
    // Where things are drawn, in the bar's coordinates.
    int YOfRow(int row) const;
    QRect MarkRect(int block) const;
    QRect VisibleFrame() const;
    // The block whose mark is at height `y` (-1: none); the row at `y`.
    int BlockAt(int y) const;
    int RowAt(int y) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void blockClicked(int start, int count);
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ColorOf m_colorOf;
    std::vector<TDiffBlock> m_blocks;
    int m_rowCount = 0;
    int m_top = 0;
    int m_visible = 0;
};
