/*
 * Draws a hint as a frameless tool-tip window and keeps a registry mapping class names, stored in
 * lower case so lookups ignore case, to factories. CalcHintRect measures with the same font and
 * flags Paint draws with, so the size it returns fits the painted text; ActivateHint then places
 * and shows the window.
 */
#include "HintWindow.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QToolTip>

namespace qgt::vcl {

namespace {

QHash<QString, HintWindowFactory> &hintClasses()
{
    static QHash<QString, HintWindowFactory> classes;
    return classes;
}

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

THintWindow::THintWindow(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_color(QToolTip::palette().color(QPalette::ToolTipBase))
{
    // The window shows without taking focus and lets mouse clicks pass through to what lies below.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(QToolTip::font());
}

THintWindow::~THintWindow() = default;

void THintWindow::setHintColor(const QColor &color)
{
    // An invalid colour falls back to the tool-tip palette's base colour.
    m_color = color.isValid() ? color : QToolTip::palette().color(QPalette::ToolTipBase);
    update();
}

namespace {
// Hint texts break lines with a carriage return, as the system's hints do.
QString shownText(QString hint)
{
    // Example: "a\r\nb\rc" becomes "a\nb\nc"; the pair is replaced first so it does not become two
    // line breaks.
    hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return hint;
}
} // namespace

QRect THintWindow::CalcHintRect(int maxWidth, const QString &hint, const QVariant &)
{
    const QFontMetrics metrics(font());
    // A maximum width below 1 is raised to 1 so the wrap width stays positive. A 100 by 14 text
    // gives a 106 by 16 window.
    QRect text = metrics.boundingRect(QRect(0, 0, std::max(1, maxWidth), 0), kTextFlags, shownText(hint));
    // Room for the border and the text's margin.
    return QRect(0, 0, text.width() + 6, text.height() + 2);
}

void THintWindow::ActivateHint(const QRect &rect, const QString &hint)
{
    m_text = hint;
    setGeometry(rect);
    show();
    raise();
    update();
}

QRect THintWindow::ClientRect() const { return m_border ? rect().adjusted(1, 1, -1, -1) : rect(); }

void THintWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Paint(painter);
}

void THintWindow::PaintTo(QPainter &painter) { Paint(painter); }

void THintWindow::Paint(QPainter &painter)
{
    painter.fillRect(rect(), m_color);
    if (m_border) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the outline's right and bottom edges inside the window.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(QToolTip::palette().color(QPalette::ToolTipText));
    painter.setFont(font());
    painter.drawText(ClientRect().adjusted(2, 2, 0, 0), kTextFlags, shownText(m_text));
}

void RegisterHintWindowClass(const QString &className, HintWindowFactory factory)
{
    hintClasses().insert(className.toLower(), std::move(factory));
}

void UnregisterHintWindowClass(const QString &className) { hintClasses().remove(className.toLower()); }

bool IsHintWindowClassRegistered(const QString &className) { return hintClasses().contains(className.toLower()); }

THintWindow *CreateHintWindow(const QString &className)
{
    const auto found = hintClasses().constFind(className.toLower());
    // A registered name with an empty factory also gets the standard window.
    if (found != hintClasses().constEnd() && *found)
        return (*found)();
    return new THintWindow();
}

} // namespace qgt::vcl
