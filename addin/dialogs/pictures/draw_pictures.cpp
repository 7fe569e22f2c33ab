// qgt-draw-pictures <folder>: draws the product pictures of the About and
// splash windows (ide.png, quill.png, safe.png: 32 x 32; splash.png:
// 436 x 55) into <folder>. The pictures are kept in the repository beside
// this program and built into the add-in as Qt resources; run it again after
// changing a drawing.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Ink outlines the IDE window and draws the quill's shaft on the quill icon; Lavender fills that
// icon's vane.
const QColor Ink(40, 40, 96);
const QColor Lavender(128, 128, 192);

// Each 32 x 32 icon starts fully transparent, so every pixel left unpainted stays see-through in
// the PNG; the splash does not use this because it paints every pixel itself.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A feather pen, drawn diagonally from the top right to the nib at the
// bottom left.
void drawQuill(QPainter &p, const QRectF &box, const QColor &vane, const QColor &shaft)
{
    // Both ends are fractions of the box, so one pen serves any box: for the icon's box (4, 3, 25,
    // 26) the nib is at (7, 27.44) and the tip at (27.5, 4.56).
    const QPointF nib(box.left() + box.width() * 0.12, box.bottom() - box.height() * 0.06);
    const QPointF tip(box.right() - box.width() * 0.06, box.top() + box.height() * 0.06);
    QPainterPath feather;
    feather.moveTo(nib);
    // The outline climbs from the nib to the tip along one curve and returns along another whose
    // control points lie on the other side, closing a leaf shape.
    feather.cubicTo(QPointF(box.left() + box.width() * 0.20, box.top() + box.height() * 0.45),
                    QPointF(box.left() + box.width() * 0.55, box.top()), tip);
    feather.cubicTo(QPointF(box.right() - box.width() * 0.05, box.top() + box.height() * 0.45),
                    QPointF(box.left() + box.width() * 0.55, box.bottom() - box.height() * 0.25), nib);
    p.setPen(Qt::NoPen);
    p.setBrush(vane);
    p.drawPath(feather);
    // The shaft is drawn over the vane, width/24 pixels wide but never under 1: about 1.04 for the
    // 25-wide icon box, 1.67 for the 40-wide splash box.
    p.setPen(QPen(shaft, std::max(1.0, box.width() / 24.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(nib, tip);
}

QImage drawIde()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A window with a title bar and lines of code.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    // The half-pixel origin puts the 1-pixel outline on pixel centres, so antialiasing does not
    // smear it over two pixels.
    p.drawRoundedRect(QRectF(2.5, 4.5, 27, 23), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    // The title bar is filled inside the outline, without a pen, so it does not cover the border.
    p.drawRect(QRectF(3, 5, 26, 5));
    const QColor colours[] = {QColor(0, 0, 160), QColor(0, 128, 0), QColor(0, 0, 160), QColor(128, 0, 0)};
    const double widths[] = {14, 18, 10, 16};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // Odd rows are indented 3 pixels; rows start at y = 13 and step 3.5, so the last one spans
        // 23.5 to 25.5, inside the window whose bottom edge is at 27.5.
        p.drawRect(QRectF(6 + (i % 2) * 3, 13 + i * 3.5, widths[i], 2));
    }
    return image;
}

QImage drawQuillIcon()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 248));
    // A pale disc behind the pen, inset 1 pixel from the icon's edge.
    p.drawEllipse(QRectF(1, 1, 30, 30));
    drawQuill(p, QRectF(4, 3, 25, 26), Lavender, Ink);
    return image;
}

QImage drawSafe()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs corner to corner, light at the top left and dark at the bottom right.
    QLinearGradient steel(0, 0, 32, 32);
    steel.setColorAt(0, QColor(200, 200, 210));
    steel.setColorAt(1, QColor(110, 110, 128));
    p.setPen(QPen(QColor(50, 50, 60), 1));
    p.setBrush(steel);
    p.drawRoundedRect(QRectF(3.5, 3.5, 25, 23), 2, 2);
    p.setBrush(QColor(60, 60, 72));
    // Two feet below the body, which ends at y = 26.5.
    p.drawRect(QRectF(6, 27, 4, 3));
    p.drawRect(QRectF(22, 27, 4, 3));
    // The dial and the handle.
    p.setBrush(QColor(235, 235, 240));
    p.drawEllipse(QPointF(14, 15), 6, 6);
    p.setPen(QPen(QColor(50, 50, 60), 1.5));
    // The dial's pointer runs from its centre straight up; the second line, at x = 23, is the
    // handle.
    p.drawLine(QPointF(14, 15), QPointF(14, 10.5));
    p.drawLine(QPointF(23, 11), QPointF(23, 19));
    return image;
}

QImage drawSplash()
{
    // RGB32 has no alpha, so the splash is opaque; the gradient fill below covers every pixel.
    QImage image(436, 55, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 436, 0);
    band.setColorAt(0, QColor(52, 52, 110));
    band.setColorAt(0.55, QColor(96, 96, 168));
    band.setColorAt(1, QColor(196, 196, 236));
    p.fillRect(image.rect(), band);
    // A darker edge all round: pixel (0, 0) gives the panel's shadow colour,
    // (1, 1) the line under the main window.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Antialiasing is off for this rectangle so the 1-pixel pen lands exactly on the outermost
    // rows and columns of the 436 x 55 image and the corner pixels keep this exact colour.
    p.setPen(QColor(24, 24, 64));
    p.drawRect(0, 0, 435, 54);
    // Antialiasing is back on for the curved pen and the text.
    p.setRenderHint(QPainter::Antialiasing);
    drawQuill(p, QRectF(10, 6, 40, 44), QColor(230, 230, 250), QColor(255, 255, 255));
    QFont name(QStringLiteral("Times New Roman"));
    name.setStyleHint(QFont::Serif);
    name.setPixelSize(32);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(255, 255, 255));
    // The product name here is fixed text, not read from any settings.
    p.drawText(QRect(60, 4, 250, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillgate"));
    QFont line(QStringLiteral("Sans Serif"));
    line.setPixelSize(11);
    p.setFont(line);
    p.setPen(QColor(225, 225, 245));
    p.drawText(QRect(62, 38, 300, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SourceSafe Integration for Delphi and C++ Builder"));
    // The light patch at (430, 40) gives the panel's light colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Drawn without antialiasing, so every pixel of the patch, x 424 to 433 and y 34 to 51, holds
    // exactly this colour, including the sampled (430, 40).
    p.fillRect(QRect(424, 34, 10, 18), QColor(232, 232, 250));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt draws offscreen unless the caller chose a platform, so no display is needed; the
    // application must exist before fonts and text can be drawn, hence before the argument check.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Exit codes: 2 for a wrong argument count, 1 when a file cannot be written, 0 when all were
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qgt-draw-pictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // All four pictures are drawn before any file is written.
    const struct {
        const char *name;
        QImage image;
    } pictures[] = {
        {"ide.png", drawIde()}, {"quill.png", drawQuillIcon()}, {"safe.png", drawSafe()}, {"splash.png", drawSplash()}};
    for (const auto &picture : pictures) {
        const QString file = folder.filePath(QString::fromLatin1(picture.name));
        // The format follows the ".png" extension; the first failure ends the run, and files
        // already written stay.
        if (!picture.image.save(file)) {
            std::fprintf(stderr, "qgt-draw-pictures: cannot write %s\n", qPrintable(file));
            return 1;
        }
        // Each written path goes to standard output, one per line.
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
