/*
 * Builds the shared frame of the file-list dialogs: the right-hand buttons, the list area, a
 * folding Advanced group box and a status bar, while the derived dialog supplies the check list
 * through CheckList and hooks it in with AttachCheckList. Init has to come first: it stores the
 * items, the operation and its flags and calls FillList, and the run handlers return early until
 * items, operation and list all exist. Ticking goes through CheckWithCompanions or CheckItems,
 * which also tick companion rows when associations are enabled, and the handlers finish with
 * UpdateStatus so the status text, the run buttons and the select-all toggle stay in step. O&K
 * drops the unticked items and runs the rest through RunAll, while A&pply walks the ticked rows
 * through RunOne and asks about each failure.
 */
#include "uFrmFileList.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmAdvanced.h"
#include "operations/uQGTExecute.h"
#include "sourcesafe/uQGTAssoc.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/Hourglass.h"
#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QAction>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Sets the object name and hands back the same pointer, so a widget can be created and named in
// one expression.
template <class T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QPushButton *button(const char *name, const QString &caption, const QString &hint)
{
    auto *b = named(new QPushButton(caption), name);
    // Auto-default is off so that a button does not take Enter just because it has focus; only
    // btnOKToAll is made the default below.
    b->setAutoDefault(false);
    // An empty hint, as for Cancel, leaves the button with no tooltip.
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// The message of whatever a file run raised.
QString messageOf(std::exception_ptr error)
{
    // Rethrowing is the only way to get at the typed exception; a std::exception yields its what()
    // text, and anything else yields fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

TFrmFileList::TFrmFileList(QWidget *owner, TQGTProject *project)
    : TQGTForm(owner), FProject(project), FAssoc(QGTFactory().CreateAssoc())
{
    setObjectName(QStringLiteral("FrmFileList"));
    buildFrame();
    resize(440, 300);
}

TFrmFileList::~TFrmFileList() = default;

void TFrmFileList::buildFrame()
{
    btnOKToAll =
        button("btnOKToAll", QStringLiteral("O&K"), QStringLiteral("Perform the operation and close this window"));
    btnOKToAll->setDefault(true);
    btnOK =
        button("btnOK", QStringLiteral("A&pply"), QStringLiteral("Perform the operation and leave the window open"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"), QString());
    btnSelectAll = button("btnSelectAll", SelectAllCaption(), QStringLiteral("Select/Clear all checkboxes"));
    btnAdvanced = button("btnAdvanced", QStringLiteral("A&dvanced.."),
                         QStringLiteral("Show advanced settings for this operation"));
    btnAdvanced->hide(); // until a panel is attached

    pnlRight = named(new QWidget, "pnlRight");
    m_rightButtons = new QVBoxLayout(pnlRight);
    m_rightButtons->setContentsMargins(6, 6, 6, 6);
    for (QPushButton *b : {btnOKToAll, btnOK, btnCancel, btnSelectAll, btnAdvanced})
        m_rightButtons->addWidget(b);
    // The stretch stays last so the buttons pack at the top; AddRightButton inserts just before
    // it.
    m_rightButtons->addStretch(1);

    pnlTop = named(new QWidget, "pnlTop");
    lblFiles = named(new QLabel(QStringLiteral("&Files")), "lblFiles");
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 6, 0, 2);
    top->addWidget(lblFiles);
    pnlListox = named(new QWidget, "pnlListox");
    m_listArea = new QVBoxLayout(pnlListox);
    m_listArea->setContentsMargins(0, 0, 0, 4);
    m_listArea->setSpacing(2);
    pnlLeft = named(new QWidget, "pnlLeft");
    // A fixed 5-pixel strip keeps the list away from the window's left edge.
    pnlLeft->setFixedWidth(5);

    auto *center = new QVBoxLayout;
    center->setContentsMargins(0, 0, 0, 0);
    center->setSpacing(0);
    center->addWidget(pnlTop);
    // Stretch factor 1 gives the list area all of the spare height below the label.
    center->addWidget(pnlListox, 1);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(pnlLeft);
    body->addLayout(center, 1);
    body->addWidget(pnlRight);

    gboxAdvanced = named(new QGroupBox(QStringLiteral("Advanced")), "gboxAdvanced");
    auto *advanced = new QVBoxLayout(gboxAdvanced);
    advanced->setContentsMargins(4, 4, 4, 4);
    // Stays hidden until btnAdvancedClick folds it out.
    gboxAdvanced->hide();

    sbarStatus = named(new TStatusBar, "sbarStatus");
    sbarStatus->setSimplePanel(true);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // Only the body stretches, so the advanced box and the status bar keep their own heights.
    main->addLayout(body, 1);
    main->addWidget(gboxAdvanced);
    main->addWidget(sbarStatus);

    popupFileList = named(new TPopupMenu(this), "popupFileList");
    popupSelectAll = named(popupFileList->addAction(SelectAllCaption()), "popupSelectAll");
    popupInvertSelection = named(popupFileList->addAction(QStringLiteral("&Invert Selection")), "popupInvertSelection");
    popupInvertSelection->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The shortcut works whenever the dialog is active, not only in the menu.
    addAction(popupInvertSelection);

    connect(btnOKToAll, &QPushButton::clicked, this, [this] { btnOKToAllClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Cancel closes the dialog without touching the items or running anything.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrCancel); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnAdvanced, &QPushButton::clicked, this, [this] { btnAdvancedClick(); });
    connect(popupSelectAll, &QAction::triggered, this, [this] { btnSelectAllClick(); });
    connect(popupInvertSelection, &QAction::triggered, this, [this] { popupInvertSelectionClick(); });
}

// With the five standard buttons and the stretch, count() is 6, so the new button goes to index 5,
// after A&dvanced.. and above the stretch.
void TFrmFileList::AddRightButton(QPushButton *b) { m_rightButtons->insertWidget(m_rightButtons->count() - 1, b); }

void TFrmFileList::AttachCheckList(TQGTListBox *list)
{
    list->setPopupMenu(popupFileList);
    // Each click on a check box goes through CheckListClicked, so its companions follow it.
    connect(list, &TQGTListBox::clickCheck, this, [this] { CheckListClicked(); });
}

void TFrmFileList::CheckListClicked()
{
    TQGTListBox *list = CheckList();
    // -1 covers both a missing list and a list that has no current row.
    const int row = list ? list->currentRow() : -1;
    // A greyed row is done; clicking it leaves its companions alone.
    if (row < 0 || !list->ItemEnabled(row)) {
        UpdateStatus();
        return;
    }
    // The row's new state is passed on so that its companions take the same state.
    CheckWithCompanions(row, list->Checked(row));
}

// --- ticking ----------------------------------------------------------------

int TFrmFileList::CheckedCount()
{
    TQGTListBox *list = CheckList();
    return list ? list->ChkCount() : 0;
}

void TFrmFileList::UpdateStatus()
{
    const int checked = CheckedCount();
    const int rows = CheckList() ? CheckList()->count() : 0;
    sbarStatus->setSimpleText(QString::number(checked) + QStringLiteral(" Selected Files"));
    btnOKToAll->setEnabled(checked > 0);
    btnOK->setEnabled(checked > 0);
    // The button offers Select All while any row is unticked: 3 of 5 ticked gives Select All, 5 of
    // 5 gives Clear All, and an empty list gives Select All.
    SetSelectAllMode(checked < rows || rows == 0);
}

// The mode is kept as the dynamic property "Tag" on the button; until SetSelectAllMode sets it,
// the property is invalid and reads as false.
bool TFrmFileList::GetSelectAllMode() { return btnSelectAll->property("Tag").toBool(); }

void TFrmFileList::SetSelectAllMode(bool selectAll)
{
    btnSelectAll->setProperty("Tag", selectAll);
    const QString caption = selectAll ? SelectAllCaption() : ClearAllCaption();
    btnSelectAll->setText(caption);
    // The pop-up entry always shows the same caption as the button.
    popupSelectAll->setText(caption);
}

void TFrmFileList::CheckAll(bool checked)
{
    TQGTListBox *list = CheckList();
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row)
        list->setChecked(row, checked);
}

void TFrmFileList::InvertChecks()
{
    TQGTListBox *list = CheckList();
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row)
        list->setChecked(row, !list->Checked(row)); // a disabled row ignores it
}

void TFrmFileList::CheckWithCompanions(int row, bool checked)
{
    TQGTListBox *list = CheckList();
    // An out-of-range row changes nothing, but the status is still refreshed.
    if (list && row >= 0 && row < list->count()) {
        list->setChecked(row, checked);
        if (FAssoc->AssocEnabled()) {
            QStringList companions;
            FAssoc->CompanionFiles(RowName(row), companions);
            for (const QString &companion : companions) {
                // Each companion costs one linear scan of the rows, using the case-insensitive
                // match.
                const int other = IndexOfRowName(companion);
                if (other >= 0)
                    list->setChecked(other, checked);
            }
        }
    }
    UpdateStatus();
}

void TFrmFileList::CheckItems(TQGTItems *items)
{
    TQGTListBox *list = CheckList();
    if (!list || !items)
        return;
    // The rows by name, once: ticking n items with their companions costs
    // n lookups rather than n scans of the list.
    QHash<QString, int> rows;
    rows.reserve(list->count());
    // Walking from the end lets earlier rows overwrite later ones: with "a.cpp" at row 5 and
    // "A.CPP" at row 2, row 5 goes in first and row 2 then replaces it.
    for (int row = list->count() - 1; row >= 0; --row)
        rows.insert(RowName(row).toCaseFolded(), row); // the first row of a name wins, as in IndexOfRowName
    auto rowOf = [&rows](const QString &name) { return rows.value(name.toCaseFolded(), -1); };
    const bool companionsToo = FAssoc->AssocEnabled();
    for (int i = 0; i < items->ItemCount(); ++i) {
        // Items are matched by the text their row would show, so an item that has no row is
        // skipped.
        const int row = rowOf(DisplayTextOf(items->ItemAt(i)));
        if (row < 0)
            continue;
        list->setChecked(row, true);
        if (!companionsToo)
            continue;
        QStringList companions;
        FAssoc->CompanionFiles(RowName(row), companions);
        for (const QString &companion : companions)
            if (const int other = rowOf(companion); other >= 0)
                list->setChecked(other, true);
    }
    // The first ticked row may also be one that was ticked before this call.
    for (int row = 0; row < list->count(); ++row) {
        if (list->Checked(row)) {
            list->setCurrentRow(row);
            list->setTopIndex(row);
            break;
        }
    }
    UpdateStatus();
}

void TFrmFileList::btnSelectAllClick()
{
    // In select-all mode every row gets ticked; otherwise every row gets cleared.
    CheckAll(GetSelectAllMode());
    UpdateStatus();
    if (CheckList())
        CheckList()->setFocus();
}

void TFrmFileList::popupInvertSelectionClick()
{
    InvertChecks();
    UpdateStatus();
    if (CheckList())
        CheckList()->setFocus();
}

QString TFrmFileList::RowName(int row)
{
    TQGTListBox *list = CheckList();
    return list ? list->RowText(row) : QString();
}

int TFrmFileList::IndexOfRowName(const QString &name)
{
    TQGTListBox *list = CheckList();
    if (!list)
        return -1;
    // Paths of SourceSafe and of the IDE compare without regard to letter case.
    for (int row = 0; row < list->count(); ++row)
        if (RowName(row).compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QString TFrmFileList::DisplayTextOf(TQGTItem *item)
{
    if (!item)
        return QString();
    // A SourceSafe path takes precedence: the path "/Proj/a.cpp" gives "$/Proj/a.cpp", and only an
    // item with an empty path shows its local name.
    return item->GetItemPath().isEmpty() ? item->GetLocalName() : QStringLiteral("$") + item->GetItemPath();
}

QString TFrmFileList::ItemName(TQGTItem *item)
{
    if (!item)
        return QString();
    const QString local = item->GetLocalName();
    // This is the reverse preference of DisplayTextOf: the local name comes first, and the
    // $-prefixed SourceSafe path is used only when it is empty.
    return local.isEmpty() ? QStringLiteral("$") + item->GetItemPath() : local;
}

// --- initialisation ---------------------------------------------------------

void TFrmFileList::Init(TQGTItems *items, TQGTExecute *operation)
{
    FItems = items;
    FExecute = operation;
    // The flags live inside the operation; a null operation leaves FFlags null.
    FFlags = operation ? &operation->GetFlags() : nullptr;
    // A panel attached before Init gets the flags here, and one attached later gets them at the
    // end of SetAdvancedPanel.
    if (FAdvancedPanel)
        FAdvancedPanel->SetFlags(FFlags);
    FillList();
    UpdateStatus();
}

void TFrmFileList::AdvancedChanged(TFlags *flags) { FFlags = flags; }

void TFrmFileList::showEvent(QShowEvent *event)
{
    // The opener ticks rows after Init; the status line follows them.
    UpdateStatus();
    TQGTForm::showEvent(event);
}

// --- the advanced panel -------------------------------------------------------

void TFrmFileList::SetAdvancedPanel(TQGTFormPtr<TFrmAdvanced> panel) { SetAdvancedPanel(panel.release()); }

void TFrmFileList::SetAdvancedPanel(TFrmAdvanced *panel)
{
    if (!panel)
        return;
    btnAdvanced->show();
    FAdvancedPanel = panel;
    // The callback captures this, and the panel becomes a child of the dialog just below.
    panel->setOnChange([this](TFlags *flags) { AdvancedChanged(flags); });
    // The box holds the panel at its designed height, so what the panel
    // stores of its size is what it gets back next time.
    const int height = std::max(panel->height(), panel->minimumSizeHint().height());
    // Qt::Widget makes the panel a plain child of the box rather than a separate window.
    panel->setParent(gboxAdvanced, Qt::Widget);
    panel->setFixedHeight(height);
    gboxAdvanced->layout()->addWidget(panel);
    // Shown inside the still hidden box, so that the box's size counts it.
    panel->show();
    // The height hint is taken while the panel is visible inside the box, so it includes the
    // panel's fixed height.
    gboxAdvanced->setFixedHeight(gboxAdvanced->sizeHint().height());
    if (FFlags)
        panel->SetFlags(FFlags);
}

void TFrmFileList::btnAdvancedClick()
{
    if (!FAdvancedPanel)
        return;
    // Disabling the button stops the window from growing twice; SaveWindowSettings turns it back
    // on.
    btnAdvanced->setEnabled(false);
    // The window grows by the box's height so the list keeps its size.
    resize(width(), height() + gboxAdvanced->height());
    gboxAdvanced->show();
    FAdvancedPanel->show();
}

void TFrmFileList::SaveWindowSettings()
{
    // The stored height is the dialog's own; the panel folds out on request.
    if (!gboxAdvanced->isHidden()) {
        const int panelHeight = gboxAdvanced->height();
        gboxAdvanced->hide();
        // Activating the layout makes the hidden box give up its space before the window shrinks.
        layout()->activate();
        // For example, a 300-pixel dialog that grew to 420 for a 120-pixel box goes back to 300
        // before its placement is stored.
        resize(width(), height() - panelHeight);
        btnAdvanced->setEnabled(true);
    }
    TQGTForm::SaveWindowSettings();
}

// --- running ------------------------------------------------------------------

void TFrmFileList::btnOKToAllClick()
{
    TQGTListBox *list = CheckList();
    if (!list || !FItems || !FExecute)
        return;
    {
        // The inner scope ends the hourglass before done closes the dialog.
        qgt::vcl::HourglassGuard hourglass;
        // Deleting from the back keeps the indexes of the rows still to be visited valid, and rows
        // beyond the item count are left alone.
        for (int row = list->count() - 1; row >= 0; --row)
            if (!list->Checked(row) && row < FItems->ItemCount())
                FItems->DeleteItem(row);
        // The operation gets the pruned list, so RunAll sees only the ticked files.
        FExecute->AssignFiles(FItems);
        // The dialog is hidden during the run and only closed once it ends.
        hide();
        try {
            RunAll();
        } catch (...) {
            done(qgt::vcl::mrOk); // O&K closes however the run ended
            throw;
        }
    }
    // Reached only when RunAll returned normally.
    done(qgt::vcl::mrOk);
}

void TFrmFileList::btnOKClick()
{
    TQGTListBox *list = CheckList();
    if (!list || !FItems || !FExecute)
        return;
    {
        qgt::vcl::HourglassGuard hourglass;
        FExecute->AssignFiles(FItems);
        // BeforeRun is called once, before the first row, and not per file.
        FExecute->BeforeRun();
        bool goOn = true;
        // The walk stops as soon as the user answers No after a failure.
        for (int row = 0; row < list->count() && goOn; ++row) {
            if (list->Checked(row))
                applyRow(row, goOn);
        }
    }
    // The processed rows are unticked now; the status and buttons say so.
    UpdateStatus();
    // Files may already have been processed, so the button now reads Close.
    btnCancel->setText(QStringLiteral("&Close"));
}

void TFrmFileList::applyRow(int row, bool &goOn)
{
    TQGTListBox *list = CheckList();
    // Looked at before the row becomes current: making it current scrolls
    // it just into sight, the walk puts it at the top.
    const bool visible = rowWhollyVisible(row);
    list->setCurrentRow(row);
    if (!visible)
        list->setTopIndex(row);
    try {
        RunOne(row);
        list->setChecked(row, false);
        // A row that succeeded is unticked and greyed, so later clicks and Apply runs leave it
        // alone.
        list->setItemEnabled(row, false);
    } catch (...) {
        // The failed row stays ticked, so it can be tried again.
        TQGTItem *item = row < FItems->ItemCount() ? FItems->ItemAt(row) : nullptr;
        const QString question = ItemName(item) + QStringLiteral("\r") + messageOf(std::current_exception())
                                 + QStringLiteral("\r") + ContinueQuestion();
        // Yes continues with the next ticked row, and No ends the walk.
        goOn = qgt::vcl::messageBox(question, QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONSTOP)
               == qgt::vcl::mrYes;
    }
    // The walk runs without returning to the event loop, so repainting shows the greyed row now,
    // and raise brings the dialog back in front.
    repaint();
    raise();
}

bool TFrmFileList::rowWhollyVisible(int row)
{
    TQGTListBox *list = CheckList();
    const int top = list->TopIndex();
    // The probe sits half a row above the bottom edge; for a height of 200 and a row height of 16
    // it looks at y = 192.
    int bottom = list->ItemAtPos(QPoint(1, list->height() - list->RowHeight(row) / 2));
    if (bottom < 0)
        bottom = list->count() - 1; // the rows end above the list's bottom
    return row >= top && row <= bottom;
}
