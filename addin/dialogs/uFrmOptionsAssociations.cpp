// The Associations page of the options dialog: the main file types and the
// companion masks that go with each through every operation.
#include "uFrmOptions.h"

#include "core/uQGTGlobals.h"
#include "dialogs/uFrmAssociate.h"
#include "dialogs/uFrmOptionsControls.h"
#include "dialogs/uOptionsRules.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uRegAssoc.h"
#include "vcl/Named.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace qgt::options;
using qgt::vcl::named;

// Creates the page's widgets into the dialog's members, lays them out in a two-column grid (the
// type combo and the mask list on the left, their buttons on the right, with row 7 taking the
// spare height) and connects their signals. Every handler below uses these members, so this must
// run before LoadAssociations.
QWidget *TFrmOptions::buildAssociationsPage()
{
    auto *page = named(new QWidget, "tsAssociations");
    cboxMainFiles = named(new QComboBox, "cboxMainFiles");
    cboxMainFiles->setToolTip(QStringLiteral("File type that has associations"));
    lblMainFiles = labelFor("lblMainFiles", QStringLiteral("Associate this file &type:"), cboxMainFiles);
    btnAddMain = button("btnAddMain", QStringLiteral("&Add.."));
    btnRemoveMain = button("btnRemoveMain", QStringLiteral("&Remove"));
    lblFormExampleCaption = named(new QLabel(QStringLiteral("Example:")), "lblFormExampleCaption");
    lblFormExample = named(new QLabel, "lblFormExample");
    lbAssoc = plainList("lbAssoc", QStringLiteral("List of file types associated with the above file"));
    lblAssoc = labelFor("lblAssoc", QStringLiteral("&With these files:"), lbAssoc);
    btnAddAssoc = button("btnAddAssoc", QStringLiteral("A&dd.."));
    btnEditAssoc = button("btnEditAssoc", QStringLiteral("&Edit.."));
    btnRemoveAssoc = button("btnRemoveAssoc", QStringLiteral("Re&move"));
    chkbDisable = checkBox("chkbDisable", QStringLiteral("Di&sable Associations"));

    auto *layout = new QGridLayout(page);
    layout->addWidget(lblMainFiles, 0, 0, 1, 2);
    layout->addWidget(cboxMainFiles, 1, 0);
    layout->addWidget(btnAddMain, 1, 1);
    layout->addWidget(btnRemoveMain, 2, 1);
    auto *example = new QHBoxLayout;
    example->addWidget(lblFormExampleCaption);
    example->addWidget(lblFormExample, 1);
    layout->addLayout(example, 2, 0);
    layout->addWidget(lblAssoc, 3, 0, 1, 2);
    layout->addWidget(lbAssoc, 4, 0, 4, 1);
    layout->addWidget(btnAddAssoc, 4, 1);
    layout->addWidget(btnEditAssoc, 5, 1);
    layout->addWidget(btnRemoveAssoc, 6, 1);
    layout->setRowStretch(7, 1);
    layout->addWidget(chkbDisable, 8, 0, 1, 2);

    // Fires on user picks. Code that changes the index blocks this signal and refreshes through
    // selectMainType instead, so the list is rebuilt once per change.
    connect(cboxMainFiles, &QComboBox::currentIndexChanged, this, [this] { cboxMainFilesChange(); });
    connect(lbAssoc, &QListWidget::itemSelectionChanged, this, [this] { UpdateAssocEnabling(); });
    connect(btnAddMain, &QPushButton::clicked, this, [this] { btnAddMainClick(); });
    connect(btnRemoveMain, &QPushButton::clicked, this, [this] { btnRemoveMainClick(); });
    connect(btnAddAssoc, &QPushButton::clicked, this, [this] { btnAddAssocClick(); });
    connect(btnEditAssoc, &QPushButton::clicked, this, [this] { btnEditAssocClick(); });
    connect(btnRemoveAssoc, &QPushButton::clicked, this, [this] { btnRemoveAssocClick(); });
    connect(chkbDisable, &QCheckBox::toggled, this, [this] { UpdateAssocEnabling(); });
    return page;
}

// Each main type is one combo item: its text is the type and its item data is the QStringList of
// its companion masks. The combo therefore holds the page's whole edited state until
// SaveAssociations writes it back.
void TFrmOptions::LoadAssociations()
{
    QStringList names;
    m_assocSettings->AssocNames(names);
    // Blocked so clear() and each addItem() do not run cboxMainFilesChange on a half-filled combo;
    // selectMainType below does the single refresh.
    const QSignalBlocker quiet(cboxMainFiles);
    cboxMainFiles->clear();
    for (const QString &name : names) {
        QStringList masks;
        m_assocSettings->ReadAssoc(name, masks);
        cboxMainFiles->addItem(name, masks);
    }
    chkbDisable->setChecked(m_assocSettings->ReadDisableAssoc());
    // Index -1 when the store has no types, which leaves the mask list empty and its buttons
    // disabled.
    selectMainType(cboxMainFiles->count() > 0 ? 0 : -1);
}

void TFrmOptions::SaveAssociations()
{
    // The stored associations are wiped first so that types removed in the dialog do not survive;
    // then every combo item is written back, from the last to the first.
    m_assocSettings->ClearAll();
    for (int index = cboxMainFiles->count() - 1; index >= 0; --index)
        m_assocSettings->WriteAssoc(cboxMainFiles->itemText(index), MasksOf(index));
    m_assocSettings->WriteDisableAssoc(chkbDisable->isChecked());
}

// An index with no item gives an invalid QVariant, which converts to an empty list.
QStringList TFrmOptions::MasksOf(int index) const { return cboxMainFiles->itemData(index).toStringList(); }

// Sets the index silently and then refreshes explicitly. setCurrentIndex emits nothing when the
// index is unchanged. For example, after removing the first of two types, the remaining one is
// already at index 0, yet the list must still be rebuilt.
void TFrmOptions::selectMainType(int index)
{
    {
        const QSignalBlocker quiet(cboxMainFiles);
        cboxMainFiles->setCurrentIndex(index);
    }
    cboxMainFilesChange();
}

void TFrmOptions::cboxMainFilesChange()
{
    // Rebuilds lbAssoc from the current item's data, so list row n is always mask n. Edit and
    // remove rely on that correspondence.
    const int index = cboxMainFiles->currentIndex();
    lbAssoc->clear();
    if (index >= 0)
        lbAssoc->addItems(MasksOf(index));
    lblFormExample->setText(index >= 0 ? MainTypeExample(cboxMainFiles->itemText(index)) : QString());
    UpdateAssocEnabling();
}

void TFrmOptions::btnAddMainClick()
{
    QString answer;
    if (!qgt::vcl::inputQuery(QGTGlobals().ProductName,
                              QStringLiteral("Enter the extension of the type you want to add:"), answer))
        return;
    const QString type = NormalizeMainType(answer);
    // An answer that normalizes to nothing cancels silently.
    if (type.isEmpty())
        return;
    // Qt::MatchFixedString compares without regard to case, so entering an existing type in
    // another case selects it instead of adding a duplicate.
    int index = cboxMainFiles->findText(type, Qt::MatchFixedString);
    if (index < 0) {
        const QSignalBlocker quiet(cboxMainFiles);
        // A new type starts with no masks. Signals are blocked so that selectMainType does the one
        // refresh.
        cboxMainFiles->addItem(type, QStringList());
        index = cboxMainFiles->count() - 1;
    }
    selectMainType(index);
    // Focus goes to adding a mask, since the new or found type is now current.
    btnAddAssoc->setFocus();
}

void TFrmOptions::btnRemoveMainClick()
{
    const int index = cboxMainFiles->currentIndex();
    if (index < 0)
        return;
    {
        const QSignalBlocker quiet(cboxMainFiles);
        cboxMainFiles->removeItem(index);
    }
    // Falls back to the first remaining type, or -1 when none is left.
    selectMainType(cboxMainFiles->count() > 0 ? 0 : -1);
}

// Opens TFrmAssociate for the current type, prefilled with mask, and returns the normalized text.
// It returns an empty string on cancel; callers treat empty as cancel, so a mask that normalizes
// to nothing is dropped the same way.
QString TFrmOptions::askCompanionMask(const QString &mask)
{
    auto editor = TQGTFormFactory::_Instance().CreateForm<TFrmAssociate>(this, cboxMainFiles->currentText(), mask);
    if (editor->ShowModal() != qgt::vcl::mrOk)
        return QString();
    return NormalizeCompanionMask(editor->edAssoc->text());
}

void TFrmOptions::btnAddAssocClick()
{
    const int index = cboxMainFiles->currentIndex();
    if (index < 0)
        return;
    const QString mask = askCompanionMask(QString());
    if (mask.isEmpty())
        return;
    QStringList masks = MasksOf(index);
    // A mask already listed stays as it is, without a word.
    if (masks.contains(mask))
        return;
    // Appending keeps the masks list and lbAssoc in the same order.
    masks << mask;
    // MasksOf returns the list by value, so the change counts only once it is stored back as item
    // data.
    cboxMainFiles->setItemData(index, masks);
    lbAssoc->addItem(mask);
    UpdateAssocEnabling();
}

void TFrmOptions::btnEditAssocClick()
{
    const int index = cboxMainFiles->currentIndex();
    // currentRow gives -1 when the list's current row is not selected.
    const int row = currentRow(lbAssoc);
    if (index < 0 || row < 0)
        return;
    const QString mask = askCompanionMask(lbAssoc->item(row)->text());
    if (mask.isEmpty())
        return;
    QStringList masks = MasksOf(index);
    // The check is an exact, case-sensitive match against every mask of the type.
    if (masks.contains(mask)) {
        qgt::vcl::messageBox(QStringLiteral("Association already exists!"), QGTGlobals().ProductName,
                             qgt::vcl::MB_ICONSTOP);
        return;
    }
    // row is valid here because lbAssoc rows mirror the masks list one to one.
    masks[row] = mask;
    cboxMainFiles->setItemData(index, masks);
    lbAssoc->item(row)->setText(mask);
}

void TFrmOptions::btnRemoveAssocClick()
{
    const int index = cboxMainFiles->currentIndex();
    const int row = currentRow(lbAssoc);
    if (index < 0 || row < 0)
        return;
    QStringList masks = MasksOf(index);
    // Removing at the same row in both the data and the list keeps them in step. takeItem hands
    // the item over, so it is deleted here.
    masks.removeAt(row);
    cboxMainFiles->setItemData(index, masks);
    delete lbAssoc->takeItem(row);
    UpdateAssocEnabling();
}

// Derives every control's enabled state from three facts: associations switched on, a type
// current, and a mask selected. For example, with a type current but no mask selected, the combo,
// the type buttons, the list and the Add mask button are on, while Edit and Remove mask are off.
// Ticking Disable turns all of them off except the checkbox itself.
void TFrmOptions::UpdateAssocEnabling()
{
    const bool on = !chkbDisable->isChecked();
    const bool typeSelected = cboxMainFiles->currentIndex() >= 0;
    const bool maskSelected = currentRow(lbAssoc) >= 0;
    cboxMainFiles->setEnabled(on);
    btnAddMain->setEnabled(on);
    btnRemoveMain->setEnabled(on && typeSelected);
    lbAssoc->setEnabled(on && typeSelected);
    btnAddAssoc->setEnabled(on && typeSelected);
    btnEditAssoc->setEnabled(on && typeSelected && maskSelected);
    btnRemoveAssoc->setEnabled(on && typeSelected && maskSelected);
}
