#include "uFrmAdvanced.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

TFrmAdvanced::TFrmAdvanced(QWidget *owner) : TQGTForm(owner)
{
    // A panel that lives inside its dialog's group box, never a window.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("FrmAdvanced"));
    setWindowTitle(QStringLiteral("Advanced"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(8, 4, 8, 4);
    m_grid->setVerticalSpacing(4);
    m_grid->setColumnStretch(2, 1);
    hide();
}

TFrmAdvanced::~TFrmAdvanced() = default;

void TFrmAdvanced::SetFlags(TFlags *flags) { FFlags = flags; }

void TFrmAdvanced::Changed()
{
    if (FOnChange)
        FOnChange(FFlags);
}

QComboBox *TFrmAdvanced::AddChoiceList(const char *name, const QString &label, const QString &hint,
                                       const QStringList &choices, QLabel *&labelOut)
{
    auto *list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    list->addItems(choices);
    list->setCurrentIndex(0);
    list->setToolTip(hint);
    list->setMinimumWidth(120);
    labelOut = new QLabel(label, this);
    labelOut->setBuddy(list);
    const int row = m_grid->rowCount();
    m_grid->addWidget(labelOut, row, 0);
    m_grid->addWidget(list, row, 1);
    return list;
}
