// The Files page of the options dialog: the masks of files never checked in
// and SourceSafe's default flags.
#include "uFrmOptions.h"

#include "core/uQGTGlobals.h"
#include "dialogs/uFrmOptionsControls.h"
#include "dialogs/uOptionsRules.h"
#include "settings/uRegAssoc.h"
#include "settings/uRegOptions.h"
#include "vcl/Named.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qgt::options;
using qgt::vcl::named;

// Builds the "do not check in" list with its buttons and example line, and the four flag combos,
// into the dialog's members, and connects them.
QWidget *TFrmOptions::buildFilesPage()
{
    auto *page = named(new QWidget, "tsFiles");
    gbCheckinFiles = named(new QGroupBox(QStringLiteral("Do not check in these files:")), "gbCheckinFiles");
    lbCheckinFiles = plainList("lbCheckinFiles", QStringLiteral("File types that should not be checked in"));
    // Events on the list's viewport go to the dialog's own event filter.
    lbCheckinFiles->viewport()->installEventFilter(this);
    btnAdd = button("btnAdd", QStringLiteral("&Add.."));
    btnEdit = button("btnEdit", QStringLiteral("&Edit.."));
    btnRemove = button("btnRemove", QStringLiteral("&Remove"));
    lblCheckInExampleCaption = named(new QLabel(QStringLiteral("Example:")), "lblCheckInExampleCaption");
    lblCheckInExample = named(new QLabel, "lblCheckInExample");
    auto *never = new QGridLayout(gbCheckinFiles);
    never->addWidget(lbCheckinFiles, 0, 0, 4, 1);
    never->addWidget(btnAdd, 0, 1);
    never->addWidget(btnEdit, 1, 1);
    never->addWidget(btnRemove, 2, 1);
    auto *example = new QHBoxLayout;
    example->addWidget(lblCheckInExampleCaption);
    example->addWidget(lblCheckInExample, 1);
    never->addLayout(example, 4, 0, 1, 2);
    lbCheckinFiles->setMaximumHeight(80);

    chkbUseReadOnly =
        checkBox("chkbUseReadOnly", QStringLiteral("Use Read &only flag for files that are not checked out"),
                 QStringLiteral("Set the read-only attribute to files that are not checked in"));
    // Each combo is filled from a choices table's Captions. The same table's IndexOf and ValueAt
    // map stored flag values to combo rows and back in LoadFiles and SaveFiles.
    cboxUnchanged = choiceList("cboxUnchanged", UnchangedFilesChoices().Captions,
                               QStringLiteral("What to do when checking in an unchanged file"));
    cboxCompare = choiceList("cboxCompare", CompareFilesChoices().Captions,
                             QStringLiteral("What method to use when comparing files"));
    cboxReplace = choiceList("cboxReplace", ReplaceFilesChoices().Captions,
                             QStringLiteral("What to do when a file on disk is writeable"));
    cboxSetLocalFilesTime = choiceList("cboxSetLocalFilesTime", SetTimeFilesChoices().Captions,
                                       QStringLiteral("What timestamp to use for local files"));
    auto *flags = new QGridLayout;
    flags->addWidget(labelFor("lblUnchanged", QStringLiteral("Check in &unchanged files:"), cboxUnchanged), 0, 0);
    flags->addWidget(cboxUnchanged, 0, 1);
    flags->addWidget(labelFor("lblCompare", QStringLiteral("&Compare files by:"), cboxCompare), 1, 0);
    flags->addWidget(cboxCompare, 1, 1);
    flags->addWidget(labelFor("lblReplace", QStringLiteral("&Replace writeable files:"), cboxReplace), 2, 0);
    flags->addWidget(cboxReplace, 2, 1);
    flags->addWidget(
        labelFor("lblSetLocalFilesTime", QStringLiteral("Set &Date/Time on local files:"), cboxSetLocalFilesTime), 3,
        0);
    flags->addWidget(cboxSetLocalFilesTime, 3, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(gbCheckinFiles);
    layout->addWidget(chkbUseReadOnly);
    layout->addLayout(flags);
    layout->addStretch();

    // Any selection change refreshes the example line.
    connect(lbCheckinFiles, &QListWidget::itemSelectionChanged, this, [this] { lbCheckinFilesClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    return page;
}

void TFrmOptions::LoadFiles()
{
    lbCheckinFiles->clear();
    // The stored text is split into lines, one mask per row.
    lbCheckinFiles->addItems(TRegAssoc::TextToLines(m_options->ReadDontCheckIn()));
    const TFlags flags = m_options->ReadFlags();
    // Only kUseReadOnlyOn ticks the box; any other stored value leaves it clear.
    chkbUseReadOnly->setChecked(flags.UseReadOnly == kUseReadOnlyOn);
    cboxUnchanged->setCurrentIndex(UnchangedFilesChoices().IndexOf(flags.UnchangedFiles));
    cboxCompare->setCurrentIndex(CompareFilesChoices().IndexOf(flags.CompareFiles));
    cboxReplace->setCurrentIndex(ReplaceFilesChoices().IndexOf(flags.ReplaceFiles));
    cboxSetLocalFilesTime->setCurrentIndex(SetTimeFilesChoices().IndexOf(flags.SetTimeFiles));
}

void TFrmOptions::SaveFiles()
{
    QStringList masks;
    for (int row = 0; row < lbCheckinFiles->count(); ++row)
        masks << lbCheckinFiles->item(row)->text();
    // Rows are joined back into one text in list order.
    m_options->WriteDontCheckIn(TRegAssoc::LinesToText(masks));
    // The flags are built fresh from the controls rather than merged into the stored ones.
    TFlags flags;
    flags.UseReadOnly = chkbUseReadOnly->isChecked() ? kUseReadOnlyOn : kUseReadOnlyOff;
    flags.UnchangedFiles = UnchangedFilesChoices().ValueAt(cboxUnchanged->currentIndex());
    flags.CompareFiles = CompareFilesChoices().ValueAt(cboxCompare->currentIndex());
    flags.ReplaceFiles = ReplaceFilesChoices().ValueAt(cboxReplace->currentIndex());
    flags.SetTimeFiles = SetTimeFilesChoices().ValueAt(cboxSetLocalFilesTime->currentIndex());
    m_options->WriteFlags(flags);
}

// Sets the current row and also selects it, since currentRow() requires both, then refreshes the
// example. For a row with no item, only the current row is set.
void TFrmOptions::selectCheckInEntry(int row)
{
    lbCheckinFiles->setCurrentRow(row);
    if (QListWidgetItem *item = lbCheckinFiles->item(row))
        item->setSelected(true);
    lbCheckinFilesClick();
}

void TFrmOptions::btnAddClick()
{
    QString answer;
    // Cancel and an empty answer both leave the list unchanged.
    if (!qgt::vcl::inputQuery(QGTGlobals().ProductName,
                              QStringLiteral("Enter the extension of the type you want to add"), answer)
        || answer.isEmpty())
        return;
    const QString mask = NormalizeDontCheckInMask(answer);
    // The normalized mask is searched without regard to case; an existing entry is selected
    // instead of adding a duplicate.
    const QList<QListWidgetItem *> existing = lbCheckinFiles->findItems(mask, Qt::MatchFixedString);
    if (!existing.isEmpty()) {
        selectCheckInEntry(lbCheckinFiles->row(existing.first()));
    } else {
        lbCheckinFiles->addItem(mask);
        // A new entry goes to the end and becomes the selected row.
        selectCheckInEntry(lbCheckinFiles->count() - 1);
    }
    lbCheckinFiles->setFocus();
}

void TFrmOptions::btnEditClick()
{
    const int row = currentRow(lbCheckinFiles);
    if (row < 0)
        return;
    QString answer = lbCheckinFiles->item(row)->text();
    if (!qgt::vcl::inputQuery(QGTGlobals().ProductName,
                              QStringLiteral("Enter the extension of the type you want to add"), answer)
        || answer.isEmpty())
        return;
    // The normalized answer replaces the row's text in place, keeping its position.
    lbCheckinFiles->item(row)->setText(NormalizeDontCheckInMask(answer));
    lbCheckinFilesClick();
}

void TFrmOptions::btnRemoveClick()
{
    const int row = currentRow(lbCheckinFiles);
    if (row < 0)
        return;
    // takeItem hands the item over, so it is deleted here. The refresh then clears the example if
    // nothing is selected.
    delete lbCheckinFiles->takeItem(row);
    lbCheckinFilesClick();
}

void TFrmOptions::lbCheckinFilesClick()
{
    const int row = currentRow(lbCheckinFiles);
    // Shows the example for the selected mask, or clears it when no row is selected.
    lblCheckInExample->setText(row >= 0 ? DontCheckInExample(lbCheckinFiles->item(row)->text()) : QString());
}
