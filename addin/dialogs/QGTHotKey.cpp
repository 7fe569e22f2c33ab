#include "QGTHotKey.h"

#include "vcl/VirtualKeys.h"

#include <QKeyEvent>

TQGTHotKey::TQGTHotKey(QWidget *parent) : QLineEdit(parent)
{
    // Only keys change the shortcut: no pasting or editing of the text.
    setContextMenuPolicy(Qt::NoContextMenu);
    setHotKey(0);
}

void TQGTHotKey::setHotKey(int shortCut)
{
    m_hotKey = shortCut;
    setText(HotKeyText(shortCut));
}

QString TQGTHotKey::HotKeyText(int shortCut)
{
    if (shortCut == 0)
        return QStringLiteral("None");
    return qgt::vcl::keySequenceFromShortCut(shortCut).toString(QKeySequence::NativeText);
}

void TQGTHotKey::keyPressEvent(QKeyEvent *event)
{
    using namespace qgt::vcl;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool bare = modifiers == Qt::NoModifier;
    if (bare
        && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Return
            || key == Qt::Key_Enter)) {
        event->ignore(); // the dialog's own keys
        return;
    }
    if (key == Qt::Key_Backtab && modifiers == Qt::ShiftModifier) {
        event->ignore();
        return;
    }
    event->accept();
    if (bare && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        setHotKey(0);
        return;
    }
    // A key alone or with Shift alone would steal a character from the editor.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    const int virtualKey = virtualKeyFromQtKey(key, event->modifiers() & Qt::KeypadModifier);
    // Modifier keys on their own (and keys without a virtual key) make no shortcut.
    if (virtualKey == 0 || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
        return;
    int shortCut = virtualKey;
    if (modifiers & Qt::ShiftModifier)
        shortCut |= scShift;
    if (modifiers & Qt::ControlModifier)
        shortCut |= scCtrl;
    if (modifiers & Qt::AltModifier)
        shortCut |= scAlt;
    setHotKey(shortCut);
}

void TQGTHotKey::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT exited();
}
