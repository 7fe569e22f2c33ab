/*
 * Lists one SourceSafe project's files in a flat tree widget. AddFilesOf walks the project's
 * children and AddRow turns each file into a row: its texts, an icon, and a status stored under
 * kStatusRole. Rows keep no SourceSafe object, so later reads go through RowText, RowStatus,
 * SelectedRows and RowAt by row index. SortRows reorders the list by taking every row out and
 * putting the rows back. CommentHint and PlaceRowHint supply the text and placement of the hint
 * for the row under the mouse.
 */
#include "uFrmExplorerFileList.h"

#include "dialogs/FileStateImage.h"
#include "SSAuto.h"
#include "vcl/Application.h"

#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Design widths in pixels, indexed by Column. The status entry is only a floor, because the
// constructor widens that column.
constexpr int kColumnWidths[TExplorerFileList::ColumnCount] = {100, 65, 100, 55, 160, 80};
// Role under which each row's Status is kept in the name column; RowStatus reads it back.
constexpr int kStatusRole = Qt::UserRole;
constexpr int kCommentHintReshowMs = 600;

// A page crossed out in red: a file deleted in SourceSafe.
QIcon DeletedFileImage()
{
    QPixmap pixmap = FileStateImage(VSSFILE_NOTCHECKEDOUT).pixmap(16, 16);
    QPainter p(&pixmap);
    QPen pen(QColor(0xc0, 0x00, 0x00));
    pen.setWidth(2);
    p.setPen(pen);
    p.drawLine(3, 3, 13, 13);
    p.drawLine(13, 3, 3, 13);
    return QIcon(pixmap);
}

// The users of every check-out, in SourceSafe's order, joined by ",".
QString UsersOf(SsCheckoutCollection &checkouts)
{
    // Collections are 1-based and the first entry is read unguarded, so the caller must pass at
    // least one check-out; AddRow checks EntryCount first. Two check-outs, by Joe then Admin, give
    // "Joe,Admin".
    QString users = checkouts.EntryAt(1)->HolderName();
    for (int c = 2; c <= checkouts.EntryCount(); ++c)
        users += u',' + checkouts.EntryAt(c)->HolderName();
    return users;
}

} // namespace

TExplorerFileList::TExplorerFileList()
{
    // The list is indexed by Status, so the three state images and then the deleted image must
    // follow rsCheckedIn to rsDeleted.
    imglFiles = {FileStateImage(0), FileStateImage(1), FileStateImage(2), DeletedFileImage()};
    setObjectName(QStringLiteral("lvFileList"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setColumnCount(ColumnCount);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("User"),
                     QStringLiteral("Machine"), QStringLiteral("Local Path"), QStringLiteral("Date")});
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    for (int column = 0; column < ColumnCount; ++column)
        setColumnWidth(column, kColumnWidths[column]);
    // Replaces the 65 set by the loop above with a width that fits every status text in the list's
    // current font.
    setColumnWidth(colStatus, StatusColumnStartWidth(fontMetrics()));
}

QString TExplorerFileList::StatusText(int status)
{
    switch (status) {
    case rsCheckedIn:
        return QStringLiteral("Checked In");
    case rsCheckedOutOther:
        return QStringLiteral("Checked Out to");
    case rsCheckedOutMe:
        return QStringLiteral("Checked Out");
    case rsDeleted:
        return QStringLiteral("Deleted");
    default:
        return QString();
    }
}

// The design's 65 pixels fit the status texts in the IDE's small dialog
// font; here the column starts wide enough for the longest of them, so no
// row reads "Checked...". A width the user stored still wins.
int TExplorerFileList::StatusColumnStartWidth(const QFontMetrics &metrics)
{
    constexpr int margins = 16; // the view's padding on both sides of a cell
    // Relies on rsCheckedIn to rsDeleted being consecutive. If "Checked Out to" measured 82
    // pixels, the result would be max(65, 82 + 16) = 98; if every text measures under 49, the
    // result stays 65.
    int width = kColumnWidths[colStatus];
    for (int status = rsCheckedIn; status <= rsDeleted; ++status)
        width = std::max(width, metrics.horizontalAdvance(StatusText(status)) + margins);
    return width;
}

QString TExplorerFileList::CommentHint(IVSSItem &item)
{
    QString comment;
    try {
        // Entry 1 of the history is taken as the latest version. An empty history gives an empty
        // comment, which the next step turns into "(No comment)".
        auto versions = item.HistoryList(0);
        comment = versions->EntryCount() > 0 ? versions->EntryAt(1)->Comment() : QString();
        // Trimming only decides whether the comment is blank; a non-blank comment keeps its spaces
        // and line breaks, so " Two\nlines" is shown as written.
        comment = comment.trimmed().isEmpty() ? QStringLiteral("(No comment)") : comment;
    } catch (const EVSSAutomationError &e) {
        comment = QStringLiteral("Error: ") + e.message();
    }
    return QStringLiteral("Comment:") + comment;
}

void TExplorerFileList::AddFilesOf(IVSSItem &project)
{
    // Deleted children come back too, so deleted files get rows; the kind check drops subprojects.
    auto children = project.ChildItems(true);
    for (int i = 1; i <= children->EntryCount(); ++i) {
        auto child = children->EntryAt(i);
        if (child->ItemKind() == VSSITEM_FILE)
            AddRow(*child);
    }
}

void TExplorerFileList::AddRow(IVSSItem &file)
{
    // A deleted file is Deleted whatever its check-out state; otherwise CheckoutStatus's value is
    // used as the Status as it stands.
    const int status = file.IsMarkedDeleted() ? int(rsDeleted) : file.CheckoutStatus();
    QStringList columns{file.ShortName(), StatusText(status), QString(), QString(), QString(), QString()};
    if (status == rsCheckedOutOther || status == rsCheckedOutMe) {
        auto checkouts = file.CheckoutRecords();
        if (checkouts->EntryCount() > 0) {
            auto first = checkouts->EntryAt(1);
            // The user column names every holder, while machine, path and date come from the first
            // check-out only.
            columns[colUser] = UsersOf(*checkouts);
            columns[colMachine] = first->Machine();
            columns[colLocalPath] = QDir::toNativeSeparators(first->LocalPath());
            // The system locale's short date text is what sorting by this column compares, not the
            // date itself.
            columns[colDate] = QLocale::system().toString(first->Date(), QLocale::ShortFormat);
        }
    }
    auto *row = new QTreeWidgetItem(columns);
    // QList::value gives an empty icon for a status outside 0 to 3.
    row->setIcon(colName, imglFiles.value(status));
    row->setData(colName, kStatusRole, status);
    addTopLevelItem(row);
}

void TExplorerFileList::SortRows(int column)
{
    // An out-of-range column changes nothing, not even the stored sort column.
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    QList<QTreeWidgetItem *> rows;
    // Saved before the rows are taken out, because taking them out drops them from the selection
    // and the current item.
    QList<QTreeWidgetItem *> selected = selectedItems();
    QTreeWidgetItem *current = currentItem();
    const QSignalBlocker quiet(this);
    while (topLevelItemCount() > 0)
        rows << takeTopLevelItem(0);
    // Texts are compared as they stand, dates too.
    std::stable_sort(rows.begin(), rows.end(), [column](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        // std::stable_sort keeps the earlier order of rows whose texts compare equal, such as the
        // empty user texts of checked-in files.
        return a->text(column).compare(b->text(column), Qt::CaseInsensitive) < 0;
    });
    addTopLevelItems(rows);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem *row : std::as_const(selected))
        row->setSelected(true);
}

int TExplorerFileList::RowCount() const { return topLevelItemCount(); }

QString TExplorerFileList::RowText(int row, int column) const
{
    QTreeWidgetItem *item = topLevelItem(row);
    // topLevelItem gives null for an index outside the list, hence the empty text; RowStatus
    // likewise gives -1.
    return item ? item->text(column) : QString();
}

int TExplorerFileList::RowStatus(int row) const
{
    QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(colName, kStatusRole).toInt() : -1;
}

QList<int> TExplorerFileList::SelectedRows() const
{
    QList<int> rows;
    for (int row = 0; row < RowCount(); ++row)
        if (topLevelItem(row)->isSelected())
            rows << row;
    return rows;
}

int TExplorerFileList::RowAt(const QPoint &pos) const
{
    // itemAt works in viewport coordinates, so pos is mapped from the list first; a point over the
    // header or below the last row gives -1.
    QTreeWidgetItem *item = itemAt(viewport()->mapFrom(this, pos));
    return item ? indexOfTopLevelItem(item) : -1;
}

void TExplorerFileList::PlaceRowHint(int row, qgt::vcl::HintInfo &info) const
{
    const QRect rowRect = visualItemRect(topLevelItem(row));
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    // The hint's top-left is the row's top edge just right of the name column, in global
    // coordinates.
    info.hintPos = viewport()->mapToGlobal(rowRect.topLeft() + QPoint(columnWidth(colName), 0));
    // The cursor rectangle covers the whole row in the list's own coordinates, so the hint is tied
    // to this row while the mouse stays on it.
    info.cursorRect = QRect(viewport()->mapTo(this, rowRect.topLeft()), rowRect.size());
    info.reshowTimeout = kCommentHintReshowMs;
}
