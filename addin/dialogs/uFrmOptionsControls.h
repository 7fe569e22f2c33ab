// The controls the pages of the options dialog are made of, and the small
// rules the pages share about them. Every page of TFrmOptions (the
// uFrmOptions*.cpp units) builds on these; nothing else does.
#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace qgt::options {

QCheckBox *checkBox(const char *name, const QString &caption, const QString &hint = QString());
// A button that Enter does not press (OK is the dialog's one default).
QPushButton *button(const char *name, const QString &caption);
QLabel *labelFor(const char *name, const QString &caption, QWidget *buddy);
QComboBox *choiceList(const char *name, const QStringList &choices, const QString &hint);
QListWidget *plainList(const char *name, const QString &hint);

// The selected row of a list; -1 when the current row is not selected.
int currentRow(QListWidget *list);
// The standard conversion of a text to a whole number; false when it is none.
bool toWholeNumber(const QString &text, int &number);
// A switched-off text box in the grey of a button face, as the classic
// controls draw it; its usual white when switched on.
void setGreyed(QLineEdit *edit, bool greyed);

} // namespace qgt::options
