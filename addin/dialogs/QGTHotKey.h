// TQGTHotKey: the hot-key editor of the options dialog. It shows one
// keyboard shortcut and takes a new one from the next key the user presses
// with Ctrl or Alt (Shift may come along). A key alone or with Shift alone is
// refused and the shortcut shown stays; Backspace or Delete alone clears it.
// Tab, Escape and Enter alone keep their usual work in the dialog.
//
// The shortcut is a VCL shortcut code (virtual key in the low byte, scShift,
// scCtrl, scAlt), 0 for none, as the options store it.
#pragma once

#include <QLineEdit>

class TQGTHotKey : public QLineEdit {
    Q_OBJECT
    Q_CLASSINFO("Unit", "QGTHotKey")
public:
    explicit TQGTHotKey(QWidget *parent = nullptr);

    int HotKey() const { return m_hotKey; }
    void setHotKey(int shortCut);

    // The text shown for a shortcut code ("None" for 0).
    static QString HotKeyText(int shortCut);

Q_SIGNALS:
    // The editor lost the focus (the dialog stores the key then).
    void exited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_hotKey = 0;
};
