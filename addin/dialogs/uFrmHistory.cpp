/*
 * Shows a list of files with their check-out state and, beside it, the SourceSafe history of the
 * file picked in that list, with buttons that act on the picked version. SetFiles copies the files
 * and fills the list. SelectFile, a click in the list or Enter then calls ShowHistory, which puts
 * each shown version into the tree and into m_versions, one entry per row in the same order.
 * Selection changes in the tree run UpdateButtons. The button handlers turn selected rows back
 * into versions through VersionFrom, then into model items through VersionItem. Column widths, the
 * splitter and the labels-only box are kept in the window settings.
 */
#include "uFrmHistory.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "dialogs/FileStateImage.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmExecuteLog.h"
#include "dialogs/uFrmHistoryDetails.h"
#include "dialogs/uQGTFormFactory.h"
#include "diffview/uFrmAnnotate.h"
#include "operations/uQGTExecute.h"
#include "operations/uQGTExecuteFactory.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Hourglass.h"
#include "win/FileNames.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// Creates the history form with the application owner as its owner, not the caller's widget.
TQGTFormPtr<TFrmHistory> TQGTFormFactory::CreateHistory() { return CreateForm<TFrmHistory>(ApplicationOwner()); }

namespace {

// Side of the square state and label images, in pixels; row height, hint room and text offsets are
// all laid out from it.
constexpr int kImageWidth = 16;
// Index of the tag in imglFiles, after the three check-out state images at 0..2.
constexpr int kLabelImage = 3;
// SourceSafe's flag for the history of the item alone (no recursion).
constexpr int kHistoryFlags = VSSFLAG_RECURSNO;
// Default widths of the Version, User, Date and Action columns, also the fallback when
// LoadWindowSettings finds no stored width.
const int kDefaultColumnWidths[] = {60, 65, 110, 195};
// Names of the stored window values; ColumnWidthValue gets the column number appended, e.g.
// "ColumnWidth2".
const QString LabelsOnlyValue = QStringLiteral("LabelsOnly");
const QString ColumnWidthValue = QStringLiteral("ColumnWidth");
const QString FilesWidthValue = QStringLiteral("FilesWidth");

QPushButton *makeButton(const QString &name, const QString &caption, const QString &hint, bool enabled)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setEnabled(enabled);
    // No button is the default: Enter belongs to the file list, and Close
    // only cancels (Escape).
    button->setAutoDefault(false);
    return button;
}

// A tag: the label image.
QIcon labelImage()
{
    QPixmap pixmap(kImageWidth, kImageWidth);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPolygon tag({QPoint(1, 8), QPoint(6, 3), QPoint(14, 3), QPoint(14, 13), QPoint(6, 13)});
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.setBrush(QColor(0xff, 0xd7, 0x40));
    p.drawPolygon(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(6, 8), 1, 1);
    return QIcon(pixmap);
}

// Gives the check-out state stored as a file row's data and used as its image index; a missing
// SourceSafe item and an automation error both count as not checked out, so filling the list never
// throws from here.
int checkoutState(TQGTItem *item)
{
    try {
        const std::shared_ptr<IVSSItem> ssItem = item->GetSsItem();
        return ssItem ? ssItem->CheckoutStatus() : VSSFILE_NOTCHECKEDOUT;
    } catch (const EVSSAutomationError &) {
        return VSSFILE_NOTCHECKEDOUT;
    }
}

} // namespace

// Index 3 gets the drawn tag; every other index goes to FileStateImage.
QIcon TFrmHistory::StateImage(int index) { return index == kLabelImage ? labelImage() : FileStateImage(index); }

TFrmHistory::TFrmHistory(QWidget *owner) : TQGTForm(owner), m_files(QGTFactory().CreateItems())
{
    setObjectName(QStringLiteral("FrmHistory"));
    setWindowTitle(QStringLiteral("History"));
    buildControls();
    resize(620, 340);
}

TFrmHistory::~TFrmHistory() = default;

void TFrmHistory::buildControls()
{
    // The order matters: entries 0..2 must match the check-out states stored as row data, and
    // kLabelImage must be the tag.
    imglFiles = {StateImage(0), StateImage(1), StateImage(2), StateImage(kLabelImage)};

    lblFiles = new QLabel(QStringLiteral("Files:"));
    lblFiles->setObjectName(QStringLiteral("lblFiles"));
    vlbFileList = new TQGTListBox;
    vlbFileList->setObjectName(QStringLiteral("vlbFileList"));
    vlbFileList->setToolTip(QStringLiteral("Listof files that belong to this project"));
    vlbFileList->setListStyle(lbOwnerDrawVariable);
    // Rows are at least 18 px high, the 16 px image plus 2.
    vlbFileList->setOnMeasureItem([](TQGTListBox *, int, int &height) { height = qMax(height, kImageWidth + 2); });
    vlbFileList->setOnDrawItem([this](TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int) {
        // The row is filled, the state image drawn at its left, the text
        // after it.
        canvas.fillRect(rect, canvas.brush());
        // The row data is the check-out state from FillFileList; a value outside 0..2 gets no
        // image, but its text keeps the same offset.
        const int state = int(control->ItemData(index));
        if (state >= 0 && state < 3)
            imglFiles[state].paint(&canvas, QRect(rect.left(), rect.top(), kImageWidth, kImageWidth));
        canvas.drawText(rect.adjusted(6 + kImageWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        control->RowText(index));
    });

    lblHistory = new QLabel(QStringLiteral("History:"));
    lblHistory->setObjectName(QStringLiteral("lblHistory"));
    lvHistory = new QTreeWidget;
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setColumnCount(4);
    lvHistory->setHeaderLabels(
        {QStringLiteral("Version"), QStringLiteral("User"), QStringLiteral("Date"), QStringLiteral("Action")});
    lvHistory->setRootIsDecorated(false);
    lvHistory->setItemsExpandable(false);
    lvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHistory->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHistory->setIconSize(QSize(kImageWidth, kImageWidth));
    // Every column keeps the width the user gave it, the last one too.
    lvHistory->header()->setStretchLastSection(false);
    for (int column = 0; column < 4; ++column)
        lvHistory->setColumnWidth(column, kDefaultColumnWidths[column]);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(lblFiles);
    leftLayout->addWidget(vlbFileList);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(lblHistory);
    rightLayout->addWidget(lvHistory);
    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(left);
    Splitter->addWidget(right);
    // Only the history side takes extra width when the window grows.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({150, 470});

    chkbLabelsOnly = new QCheckBox(QStringLiteral("&Labels only"));
    chkbLabelsOnly->setObjectName(QStringLiteral("chkbLabelsOnly"));
    btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("Close"), QString(), true);
    btnView = makeButton(QStringLiteral("btnView"), QStringLiteral("Vie&w"),
                         QStringLiteral("View the selected version"), false);
    btnDetails = makeButton(QStringLiteral("btnDetails"), QStringLiteral("De&tails"),
                            QStringLiteral("Detaild information on the selected version"), false);
    btnGet =
        makeButton(QStringLiteral("btnGet"), QStringLiteral("&Get"), QStringLiteral("Get the selected version"), false);
    btnDiff = makeButton(
        QStringLiteral("btnDiff"), QStringLiteral("Di&ff"),
        QStringLiteral(
            "Shows differnce between the selected version and the file on disk, or between two selected versions"),
        false);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnClose, btnView, btnDetails, btnGet, btnDiff})
        buttons->addWidget(button);
    buttons->addSpacing(8);
    buttons->addWidget(chkbLabelsOnly);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addLayout(buttons);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnView, &QPushButton::clicked, this, &TFrmHistory::ViewClick);
    connect(btnDetails, &QPushButton::clicked, this, &TFrmHistory::DetailsClick);
    connect(btnGet, &QPushButton::clicked, this, &TFrmHistory::GetClick);
    connect(btnDiff, &QPushButton::clicked, this, &TFrmHistory::DiffClick);
    // The action belongs to the tree, so with ActionsContextMenu it shows in the tree's pop-up
    // menu.
    actAnnotate = new QAction(QStringLiteral("&Annotate"), lvHistory);
    lvHistory->addAction(actAnnotate);
    lvHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actAnnotate, &QAction::triggered, this, &TFrmHistory::AnnotateClick);
    connect(lvHistory, &QTreeWidget::itemSelectionChanged, this, &TFrmHistory::UpdateButtons);
    // A double click opens the details; the clicked item is ignored because DetailsClick reads the
    // selection itself.
    connect(lvHistory, &QTreeWidget::itemDoubleClicked, this, [this] { DetailsClick(); });
    connect(vlbFileList, &TQGTListBox::click, this, &TFrmHistory::ShowHistory);
    vlbFileList->installEventFilter(this);
    // Uses clicked rather than toggled, so only a click by the user rebuilds the history.
    connect(chkbLabelsOnly, &QCheckBox::clicked, this, &TFrmHistory::ShowHistory);
}

bool TFrmHistory::eventFilter(QObject *watched, QEvent *event)
{
    // Return and keypad Enter are consumed here, so they show the history and never reach the list
    // or a button. KeypadModifier is masked out because keypad Enter carries it.
    if (watched == vlbFileList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ShowHistory();
            return true;
        }
    }
    return TQGTForm::eventFilter(watched, event);
}

void TFrmHistory::LoadWindowSettings()
{
    TQGTForm::LoadWindowSettings();
    // Setting the box by code sends no click, so no history is read here.
    chkbLabelsOnly->setChecked(ReadWindowValue(LabelsOnlyValue, 0) != 0);
    // A column without a stored width falls back to its default.
    for (int column = 0; column < 4; ++column)
        lvHistory->setColumnWidth(
            column, ReadWindowValue(ColumnWidthValue + QString::number(column), kDefaultColumnWidths[column]));
    // The stored file-list width is applied while the splitter's total stays the same. Example:
    // sizes {150, 470} and a stored 200 give {200, 420}; a stored width above the total leaves the
    // history side at 0.
    const QList<int> sizes = Splitter->sizes();
    const int filesWidth = ReadWindowValue(FilesWidthValue, sizes.value(0));
    Splitter->setSizes({filesWidth, qMax(0, sizes.value(0) + sizes.value(1) - filesWidth)});
}

void TFrmHistory::SaveWindowSettings()
{
    TQGTForm::SaveWindowSettings();
    WriteWindowValue(LabelsOnlyValue, chkbLabelsOnly->isChecked() ? 1 : 0);
    for (int column = 0; column < 4; ++column)
        WriteWindowValue(ColumnWidthValue + QString::number(column), lvHistory->columnWidth(column));
    // Only the left pane's width is stored; LoadWindowSettings works out the right one from it.
    WriteWindowValue(FilesWidthValue, Splitter->sizes().value(0));
}

bool TFrmHistory::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    QWidget *control = info.hintControl.data();
    // Hints for other controls go to the base form; for the file list, the hint control can be the
    // list or its viewport.
    if (control != vlbFileList && control != vlbFileList->viewport())
        return TQGTForm::DoShowHint(hintText, canShow, info);
    // A row too long for the list shows its whole text over itself; rows
    // that fit show nothing.
    const QPoint pos =
        control == vlbFileList ? vlbFileList->viewport()->mapFrom(vlbFileList, info.cursorPos) : info.cursorPos;
    const int row = vlbFileList->ItemAtPos(pos);
    const QString text = vlbFileList->RowText(row);
    // Room for text is the viewport width minus the image and 16 px; in a 150 px viewport, text
    // wider than 118 px gets a hint.
    const int available = vlbFileList->viewport()->width() - kImageWidth - 16;
    // Returns true with canShow false, so nothing shows over empty space or over a row that fits.
    if (row < 0 || vlbFileList->fontMetrics().horizontalAdvance(text) <= available) {
        canShow = false;
        return true;
    }
    const QRect rect = vlbFileList->ItemRect(row);
    hintText = text;
    canShow = true;
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    info.cursorRect = rect;
    // The hint window is placed 4 px past the image and 2 px above the row, so its text lands near
    // the row's own text.
    info.hintPos = vlbFileList->viewport()->mapToGlobal(QPoint(rect.left() + 4 + kImageWidth, rect.top() - 2));
    return true;
}

// The project's directory, taken from its Name; empty without a project.
QString TFrmHistory::baseDirectory() const { return m_project ? qgt::win::extractFileDir(m_project->Name) : QString(); }

QString TFrmHistory::relativeName(TQGTItem *item) const
{
    const QString base = baseDirectory();
    const QString local = item->GetLocalName();
    // Example: base "C:/w/p" and local "C:/w/p/src/a.pas" give "src/a.pas"; without a project the
    // full local name is shown. SelectFile matches rows against this same text.
    return base.isEmpty() ? local : QDir(base).relativeFilePath(local);
}

void TFrmHistory::FillFileList()
{
    // Rows are rebuilt from m_files in order, so row i stands for m_files->ItemAt(i), which
    // ShowHistory and HistoryFile rely on.
    vlbFileList->clear();
    for (int i = 0; i < m_files->ItemCount(); ++i) {
        TQGTItem *item = m_files->ItemAt(i);
        vlbFileList->AddRow(relativeName(item), quint32(checkoutState(item)));
    }
}

void TFrmHistory::SetFiles(TQGTItems *files, TQGTProject *project)
{
    m_files->AssignItems(files);
    m_project = project;
    FillFileList();
    // No row is selected and no history is read here; SelectFile does that.
    UpdateButtons();
}

void TFrmHistory::SelectFile(TQGTItems *files)
{
    int row = 0;
    if (files && files->ItemCount() > 0) {
        // Rows are matched by their shown text; a file that is not listed, or no files at all,
        // gives row 0.
        const int found = vlbFileList->RowTexts().indexOf(relativeName(files->ItemAt(0)));
        row = found < 0 ? 0 : found;
    }
    // An empty list has no history to show.
    if (vlbFileList->count() == 0)
        return;
    vlbFileList->setItemIndex(row);
    vlbFileList->setTopIndex(row);
    // If setItemIndex did not take the row, the first row is used.
    if (vlbFileList->ItemIndex() < 0)
        vlbFileList->setItemIndex(0);
    // Can throw EQGTException when SourceSafe cannot deliver the history.
    ShowHistory();
}

TQGTItem *TFrmHistory::HistoryFile() const
{
    // Null before any history was shown, or when that row is no longer in m_files.
    return m_historyRow >= 0 && m_historyRow < m_files->ItemCount() ? m_files->ItemAt(m_historyRow) : nullptr;
}

void TFrmHistory::clearHistory()
{
    lvHistory->clear();
    // The tree and m_versions are cleared together, so row r and m_versions[r] stay matched.
    m_versions.clear();
}

void TFrmHistory::ShowHistory()
{
    const int row = vlbFileList->ItemIndex();
    if (row < 0 || row >= m_files->ItemCount())
        return;
    // Set before the read, so after a failure HistoryFile still names this file while the tree
    // stays empty.
    m_historyRow = row;
    TQGTItem *file = m_files->ItemAt(row);
    // Painting is held off while the tree is rebuilt; ResumeUpdates turns it back on when the
    // function leaves, whether by return or by exception.
    lvHistory->setUpdatesEnabled(false);
    clearHistory();
    qgt::vcl::HourglassGuard hourglass;
    struct ResumeUpdates {
        QTreeWidget *list;
        ~ResumeUpdates() { list->setUpdatesEnabled(true); }
    } resume{lvHistory};

    std::shared_ptr<IVSSItem> ssItem;
    std::vector<std::shared_ptr<IVSSVersion>> versions;
    try {
        ssItem = file->GetSsItem();
        // A missing item is raised as the same automation error, so one handler covers both cases.
        if (!ssItem)
            throw EVSSAutomationError(ESS_NOT_FOUND, 1, QString());
        const std::shared_ptr<IVSSVersions> history = ssItem->HistoryList(kHistoryFlags);
        // The history collection is indexed from 1 to EntryCount inclusive.
        for (int i = 1; i <= history->EntryCount(); ++i)
            versions.push_back(history->EntryAt(i));
    } catch (const EVSSAutomationError &) {
        // On failure the label goes back to its plain caption and the buttons follow the now empty
        // tree, then the error goes to the caller.
        lblHistory->setText(QStringLiteral("History:"));
        UpdateButtons();
        throw EQGTException(QStringLiteral("Can not show history for this file"));
    }

    const QString filePath = ssItem->ItemPath();
    const bool labelsOnly = chkbLabelsOnly->isChecked();
    const QLocale locale = QLocale::system();
    for (const std::shared_ptr<IVSSVersion> &version : versions) {
        const std::shared_ptr<IVSSItem> versionItem = version->VSSItem();
        // A version whose item path differs from the file's path, ignoring case, is a label set on
        // a parent project. Such rows get no version number, and VersionFrom skips them for that
        // reason.
        const bool parentLabel = versionItem && versionItem->ItemPath().compare(filePath, Qt::CaseInsensitive) != 0;
        const bool labelled = !version->Label().isEmpty();
        // With "Labels only", plain versions get neither a row nor an m_versions entry, so the two
        // stay matched.
        if (labelsOnly && !parentLabel && !labelled)
            continue;
        auto *rowItem = new QTreeWidgetItem;
        rowItem->setText(0, parentLabel ? QString() : QString::number(version->VersionNumber()));
        if (parentLabel || labelled)
            rowItem->setIcon(0, imglFiles[kLabelImage]);
        rowItem->setText(1, version->UserName());
        rowItem->setText(2, locale.toString(version->Date(), QLocale::ShortFormat));
        rowItem->setText(3, version->Action());
        lvHistory->addTopLevelItem(rowItem);
        m_versions.push_back(version);
    }
    // The caption ends with the number of rows shown after filtering, e.g. "12 Items".
    lblHistory->setText(QStringLiteral("History of: ") + filePath + u' '
                        + QString::number(lvHistory->topLevelItemCount()) + QStringLiteral(" Items"));
    UpdateButtons();
}

QList<int> TFrmHistory::SelectedRows() const
{
    QList<int> rows;
    // Rows are scanned in order, so the result runs top to bottom.
    for (int row = 0; row < lvHistory->topLevelItemCount(); ++row)
        if (lvHistory->topLevelItem(row)->isSelected())
            rows << row;
    return rows;
}

void TFrmHistory::UpdateButtons()
{
    const qsizetype count = SelectedRows().size();
    btnView->setEnabled(count == 1);
    btnDetails->setEnabled(count == 1);
    btnGet->setEnabled(count == 1);
    // Diff compares one version with the file on disk or two versions with each other; three or
    // more selected rows disable every button and the Annotate item.
    btnDiff->setEnabled(count == 1 || count == 2);
    actAnnotate->setEnabled(count == 1);
}

std::shared_ptr<IVSSVersion> TFrmHistory::VersionFrom(int row) const
{
    // Example: row 0 is a parent label (empty version column) and row 1 is version 7, so
    // VersionFrom(0) returns version 7. A negative row starts at 0, and having no versioned row
    // from there down gives null.
    for (int r = qMax(row, 0); r < lvHistory->topLevelItemCount(); ++r)
        if (!lvHistory->topLevelItem(r)->text(0).isEmpty())
            return m_versions[size_t(r)];
    return nullptr;
}

std::shared_ptr<IVSSVersion> TFrmHistory::SelectedVersion() const
{
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? nullptr : VersionFrom(rows.first());
}

std::unique_ptr<TQGTItem> TFrmHistory::VersionItem(const std::shared_ptr<IVSSVersion> &version) const
{
    TQGTItem *file = HistoryFile();
    if (!version || !file)
        return nullptr;
    // The version's item becomes a model item in the database of the file whose history is shown.
    return QGTFactory().CreateItemFromItems(version->VSSItem(), file->ItemDatabase);
}

void TFrmHistory::ViewClick()
{
    qgt::vcl::HourglassGuard hourglass;
    // Does nothing when there is no selected version or no history file.
    if (std::unique_ptr<TQGTItem> item = VersionItem(SelectedVersion()))
        item->ViewSourceSafeVersion();
}

void TFrmHistory::DetailsClick()
{
    // Without a selected version there is nothing to show; the details form reads the selection
    // from this form itself.
    if (!SelectedVersion())
        return;
    TQGTFormPtr<TFrmHistoryDetails> details = TQGTFormFactory::_Instance().CreateHistoryDetails(this);
    // The details form opens at a fixed offset from this form's position.
    details->move(pos() + QPoint(210, 72));
    details->ShowModal();
}

void TFrmHistory::GetClick()
{
    // Guards direct calls as well as the button: only one selected row is fetched.
    if (SelectedRows().size() != 1)
        return;
    std::unique_ptr<TQGTItem> item = VersionItem(SelectedVersion());
    if (!item)
        return;
    std::unique_ptr<TQGTItems> files = QGTFactory().CreateItems();
    // The version item moves into a fresh list for the get operation, which reports to a new
    // execute log form.
    files->TakeItem(std::move(item));
    std::unique_ptr<TQGTExecute> operation = QGTExecuteFactory().MakeGet();
    TQGTFormPtr<TFrmExecuteLog> log = TQGTFormFactory::_Instance().CreateExecuteLog();
    operation->Log = log.get();
    operation->AssignFiles(files.get());
    operation->Execute(QString());
}

void TFrmHistory::AnnotateClick()
{
    TQGTItem *file = HistoryFile();
    const std::shared_ptr<IVSSVersion> version = SelectedVersion();
    // The model keeps paths without the root's "$"; SS wants the whole path.
    if (file && version)
        ShowAnnotate(u'$' + file->GetItemPath(), version->VersionNumber());
}

void TFrmHistory::DiffClick()
{
    qgt::vcl::HourglassGuard hourglass;
    const QList<int> rows = SelectedRows();
    // One row: that version against the file on disk.
    if (rows.size() == 1) {
        if (std::unique_ptr<TQGTItem> item = VersionItem(VersionFrom(rows[0])))
            item->CompareWithSourceSafe();
    } else if (rows.size() == 2) {
        // rows[0] is above rows[1] because SelectedRows runs top to bottom. A label row resolves
        // to the next versioned row below it, so both rows can map to the same version.
        std::unique_ptr<TQGTItem> first = VersionItem(VersionFrom(rows[0]));
        std::unique_ptr<TQGTItem> second = VersionItem(VersionFrom(rows[1]));
        // The older version, lower in the list, goes on the left.
        if (first && second)
            second->CompareWithItem(*first);
    }
}
