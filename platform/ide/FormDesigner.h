// The form designer: a window showing one module's form. A form stored as
// text can be edited here (the nearest thing this IDE has to changing a form
// with the mouse and the object inspector); every change marks the form
// modified and is reported as "form changed". A form in the binary format is
// shown read-only by its class and name. Activating the window reports "form
// selected". The controls lock of the Edit menu is shown in the title.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

class TFormDesigner : public QWidget {
    Q_OBJECT
public:
    TFormDesigner(const QString &formName, const QString &formFile);

    // Shows the form's text (text forms) or a summary (binary forms).
    void showForm(const QString &text, bool editable);
    QString formText() const;
    bool isEditable() const; // a text form
    // A change made by the user: the form takes `text` and reports "form
    // changed". False (nothing changes) for a form that cannot be edited.
    bool changeForm(const QString &text);
    void setLocked(bool locked);

Q_SIGNALS:
    void formChanged();
    void selected();

protected:
    bool event(QEvent *event) override;

private:
    void updateTitle();

    QString m_formName;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_lock = nullptr;
    bool m_locked = false;
    bool m_loading = false;
};
