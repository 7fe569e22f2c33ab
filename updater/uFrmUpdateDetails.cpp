#include "uFrmUpdateDetails.h"

#include "vcl/Ui.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmUpdateDetails::TFrmUpdateDetails(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmUpdateDetails"));
    setWindowTitle(QStringLiteral("Auto Update"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(335, 96);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    Label1 = new QLabel(QStringLiteral("Your Quillgate version is "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    Label3 = new QLabel(QStringLiteral("Would you like to update your version now?"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(Label3);

    auto *buttons = new QHBoxLayout();
    BtnYes = new QPushButton(QStringLiteral("&Yes"), this);
    BtnYes->setObjectName(QStringLiteral("BtnYes"));
    BtnYes->setDefault(true);
    BtnNo = new QPushButton(QStringLiteral("&No"), this);
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    BtnDetails = new QPushButton(QStringLiteral("&Details >>"), this);
    BtnDetails->setObjectName(QStringLiteral("BtnDetails"));
    buttons->addWidget(BtnYes);
    buttons->addWidget(BtnNo);
    buttons->addStretch(1);
    buttons->addWidget(BtnDetails);
    layout->addLayout(buttons);

    mmDetails = new QPlainTextEdit(this);
    mmDetails->setObjectName(QStringLiteral("mmDetails"));
    mmDetails->setReadOnly(true);
    mmDetails->setFixedHeight(MemoHeight);
    mmDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmDetails->setBackgroundRole(QPalette::Button);
    QPalette palette = mmDetails->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    mmDetails->setPalette(palette);
    mmDetails->hide();
    layout->addWidget(mmDetails);

    connect(BtnYes, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrYes); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrNo); });
    connect(BtnDetails, &QPushButton::clicked, this, &TFrmUpdateDetails::BtnDetailsClick);
}

void TFrmUpdateDetails::Init(const QString &installedVersion, const QString &serverBuild, const QString &notesFile)
{
    Label1->setText(QStringLiteral("Your Quillgate version is ") + installedVersion
                    + QStringLiteral(", And the version on the server is ") + serverBuild);
    if (notesFile.isEmpty())
        return;
    QFile notes(notesFile);
    if (notes.open(QIODevice::ReadOnly))
        mmDetails->setPlainText(QString::fromLocal8Bit(notes.readAll()));
}

void TFrmUpdateDetails::BtnDetailsClick()
{
    setFixedSize(width(), height() + MemoHeight + 20);
    mmDetails->show();
    BtnDetails->setEnabled(false);
}

void TFrmUpdateDetails::reject() { done(qgt::vcl::mrNo); }
