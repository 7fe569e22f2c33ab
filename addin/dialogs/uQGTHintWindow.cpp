#include "uQGTHintWindow.h"

#include "vcl/HintDriver.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

// Extra height of the balloon for its tail, and the part of it below the body.
constexpr int kTailRoom = 20;
constexpr int kBodyInset = 17;
constexpr int kOutlineInset = 22;
constexpr int kCornerSize = 5;

} // namespace

// --- TQGTHintWindow ---------------------------------------------------------

TQGTHintWindow::TQGTHintWindow(QWidget *parent) : THintWindow(parent) { m_border = false; }

void TQGTHintWindow::Paint(QPainter &painter)
{
    THintWindow::Paint(painter);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ClientRect().adjusted(0, 0, -1, -1));
}

// --- TQGTHelpHintWindow -------------------------------------------------------

TQGTHelpHintWindow::TQGTHelpHintWindow(QWidget *parent) : THintWindow(parent) { m_border = false; }

TQGTHelpHintWindow::~TQGTHelpHintWindow() = default;

QRegion TQGTHelpHintWindow::BalloonRegion(int width, int bodyHeight)
{
    const int w = width;
    const int h = bodyHeight;
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, w, h), kCornerSize / 2.0, kCornerSize / 2.0);
    const QRegion rounded(body.toFillPolygon().toPolygon(), Qt::WindingFill);
    const QPolygon tail({QPoint(2, 2), QPoint(w - 2, 0), QPoint(w - 2, h - 2), QPoint(w / 2, h - 2),
                         QPoint(w / 2 - 5, h + 13), QPoint(w / 2 + 14, h - 2), QPoint(0, h - 2)});
    return rounded.united(QRegion(tail, Qt::WindingFill));
}

QPoint TQGTHelpHintWindow::TipFor(const QRect &bounds)
{
    const int w = bounds.width();
    const int h = bounds.height() - kBodyInset;
    return QPoint(bounds.left() + w / 2 - 5, bounds.top() + h + 16);
}

void TQGTHelpHintWindow::ActivateHint(const QRect &rect, const QString &hint)
{
    m_region = QRegion();
    clearMask();
    QRect bounds = rect;
    bounds.setHeight(rect.height() + kTailRoom);
    setGeometry(bounds);
    m_region = BalloonRegion(bounds.width(), bounds.height() - kBodyInset);
    if (!m_region.isEmpty())
        setMask(m_region);
    // The tail's tip goes 2 pixels right of and above the mouse.
    if (const std::optional<QPoint> cursor = CursorPos()) {
        const QPoint tip = TipFor(bounds);
        bounds.translate(cursor->x() + 2 - tip.x(), cursor->y() - 2 - tip.y());
    }
    THintWindow::ActivateHint(bounds, hint);
}

void TQGTHelpHintWindow::Paint(QPainter &painter)
{
    THintWindow::Paint(painter);
    const int w = width();
    const int bottom = height() - kOutlineInset;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(0, 0, w - 2, bottom - 1), kCornerSize / 2.0, kCornerSize / 2.0);
    const QPoint tail[3] = {QPoint(w / 2 + 1, bottom - 1), QPoint(w / 2 - 4, bottom + 13),
                            QPoint(w / 2 + 13, bottom - 1)};
    painter.drawPolyline(tail, 3);
    // Open the outline where the tail joins the body.
    painter.setPen(HintColor());
    painter.drawLine(w / 2 + 12, bottom - 1, w / 2 + 1, bottom - 1);
    painter.restore();
}

// --- registration ---------------------------------------------------------------

void RegisterQGTHintWindows()
{
    qgt::vcl::RegisterHintWindowClass(QStringLiteral("TQGTHintWindow"), [] { return new TQGTHintWindow(); });
    qgt::vcl::RegisterHintWindowClass(QStringLiteral("TQGTHelpHintWindow"), [] { return new TQGTHelpHintWindow(); });
}

void UnregisterQGTHintWindows()
{
    // A window of ours kept for reuse must not outlive our code.
    qgt::vcl::HintDriver::ReleaseHintWindow();
    qgt::vcl::UnregisterHintWindowClass(QStringLiteral("TQGTHintWindow"));
    qgt::vcl::UnregisterHintWindowClass(QStringLiteral("TQGTHelpHintWindow"));
}
