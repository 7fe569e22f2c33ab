/*
 * Factory helpers that create each control already named, captioned and tooltipped for the options
 * pages, plus small helpers for list selection, number parsing and greying a text box. Every
 * widget is created without a parent, and the page layout that receives it takes it over.
 */
#include "uFrmOptionsControls.h"

#include "vcl/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>

namespace qgt::options {

using qgt::vcl::named;

QCheckBox *checkBox(const char *name, const QString &caption, const QString &hint)
{
    auto *box = named(new QCheckBox(caption), name);
    box->setToolTip(hint);
    return box;
}

QPushButton *button(const char *name, const QString &caption)
{
    auto *result = named(new QPushButton(caption), name);
    result->setAutoDefault(false);
    return result;
}

QLabel *labelFor(const char *name, const QString &caption, QWidget *buddy)
{
    auto *label = named(new QLabel(caption), name);
    // The buddy makes the & mnemonic in the caption move focus to that widget.
    label->setBuddy(buddy);
    return label;
}

QComboBox *choiceList(const char *name, const QStringList &choices, const QString &hint)
{
    auto *list = named(new QComboBox, name);
    list->addItems(choices);
    list->setToolTip(hint);
    return list;
}

QListWidget *plainList(const char *name, const QString &hint)
{
    auto *list = named(new QListWidget, name);
    list->setToolTip(hint);
    // Single selection means currentRow below sees at most one selected row.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

int currentRow(QListWidget *list)
{
    // A list can keep a current item that is not selected; requiring both keeps handlers from
    // acting on a row the user no longer has highlighted.
    return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
}

bool toWholeNumber(const QString &text, int &number)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 12 " gives 12 and true, while "12a" gives 0 and false.
    number = text.trimmed().toInt(&ok);
    return ok;
}

void setGreyed(QLineEdit *edit, bool greyed)
{
    QPalette palette = edit->palette();
    // QPalette() is the application's default palette, so switching back on restores the normal
    // base colour instead of a remembered one.
    palette.setColor(QPalette::Base, greyed ? palette.color(QPalette::Button) : QPalette().color(QPalette::Base));
    edit->setPalette(palette);
}

} // namespace qgt::options
