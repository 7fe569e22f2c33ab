// THintWindow: the small window a control's hint is shown in, and the
// registry of hint window classes by name. The show-hint event picks the
// class through HintInfo::hintWindowClass; a library that registers its own
// classes must unregister them before it is unloaded.
//
// The standard window: hint colour background, a one-pixel border, the text
// 2 pixels in from the top left, wrapped at the maximum width.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace qgt::vcl {

class THintWindow : public QWidget {
    Q_OBJECT
public:
    explicit THintWindow(QWidget *parent = nullptr);
    ~THintWindow() override;

    // The size the text needs, as a rectangle at (0, 0), wrapped at maxWidth.
    virtual QRect CalcHintRect(int maxWidth, const QString &hint, const QVariant &data);
    // Shows the window over `rect` (screen coordinates) with `hint`.
    virtual void ActivateHint(const QRect &rect, const QString &hint);

    QString HintText() const { return m_text; }
    QColor HintColor() const { return m_color; }
    void setHintColor(const QColor &color);

    // Where the mouse was, in screen terms, when the hint was asked for
    // (unknown until the hint machinery says).
    std::optional<QPoint> CursorPos() const { return m_cursorPos; }
    void setCursorPos(std::optional<QPoint> pos) { m_cursorPos = pos; }

    // The window's class name as the show-hint event names it.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }

    // Paints the window into `painter` as it appears on screen (used by the
    // paint event; also handy for rendering it off screen).
    void PaintTo(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The standard painting; subclasses call it first and draw on top.
    virtual void Paint(QPainter &painter);
    // The area inside the border.
    QRect ClientRect() const;

    bool m_border = true; // the window border; hint windows of the add-in go without

private:
    QString m_text;
    QColor m_color;
    std::optional<QPoint> m_cursorPos;
};

using HintWindowFactory = std::function<THintWindow *()>;

// Makes `className` available to the show-hint event; replaces an earlier
// registration of the same name.
void RegisterHintWindowClass(const QString &className, HintWindowFactory factory);
void UnregisterHintWindowClass(const QString &className);
bool IsHintWindowClassRegistered(const QString &className);
// A new window of the named class; the standard THintWindow for an empty or
// unknown name. The caller owns it.
THintWindow *CreateHintWindow(const QString &className);

} // namespace qgt::vcl
