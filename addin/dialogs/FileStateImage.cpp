/*
 * Draws a 16-by-16 file-state icon: a grey-outlined page with a folded corner and ruled lines. A
 * red tick marks checked-out files and a green tick marks any other state except not checked out.
 */
#include "FileStateImage.h"

#include "SSAuto.h"

#include <QPainter>
#include <QPixmap>

QIcon FileStateImage(int state)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon page({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)});
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
    // Not-checked-out files show the bare page.
    if (state != VSSFILE_NOTCHECKEDOUT) {
        QPen pen(state == VSSFILE_CHECKEDOUT ? QColor(0xc0, 0x00, 0x00) : QColor(0x00, 0x90, 0x00));
        pen.setWidth(2);
        p.setPen(pen);
        p.drawPolyline(QPolygon({QPoint(5, 9), QPoint(8, 12), QPoint(14, 5)}));
    }
    return QIcon(pixmap);
}
