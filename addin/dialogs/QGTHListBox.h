// THQGTListbox: a header bar with sections above a TQGTListBox. Each row's
// text is split at DelimChar (tab by default) into fields drawn under the
// sections, one field per section; with check boxes the first section sits
// over the check column and stays empty. The last section widens to fill the
// list. It is the list of the synchronize dialog.
//
// The box owns its header and list. Events are re-raised with the box as
// sender; mouse positions are given in the box's own coordinates.
#pragma once

#include "QGTListBox.h"

#include <QFrame>
#include <QList>

class QHeaderView;
class QStandardItemModel;
class QVBoxLayout;

// One header section.
struct THeaderSection {
    QString text;
    int width = 50;
    int minWidth = 0;
    int maxWidth = 10000;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool allowClick = true;
};

enum THLBStyle : int {
    hlbStandard,  // fields drawn as text
    hlbOwnerDraw, // each cell left to the draw-cell event
};

class THQGTListbox : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("Unit", "QGTHListBox")
    Q_PROPERTY(QChar DelimChar READ DelimChar WRITE setDelimChar)
    Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE setCheckBoxes)
    Q_PROPERTY(int ChkCount READ ChkCount)

public:
    // Draws one cell (hlbOwnerDraw); the rectangle may be changed.
    using DrawCellEvent =
        std::function<void(THQGTListbox *control, int row, int column, QPainter &canvas, QRect &rect, int state)>;

    explicit THQGTListbox(QWidget *parent = nullptr);
    ~THQGTListbox() override;

    TQGTListBox *QGTListBox() const { return m_list; }
    QHeaderView *Header() const { return m_header; }

    QChar DelimChar() const { return m_delim; }
    void setDelimChar(QChar delim);
    THLBStyle LBStyle() const { return m_style; }
    void setLBStyle(THLBStyle style);
    void setOnDrawCell(DrawCellEvent handler) { m_onDrawCell = std::move(handler); }

    // Sections, read with the last one filling the list's width.
    QList<THeaderSection> Sections();
    void setSections(const QList<THeaderSection> &sections);
    int SectionCount() const { return int(m_sections.size()); }
    int SectionWidth(int section) const;
    void setSectionWidth(int section, int width);

    // Passed through to the inner list.
    bool CheckBoxes() const { return m_list->CheckBoxes(); }
    void setCheckBoxes(bool on);
    bool IntegralHeight() const { return m_list->IntegralHeight(); }
    void setIntegralHeight(bool on) { m_list->setIntegralHeight(on); }
    int ItemHeight() const { return m_list->ItemHeight(); }
    void setItemHeight(int height) { m_list->setItemHeight(height); }
    int ItemIndex() const { return m_list->ItemIndex(); }
    void setItemIndex(int row) { m_list->setItemIndex(row); }
    bool MultiSelect() const { return m_list->MultiSelect(); }
    void setMultiSelect(bool on) { m_list->setMultiSelect(on); }
    bool Sorted() const { return m_list->Sorted(); }
    void setSorted(bool on) { m_list->setSorted(on); }
    int ChkCount() const { return m_list->ChkCount(); }
    bool Checked(int row) const { return m_list->Checked(row); }
    void setChecked(int row, bool checked) { m_list->setChecked(row, checked); }

    // The popup menu of the box, its list and its header (not owned).
    void setPopupMenu(QMenu *menu);

    // The field of `row` under `section` (check column included), and the
    // text drawn there after shortening to the section's width.
    QString CellText(int row, int section) const;
    QString DisplayedCellText(int row, int section) const;
    // A cell's rectangle inside a row rectangle.
    QRect CellRect(const QRect &rowRect, int section) const;
    // x of the tracking line while a divider is dragged (list coordinates; 0 none).
    int TrackingX() const { return m_trackX; }

Q_SIGNALS:
    void clickCheck();
    void click();
    void dblClick();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    void mouseMove(Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class List;
    void drawRow(QPainter &painter, int row, const QRect &rect, int state);
    void rebuildHeader();
    void fillLastSection();
    void sectionResized(int section, int oldSize, int newSize);
    void drawTrackingLine(QPainter &painter) const;
    void repaintAll();
    void fitHeaderHeight();

    QHeaderView *m_header;
    QStandardItemModel *m_headerModel;
    TQGTListBox *m_list;
    QList<THeaderSection> m_sections;
    QChar m_delim = QLatin1Char('\t');
    THLBStyle m_style = hlbStandard;
    DrawCellEvent m_onDrawCell;
    QMenu *m_popupMenu = nullptr;
    int m_trackX = 0;         // tracking line position, 0 when none
    bool m_dragging = false;  // a divider is being dragged
    bool m_adjusting = false; // the box itself is resizing sections
};
