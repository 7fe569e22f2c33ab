// TQGTListBox: the add-in's list box. Rows may carry a check box with three
// states (unchecked, checked, grey), can be disabled one by one (a disabled
// row keeps its state and is drawn in grey text), keep a 32-bit data value,
// are drawn by the list or by the owner, and report every scroll so that two
// lists can scroll together. It carries the file check lists, the operation
// log and the two panes of the difference viewer.
//
// Row data lives in the rows themselves (TVssListDataWrapper in a data role)
// and goes with them when a row is deleted or the list cleared. Nothing here
// throws; row indexes out of range read as an unchecked, enabled row with
// data 0 and are ignored by setters.
#pragma once

#include <QListWidget>
#include <QMetaType>
#include <functional>

class QMenu;
class QPainter;

// Per-row values; a row that never had one reads as the defaults.
struct TVssListDataWrapper {
    quint32 data = 0; // the row's data value (markers, check-out state)
    quint8 state = 0; // 0 unchecked, 1 checked, 2 grey
    bool enabled = true;
};
Q_DECLARE_METATYPE(TVssListDataWrapper)

enum TCheckBoxState : int { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

enum TListBoxStyle : int {
    lbStandard,          // rows as high as the font's text; text drawn by the list
    lbOwnerDrawFixed,    // rows ItemHeight high; the draw-item event draws the text area
    lbOwnerDrawVariable, // like fixed, each row's height asked from the measure-item event
};

// Draw state flags handed to draw-item handlers.
enum TOwnerDrawStateFlag : int { odSelected = 1, odDisabled = 2, odFocused = 4, odGrayed = 8 };

// What one scroll of a list was: the direction and the scroll bar's new
// position (rows vertically, pixels horizontally). Handing it to another
// list's ApplyScroll repeats the scroll there.
struct TVssScrollMessage {
    Qt::Orientation orientation = Qt::Vertical;
    int position = 0;
};
Q_DECLARE_METATYPE(TVssScrollMessage)

class TQGTListBox : public QListWidget {
    Q_OBJECT
    Q_CLASSINFO("Unit", "QGTListBox")
    Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE setCheckBoxes)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE setAllowGrayed)
    Q_PROPERTY(bool HScrollBar READ HScrollBar WRITE setHScrollBar)
    Q_PROPERTY(int ChkCount READ ChkCount)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool Sorted READ Sorted WRITE setSorted)
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE setIntegralHeight)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)
    Q_PROPERTY(int TopIndex READ TopIndex WRITE setTopIndex)

public:
    // Draws the text area of row `index` (the check column is already drawn).
    // The painter comes prepared: brush = row background, pen = text colour
    // (grey text for a disabled row, highlighted text for a selected one).
    using DrawItemEvent =
        std::function<void(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state)>;
    // Asked for each row's height in the lbOwnerDrawVariable style.
    using MeasureItemEvent = std::function<void(TQGTListBox *control, int index, int &height)>;

    explicit TQGTListBox(QWidget *parent = nullptr);
    ~TQGTListBox() override;

    bool CheckBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);
    bool AllowGrayed() const { return m_allowGrayed; }
    void setAllowGrayed(bool on) { m_allowGrayed = on; }
    bool HScrollBar() const { return m_hScrollBar; }
    void setHScrollBar(bool on);
    int ChkCount() const;

    // The list's Style (named apart from QWidget::style).
    TListBoxStyle ListStyle() const { return m_style; }
    void setListStyle(TListBoxStyle style);
    int ItemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);
    bool MultiSelect() const;
    void setMultiSelect(bool on);
    bool Sorted() const { return isSortingEnabled(); }
    void setSorted(bool on);
    bool IntegralHeight() const { return m_integralHeight; }
    void setIntegralHeight(bool on);
    int ItemIndex() const { return currentRow(); }
    void setItemIndex(int row);
    int TopIndex() const;
    void setTopIndex(int row);

    // Rows.
    int AddRow(const QString &text, quint32 value = 0); // returns the row index
    void InsertRow(int row, const QString &text, quint32 value = 0);
    // Appends `rows` rows without text in one step, for an owner that draws
    // every row from its own data. A row without text is no wider than
    // nothing, so the horizontal range stays as it is.
    void AddBlankRows(int rows);
    void DeleteRow(int row);
    QString RowText(int row) const;
    QStringList RowTexts() const;
    quint32 ItemData(int row) const;
    void setItemData(int row, quint32 value);

    // Check state. Setters are ignored for a disabled row.
    bool Checked(int row) const { return State(row) == cbChecked; }
    void setChecked(int row, bool checked) { setState(row, checked ? cbChecked : cbUnchecked); }
    int State(int row) const;
    void setState(int row, int state);
    bool ItemEnabled(int row) const;
    void setItemEnabled(int row, bool enabled);
    TVssListDataWrapper RowData(int row) const;

    // What the user's click or space key does to a row: advances its state
    // (unchecked -> grey (AllowGrayed) or checked -> unchecked; grey ->
    // checked), unless the row is disabled, then raises clickCheck.
    void ToggleClickCheck(int row);

    // Performs another list's scroll here without reporting it back.
    void ApplyScroll(const TVssScrollMessage &message);

    // Horizontal scroll range in pixels (0: none). With HScrollBar set it
    // follows the widest row added so far and never shrinks by itself.
    int HorizontalExtent() const { return m_hExtent; }
    void setHorizontalExtent(int pixels);

    // Row under a point (control coordinates); -1 when none.
    int ItemAtPos(const QPoint &pos) const;
    // A row's rectangle in control coordinates (empty for a bad row).
    QRect ItemRect(int row) const;
    // Where a row's text starts inside its rectangle (after the check column).
    int TextOffset() const;

    void setOnDrawItem(DrawItemEvent handler);
    void setOnMeasureItem(MeasureItemEvent handler);
    // The pop-up menu shown on a right click (not owned; nullptr: none).
    void setPopupMenu(QMenu *menu);
    QMenu *PopupMenu() const { return m_popupMenu; }

    // The check-box cell of this platform (taken once) and the check column
    // (cell width + 2 pixels).
    static QSize CheckCellSize();
    static int CheckColumnWidth();

    // Draws row `row` into `rect` the way the list does on screen.
    void DrawRow(QPainter &painter, const QRect &rect, int row, int state);
    int RowHeight(int row) const;

Q_SIGNALS:
    void clickCheck();                               // after the user toggled a row
    void scrolled(const TVssScrollMessage &message); // after a scroll not applied by ApplyScroll
    void click();                                    // the user picked a row (mouse or keys)
    void dblClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Drawn over the rows after they are painted (the header list's tracking
    // line); empty by default.
    virtual void PaintOverlay(QPainter &painter);

private:
    void writeRow(int row, const TVssListDataWrapper &wrapper);
    void drawCheck(QPainter &painter, const QRect &rowRect, int row) const;
    void defaultDrawItem(QPainter &painter, const QRect &rect, int row) const;
    void rowsAdded(int first, int last);
    void recreate();
    void relayout();
    void reportScroll(Qt::Orientation orientation, int value);
    void updateHorizontalPolicy();

    bool m_checkBoxes = false;
    bool m_allowGrayed = false;
    bool m_hScrollBar = false;
    bool m_integralHeight = false;
    bool m_scrollGuard = false; // set while ApplyScroll runs
    bool m_addingBlank = false; // set while AddBlankRows runs
    TListBoxStyle m_style = lbStandard;
    int m_itemHeight = 16;    // row height of the owner-draw styles
    int m_standardHeight = 0; // row height of the standard style ("Wg")
    int m_widest = 0;         // widest row added so far, pixels
    int m_hExtent = 0;        // horizontal scroll range, pixels
    DrawItemEvent m_onDrawItem;
    MeasureItemEvent m_onMeasureItem;
    QMenu *m_popupMenu = nullptr;
};
