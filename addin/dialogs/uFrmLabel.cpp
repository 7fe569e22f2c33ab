/*
 * Builds the label dialog and performs its one action, attaching a label to a SourceSafe item. The
 * factory creates it under the application owner. The constructor lays out the fields and wires
 * typing in edLabel to UpdateOk and the OK button to OkClick. It then fills the item path, and
 * findLastLabel walks the item's history to fill "Last Label:" and keep m_lastLabel, which
 * LastLabelComment reads later for that control's hint. OkClick attaches the label first and
 * accepts only afterwards, so an exception from SourceSafe leaves the dialog open.
 */
#include "uFrmLabel.h"

#include "dialogs/uQGTFormFactory.h"
#include "vcl/StatusBar.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQGTFormPtr<TFrmLabel> TQGTFormFactory::CreateLabel(const std::shared_ptr<IVSSItem> &item,
                                                    const std::shared_ptr<IVSSDatabase> &database)
{
    return CreateForm<TFrmLabel>(ApplicationOwner(), item, database);
}

TFrmLabel::TFrmLabel(QWidget *owner, const std::shared_ptr<IVSSItem> &item,
                     const std::shared_ptr<IVSSDatabase> &database)
    : TQGTForm(owner), m_item(item), m_database(database)
{
    setObjectName(QStringLiteral("FrmLabel"));
    setWindowTitle(QStringLiteral("Label"));

    edItem = new QLineEdit;
    edItem->setObjectName(QStringLiteral("edItem"));
    edItem->setReadOnly(true);
    edItem->setToolTip(QStringLiteral("Name of the item the label will be attached to"));
    edLabel = new QLineEdit;
    edLabel->setObjectName(QStringLiteral("edLabel"));
    edLabel->setToolTip(QStringLiteral("Enter a label for this item"));
    lblLastLabel = new QLabel;
    lblLastLabel->setObjectName(QStringLiteral("lblLastLabel"));
    lblLastLabel->setToolTip(QStringLiteral("The last label that was attached to this item"));
    memoComment = new QPlainTextEdit;
    memoComment->setObjectName(QStringLiteral("memoComment"));
    memoComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoComment->setToolTip(QStringLiteral("Enter a comment for the label operation"));
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button but starts disabled, because edLabel starts empty; UpdateOk enables
    // it through textChanged.
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    sbarStatus = new TStatusBar;
    sbarStatus->setObjectName(QStringLiteral("sbarStatus"));
    sbarStatus->setSimplePanel(true);

    auto *itemLabel = new QLabel(QStringLiteral("&Item"));
    itemLabel->setBuddy(edItem);
    auto *labelLabel = new QLabel(QStringLiteral("&Label"));
    labelLabel->setBuddy(edLabel);
    auto *commentLabel = new QLabel(QStringLiteral("Co&mment"));
    commentLabel->setBuddy(memoComment);
    auto *fields = new QFormLayout;
    fields->addRow(itemLabel, edItem);
    fields->addRow(labelLabel, edLabel);
    fields->addRow(QStringLiteral("Last Label:"), lblLastLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(commentLabel);
    layout->addWidget(memoComment, 1);
    layout->addLayout(buttons);
    layout->addWidget(sbarStatus);
    resize(360, 260);

    connect(edLabel, &QLineEdit::textChanged, this, &TFrmLabel::UpdateOk);
    connect(btnOK, &QPushButton::clicked, this, &TFrmLabel::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The path goes into edItem, not edLabel, so OK stays disabled until the user types.
    edItem->setText(m_item->ItemPath());
    findLastLabel();
}

TFrmLabel::~TFrmLabel() = default;

void TFrmLabel::findLastLabel()
{
    // Newest first: the first label of the item itself ends the search; when
    // none is found, the last entry examined stands (a parent's label, or
    // the first version without a label).
    const std::shared_ptr<IVSSVersions> history = m_item->HistoryList(VSSFLAG_RECURSNO);
    const QString path = m_item->ItemPath();
    for (int i = 1; i <= history->EntryCount(); ++i) {
        // Assigned on every pass, so after the loop m_lastLabel is the entry that stopped the
        // search or, failing that, the last one examined; an empty history leaves it empty and the
        // label text empty.
        m_lastLabel = history->EntryAt(i);
        const std::shared_ptr<IVSSItem> versionItem = m_lastLabel->VSSItem();
        // Paths are compared case-insensitively; an entry of a parent project, such as a project
        // label, has another path and is passed over even when labelled.
        const bool own = versionItem && versionItem->ItemPath().compare(path, Qt::CaseInsensitive) == 0;
        if (own && !m_lastLabel->Label().isEmpty())
            break;
    }
    lblLastLabel->setText(m_lastLabel ? m_lastLabel->Label() : QString());
}

QString TFrmLabel::LastLabelComment() const
{
    if (!m_lastLabel)
        return QString();
    // The label's own comment lives in the newer version interface only.
    if (auto version2 = vssQueryInterface<IVSSVersion2>(m_lastLabel, IID_IVSSVersion2)) {
        const QString comment = version2->LabelComment();
        if (!comment.isEmpty())
            return comment;
    }
    return m_lastLabel->Comment();
}

bool TFrmLabel::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    // Only the Last Label control gets its text replaced; every hint still goes through the base
    // class.
    if (info.hintControl.data() == lblLastLabel)
        hintText = LastLabelComment();
    return TQGTForm::DoShowHint(hintText, canShow, info);
}

void TFrmLabel::UpdateOk() { btnOK->setEnabled(!edLabel->text().isEmpty()); }

void TFrmLabel::OkClick()
{
    m_item->AttachLabel(edLabel->text(), memoComment->toPlainText());
    accept();
}
