// TExplorerFileList: the explorer's list of one project's files, a row per
// file with its check-out state (deleted files included) and the details of
// its first check-out, sortable by any column.
//
// A row keeps texts and its status only, never a SourceSafe item: the
// explorer finds the item again from its project's path and the row's name,
// so a row never acts on a stale object.
//
// Ownership: a widget like any other, owned by its parent. Errors: reading
// SourceSafe may throw EVSSAutomationError (AddFilesOf); the rows read until
// then stay.
#pragma once

#include <QIcon>
#include <QList>
#include <QTreeWidget>

class IVSSItem;
class QFontMetrics;
namespace qgt::vcl {
struct HintInfo;
}

class TExplorerFileList : public QTreeWidget {
public:
    // A row's status, also its image.
    enum Status : int {
        rsCheckedIn = 0,
        rsCheckedOutOther = 1,
        rsCheckedOutMe = 2,
        rsDeleted = 3,
    };
    enum Column : int { colName = 0, colStatus, colUser, colMachine, colLocalPath, colDate, ColumnCount };

    // The empty list with the design's columns, named "lvFileList".
    TExplorerFileList();

    // "Checked In", "Checked Out to", "Checked Out" or "Deleted".
    static QString StatusText(int status);
    // The status column's width before any stored one: the design's, or the
    // longest status text in `metrics` if that is wider.
    static int StatusColumnStartWidth(const QFontMetrics &metrics);
    // "Comment:" and the comment of the item's latest version, "(No
    // comment)" when it has none, or the error that reading it gave.
    static QString CommentHint(IVSSItem &item);

    // Adds a row for each file of `project`, deleted ones included.
    void AddFilesOf(IVSSItem &project);
    // Orders the rows by `column` (text, case-insensitive, ascending),
    // keeping the selection; the column stays the order of the next fill.
    void SortRows(int column);
    int SortedColumn() const { return m_sortColumn; }

    int RowCount() const;
    QString RowText(int row, int column) const;
    int RowStatus(int row) const; // -1 for no row
    // The selected rows in list order.
    QList<int> SelectedRows() const;
    // The row at `pos` in the list's coordinates, or -1.
    int RowAt(const QPoint &pos) const;
    // Puts the hint of `row` beside the row's name in the comment hint
    // window, asked for again while the mouse rests on the row.
    void PlaceRowHint(int row, qgt::vcl::HintInfo &info) const;

    QList<QIcon> imglFiles; // one per status

private:
    void AddRow(IVSSItem &file);

    int m_sortColumn = colName;
};
