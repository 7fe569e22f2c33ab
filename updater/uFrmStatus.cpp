#include "uFrmStatus.h"

#include "vcl/StatusBar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TAnimate::TAnimate(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("aniUpdStatus"));
    setFixedSize(272, 44);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
}

void TAnimate::SetKind(TKind kind)
{
    m_kind = kind;
    update();
}

void TAnimate::SetActive(bool active)
{
    if (active) {
        m_timer->start();
    } else {
        m_timer->stop();
        m_frame = StopFrame;
    }
    update();
}

bool TAnimate::Active() const { return m_timer->isActive(); }

void TAnimate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor outline(0x40, 0x40, 0x40);
    auto folder = [&](int x) {
        painter.setPen(outline);
        painter.setBrush(QColor(0xf0, 0xd0, 0x60));
        painter.drawRect(x, 14, 34, 24);
        painter.drawRect(x, 10, 14, 4);
    };
    auto computer = [&](int x) {
        painter.setPen(outline);
        painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
        painter.drawRect(x, 6, 34, 24);
        painter.setBrush(QColor(0x00, 0x80, 0x80));
        painter.drawRect(x + 4, 10, 26, 16);
        painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
        painter.drawRect(x + 8, 32, 18, 6);
    };
    const int travel = width() - 2 * 40 - 16;
    const int x = 40 + travel * m_frame / (FrameCount - 1);
    if (m_kind == TKind::FileCopy) {
        folder(2);
        folder(width() - 38);
        painter.setBrush(Qt::white);
        painter.drawRect(x, 8 + (m_frame % 4), 12, 16);
    } else {
        computer(width() - 38);
        painter.setPen(QPen(outline, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPoint(x, 20), 8, 8);
        painter.drawLine(x + 6, 26, x + 12, 34);
    }
}

TFrmStatus::TFrmStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmStatus"));
    setWindowTitle(QStringLiteral("Connecting..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(299, 119);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    auto *top = new QWidget(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    aniUpdStatus = new TAnimate(top);
    topLayout->addWidget(aniUpdStatus, 0, Qt::AlignCenter);
    layout->addWidget(top);

    auto *row = new QHBoxLayout();
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    row->addWidget(pbProgress, 1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setCursor(Qt::ArrowCursor);
    row->addWidget(btnCancel);
    layout->addLayout(row);

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->addPanel(120);
    // The second panel takes the rest of the bar: "1234 of 5678 KB" needs more
    // than its nominal 50 pixels.
    StatusBar->addPanel(299 - 120 - 8);
    layout->addWidget(StatusBar);

    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (OnCancel)
            OnCancel();
    });
}

void TFrmStatus::ShowCentred()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void TFrmStatus::reject()
{
    if (OnCancel)
        OnCancel();
}
