/*
 * Shows one version from the history form in detail: path, number, date, user, label, action and
 * comment. It is built over a TFrmHistory and reads that form's selection when constructed, so the
 * selection must be set first. Next and Previous move the selection in the history tree, then show
 * the version it resolves to. The history form must outlive this one, since Step and ShowVersion
 * reach back into it.
 */
#include "uFrmHistoryDetails.h"

#include "dialogs/MinimizeName.h"
#include "dialogs/uFrmHistory.h"
#include "dialogs/uQGTFormFactory.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TQGTFormPtr<TFrmHistoryDetails> TQGTFormFactory::CreateHistoryDetails(TFrmHistory *history)
{
    // The history form goes to the constructor; the owner is the application owner.
    return CreateForm<TFrmHistoryDetails>(ApplicationOwner(), history);
}

namespace {

QLabel *valueLabel(const QString &name, const QString &hint)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setToolTip(hint);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // This minimum width also bounds the shortened path in ShowVersion.
    label->setMinimumWidth(260);
    return label;
}

} // namespace

TFrmHistoryDetails::TFrmHistoryDetails(QWidget *owner, TFrmHistory *history) : TQGTForm(owner), m_history(history)
{
    setObjectName(QStringLiteral("FrmHistoryDetails"));
    setWindowTitle(QStringLiteral("History Details"));

    lblFileName = valueLabel(QStringLiteral("lblFileName"), QStringLiteral("Name and path to the file"));
    lblVersionNo = valueLabel(QStringLiteral("lblVersionNo"), QStringLiteral("Version number"));
    lblDate = valueLabel(QStringLiteral("lblDate"), QStringLiteral("Date in which this file was created"));
    lblUser = valueLabel(QStringLiteral("lblUser"), QStringLiteral("Name of the user who created this version"));
    lblLabel = valueLabel(QStringLiteral("lblLabel"), QStringLiteral("Label that was attached to this version"));
    edAction = new QLineEdit;
    edAction->setObjectName(QStringLiteral("edAction"));
    edAction->setReadOnly(true);
    edAction->setToolTip(QStringLiteral("Operation that created this version"));
    memoComment = new QPlainTextEdit;
    memoComment->setObjectName(QStringLiteral("memoComment"));
    memoComment->setReadOnly(true);
    memoComment->setToolTip(QStringLiteral("Comment that was entered when this version was created"));
    auto *commentLabel = new QLabel(QStringLiteral("Co&mment"));
    commentLabel->setBuddy(memoComment);

    btnClose = new QPushButton(QStringLiteral("&Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnNext = new QPushButton(QStringLiteral("&Next"));
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setToolTip(QStringLiteral("Go to the next version"));
    // Next is the default, so Enter steps to the row above.
    btnNext->setDefault(true);
    btnPrevious = new QPushButton(QStringLiteral("&Previous"));
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnPrevious->setToolTip(QStringLiteral("Go to the previous version"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("File:"), lblFileName);
    fields->addRow(QStringLiteral("Version:"), lblVersionNo);
    fields->addRow(QStringLiteral("Date:"), lblDate);
    fields->addRow(QStringLiteral("User:"), lblUser);
    fields->addRow(QStringLiteral("Label:"), lblLabel);
    fields->addRow(edAction);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(commentLabel);
    layout->addWidget(memoComment, 1);
    layout->addLayout(buttons);
    resize(380, 300);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The tree lists the newest version first, so Next moves one row up and Previous one row down.
    connect(btnNext, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { Step(+1); });
    // Fills the fields from the history form's current selection.
    ShowVersion(m_history->SelectedVersion());
}

TFrmHistoryDetails::~TFrmHistoryDetails() = default;

void TFrmHistoryDetails::ShowVersion(const std::shared_ptr<IVSSVersion> &version)
{
    // Without a version, every field is cleared.
    if (!version) {
        for (QLabel *label : {lblFileName, lblVersionNo, lblDate, lblUser, lblLabel})
            label->clear();
        edAction->clear();
        memoComment->clear();
        return;
    }
    const std::shared_ptr<IVSSItem> item = version->VSSItem();
    const QString path = item ? item->ItemPath() : QString();
    // A long path is shortened to fit the label's 260 px minimum width.
    lblFileName->setText(MinimizeName(path, lblFileName->fontMetrics(), lblFileName->minimumWidth()));
    lblVersionNo->setText(QString::number(version->VersionNumber()));
    // Only the date part is shown; the history tree shows date and time.
    lblDate->setText(QLocale::system().toString(version->Date().date(), QLocale::ShortFormat));
    lblUser->setText(version->UserName());
    lblLabel->setText(version->Label());
    edAction->setText(version->Action());
    memoComment->setPlainText(version->Comment());
}

void TFrmHistoryDetails::Step(int step)
{
    QTreeWidget *list = m_history->lvHistory;
    const QList<int> rows = m_history->SelectedRows();
    // Starts from the first selected row; with no selection, nothing moves.
    const int current = rows.isEmpty() ? -1 : rows.first();
    const int target = current + step;
    // Past either end, or with no selection, only the tree is repainted and the fields stay as
    // they are.
    if (current < 0 || target < 0 || target >= list->topLevelItemCount()) {
        list->viewport()->update();
        return;
    }
    list->clearSelection();
    QTreeWidgetItem *row = list->topLevelItem(target);
    row->setSelected(true);
    // Makes the target row current without changing the selection just set, so keyboard moves in
    // the tree go on from it.
    list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    list->setFocus();
    list->scrollToItem(row);
    // A parent-label row resolves to the next versioned row below it. Example: a label selected at
    // row 2, above version 5 at row 3, shows version 5.
    ShowVersion(m_history->SelectedVersion());
}
