// The General page of the options dialog: synchronisation when a project
// opens and closes, the viewers, and the shortcuts of four operations.
#include "uFrmOptions.h"

#include "dialogs/QGTHotKey.h"
#include "dialogs/uFrmOptionsControls.h"
#include "settings/uRegOptions.h"
#include "vcl/Named.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The operations whose shortcuts the General page edits, in the order of the
// stored entries "ShortCut0".."ShortCut3".
const QStringList OperationChoices{QStringLiteral("Get Latest Version"), QStringLiteral("Check In"),
                                   QStringLiteral("Check Out"), QStringLiteral("Undo Check Out")};

// Pairs of caption and pattern separated by "|": "Exe Files (*.exe)" with *.exe and "All Files
// (*.*)" with *.*.
const QString ExeFilter = QStringLiteral("Exe Files (*.exe)|*.exe|All Files (*.*)|*.*");

} // namespace

using namespace qgt::options;
using qgt::vcl::named;

// Builds the Synchronize, Viewers and Short Cuts groups into the dialog's members and connects
// them. One hotkey editor serves all four operations, switched by the operation combo.
QWidget *TFrmOptions::buildGeneralPage()
{
    auto *page = named(new QWidget, "tsGeneral");
    gbSynchronize = named(new QGroupBox(QStringLiteral("&Synchronize ")), "gbSynchronize");
    chkbSynchOnOpen = checkBox(
        "chkbSynchOnOpen", QStringLiteral("Synchronize when &opening project"),
        QStringLiteral(
            "When a project is opened, Quillgate will check if there are new files or changed files, and will let you synchronize them"));
    chkbSyncOnClose =
        checkBox("chkbSyncOnClose", QStringLiteral("Synchronize when &closing project"),
                 QStringLiteral(
                     "When a project is closed, Quillgate will check if there are checked out files or changed files"));
    auto *sync = new QVBoxLayout(gbSynchronize);
    sync->addWidget(chkbSynchOnOpen);
    sync->addWidget(chkbSyncOnClose);

    gbViewers = named(new QGroupBox(QStringLiteral("&Viewers ")), "gbViewers");
    edAsciiViewer = named(new QLineEdit, "edAsciiViewer");
    edAsciiViewer->setToolTip(QStringLiteral("Path to a viewer that will be used to show ASCII files"));
    lblAsciiViewer = labelFor("lblAsciiViewer", QStringLiteral("&Ascii Viewer:"), edAsciiViewer);
    btnBrowseAscii = button("btnBrowseAscii", QStringLiteral("&Browse.."));
    chkbUseInternalDiff = checkBox("chkbUseInternalDiff", QStringLiteral("Use &internal difference viewer"),
                                   QStringLiteral("Use Quillgate's difference viewer to show file differences"));
    edDiffViewer = named(new QLineEdit, "edDiffViewer");
    edDiffViewer->setToolTip(QStringLiteral("Path to viewer that will be used to show file differences"));
    lblDiffViewer = labelFor("lblDiffViewer", QStringLiteral("&Difference Viewer:"), edDiffViewer);
    btnBrowseDiff = button("btnBrowseDiff", QStringLiteral("B&rowse.."));
    auto *viewers = new QGridLayout(gbViewers);
    viewers->addWidget(lblAsciiViewer, 0, 0);
    viewers->addWidget(edAsciiViewer, 1, 0);
    viewers->addWidget(btnBrowseAscii, 1, 1);
    viewers->addWidget(chkbUseInternalDiff, 2, 0, 1, 2);
    viewers->addWidget(lblDiffViewer, 3, 0);
    viewers->addWidget(edDiffViewer, 4, 0);
    viewers->addWidget(btnBrowseDiff, 4, 1);

    gbShortCuts = named(new QGroupBox(QStringLiteral("S&hort Cuts ")), "gbShortCuts");
    cboxOperation = choiceList("cboxOperation", OperationChoices,
                               QStringLiteral("Set keyboard shortcuts for most used operations"));
    lblOperation = labelFor("lblOperation", QStringLiteral("O&peration:"), cboxOperation);
    hkeyOperation = named(new TQGTHotKey, "hkeyOperation");
    auto *shortCuts = new QHBoxLayout(gbShortCuts);
    shortCuts->addWidget(lblOperation);
    shortCuts->addWidget(cboxOperation, 1);
    shortCuts->addWidget(hkeyOperation, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(gbSynchronize);
    layout->addWidget(gbViewers);
    layout->addWidget(gbShortCuts);
    layout->addStretch();

    connect(cboxOperation, &QComboBox::currentIndexChanged, this, [this] { cboxOperationChange(); });
    // Leaving the hotkey editor stores its key into the current operation's slot.
    connect(hkeyOperation, &TQGTHotKey::exited, this, [this] { hkeyOperationExit(); });
    connect(chkbUseInternalDiff, &QCheckBox::toggled, this, [this] { chkbUseInternalDiffClick(); });
    connect(btnBrowseAscii, &QPushButton::clicked, this, [this] { btnBrowseAsciiClick(); });
    connect(btnBrowseDiff, &QPushButton::clicked, this, [this] { btnBrowseDiffClick(); });
    return page;
}

void TFrmOptions::LoadGeneral()
{
    chkbSynchOnOpen->setChecked(m_options->ReadSyncOnOpen());
    chkbSyncOnClose->setChecked(m_options->ReadSyncOnClose());
    edAsciiViewer->setText(m_options->ReadTextViewer());
    const QString diffViewer = m_options->ReadDiffViewer();
    edDiffViewer->setText(diffViewer);
    // An empty stored path means the internal viewer is in use.
    chkbUseInternalDiff->setChecked(diffViewer.isEmpty());
    // Called directly because setChecked emits toggled only when the state changes, and the edit's
    // state must match either way.
    chkbUseInternalDiffClick();
    for (int index = 0; index < OperationChoices.size(); ++index)
        cboxOperation->setItemData(index, m_options->ReadShortCut(index));
    cboxOperation->setCurrentIndex(0);
    // Called directly since index 0 may already be current, in which case no signal fires to load
    // the hotkey editor.
    cboxOperationChange();
}

void TFrmOptions::SaveGeneral()
{
    m_options->WriteSyncOnOpen(chkbSynchOnOpen->isChecked());
    m_options->WriteSyncOnClose(chkbSyncOnClose->isChecked());
    m_options->WriteTextViewer(edAsciiViewer->text());
    // With the internal viewer chosen, an empty path is saved. Otherwise the trimmed path is
    // saved, so a blank external path reads back next time as the internal viewer.
    m_options->WriteDiffViewer(chkbUseInternalDiff->isChecked() ? QString() : edDiffViewer->text().trimmed());
    for (int index = 0; index < OperationChoices.size(); ++index)
        m_options->WriteShortCut(index, cboxOperation->itemData(index).toInt());
}

void TFrmOptions::cboxOperationChange()
{
    const int index = cboxOperation->currentIndex();
    // With no operation current, the editor shows 0.
    hkeyOperation->setHotKey(index < 0 ? 0 : cboxOperation->itemData(index).toInt());
}

void TFrmOptions::hkeyOperationExit()
{
    const int index = cboxOperation->currentIndex();
    if (index >= 0)
        cboxOperation->setItemData(index, hkeyOperation->HotKey());
}

void TFrmOptions::chkbUseInternalDiffClick()
{
    const bool internal = chkbUseInternalDiff->isChecked();
    lblDiffViewer->setEnabled(!internal);
    edDiffViewer->setEnabled(!internal);
    // The edit is disabled and painted in button-face grey while the internal viewer is used.
    setGreyed(edDiffViewer, internal);
}

void TFrmOptions::btnBrowseAsciiClick()
{
    const QStringList chosen = qgt::vcl::openFiles(QString(), QString(), ExeFilter, false);
    if (!chosen.isEmpty())
        edAsciiViewer->setText(chosen.first());
}

void TFrmOptions::btnBrowseDiffClick()
{
    const QStringList chosen = qgt::vcl::openFiles(QString(), QString(), ExeFilter, false);
    if (chosen.isEmpty())
        return;
    edDiffViewer->setText(chosen.first());
    // Choosing an external program unticks the internal option, and the toggled signal then
    // re-enables the path edit.
    chkbUseInternalDiff->setChecked(false);
}
