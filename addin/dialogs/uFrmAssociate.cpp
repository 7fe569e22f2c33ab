#include "uFrmAssociate.h"
#include "vcl/Named.h"

#include "core/uQGTFactory.h"
#include "sourcesafe/uQGTAssoc.h"
#include "vcl/Ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using qgt::vcl::named;

} // namespace

TFrmAssociate::TFrmAssociate(QWidget *owner, const QString &mainType, const QString &mask)
    : TQGTForm(owner), m_assoc(QGTFactory().CreateAssoc())
{
    setObjectName(QStringLiteral("FrmAssociate"));
    setWindowTitle(QStringLiteral("Associate"));
    lblAssociate = named(new QLabel(QStringLiteral("Associate:")), "lblAssociate");
    lblMain = named(new QLabel(mainType), "lblMain");
    lblMain->setToolTip(QStringLiteral("Type of file to associate"));
    edAssoc = named(new QLineEdit(mask), "edAssoc");
    edAssoc->setToolTip(QStringLiteral("Type of file that will be associated with the above file"));
    lblWith = named(new QLabel(QStringLiteral("With:")), "lblWith");
    lblWith->setBuddy(edAssoc);
    lblExampleCaption = named(new QLabel(QStringLiteral("Example:")), "lblExampleCaption");
    lblAssocExample = named(new QLabel, "lblAssocExample");
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(lblAssociate, 0, 0);
    grid->addWidget(lblMain, 0, 1);
    grid->addWidget(lblWith, 1, 0);
    grid->addWidget(edAssoc, 1, 1);
    grid->addWidget(lblExampleCaption, 2, 0);
    grid->addWidget(lblAssocExample, 2, 1);
    grid->setColumnMinimumWidth(1, 260);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize); // a dialog border

    connect(edAssoc, &QLineEdit::textChanged, this, [this] { UpdateExample(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrCancel); });
    UpdateExample();
}

TFrmAssociate::~TFrmAssociate() = default;

void TFrmAssociate::UpdateExample()
{
    const QString mainFile = QStringLiteral("Form1") + lblMain->text();
    lblAssocExample->setText(mainFile + QStringLiteral(" will be associated with ")
                             + m_assoc->CompanionFile(mainFile, edAssoc->text()));
}

void TFrmAssociate::showEvent(QShowEvent *event)
{
    TQGTForm::showEvent(event);
    edAssoc->setFocus();
}
