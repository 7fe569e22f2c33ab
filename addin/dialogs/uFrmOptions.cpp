#include "uFrmOptions.h"
#include "vcl/Named.h"

#include "core/uQGTGlobals.h"
#include "dialogs/QGTHotKey.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmAssociate.h"
#include "dialogs/uOptionsRules.h"
#include "dialogs/uQGTFormFactory.h"
#include "diffview/uSyntaxLines.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"
#include "settings/uRegDiffView.h"
#include "settings/uRegIDE.h"
#include "settings/uRegIntl.h"
#include "settings/uRegOptions.h"
#include "vcl/Application.h"
#include "vcl/Font.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QString ActivePageValue = QStringLiteral("ActivePage");

// The operations whose shortcuts the General page edits, in the order of the
// stored entries "ShortCut0".."ShortCut3".
const QStringList OperationChoices{QStringLiteral("Get Latest Version"), QStringLiteral("Check In"),
                                   QStringLiteral("Check Out"), QStringLiteral("Undo Check Out")};

// The events of the colour list, in the order of their sample lines.
const QStringList EventChoices{QStringLiteral("Changed Line"), QStringLiteral("Deleted Line"),
                               QStringLiteral("Inserted Line")};

// The sample lines and their kinds; a line's text starts at its sixth
// character, after the line number.
const QStringList SampleLines{
    QStringLiteral("1    type"), QStringLiteral("2      TForm1 = class(TForm) {Changed Line}"),
    QStringLiteral("3        Button1: TButton; {Deleted Line}"),
    QStringLiteral("4        procedure Click; //Inserted Line"), QStringLiteral("5      end;")};
constexpr TDiffLineKind SampleKinds[] = {dkUnchanged, dkChanged, dkDeleted, dkInserted, dkUnchanged};
constexpr int kSampleTextStart = 5;
constexpr int kSampleRowHeight = 16;

const QString ExeFilter = QStringLiteral("Exe Files (*.exe)|*.exe|All Files (*.*)|*.*");

using qgt::vcl::named;

QCheckBox *checkBox(const char *name, const QString &caption, const QString &hint = QString())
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
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

int currentRow(QListWidget *list)
{
    return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
}

// The standard conversion error of a text that is no whole number.
bool toWholeNumber(const QString &text, int &number)
{
    bool ok = false;
    number = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TFrmOptions::TFrmOptions(QWidget *owner)
    : TQGTForm(owner), m_options(QGTRegFactory().CreateOptionsSettings()),
      m_assocSettings(QGTRegFactory().CreateAssocSettings()), m_intl(QGTRegFactory().CreateIntlSettings()),
      m_diffView(QGTRegFactory().CreateDiffViewSettings())
{
    m_identifierBackground = QGTRegFactory().CreateIdeSettings()->IdentifierBackground();
    setObjectName(QStringLiteral("FrmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    pgcOptions = named(new QTabWidget, "pgcOptions");
    pgcOptions->addTab(buildGeneralPage(), QStringLiteral("General"));
    pgcOptions->addTab(buildAdvancedPage(), QStringLiteral("Advanced"));
    pgcOptions->addTab(buildAssociationsPage(), QStringLiteral("Associations"));
    pgcOptions->addTab(buildFilesPage(), QStringLiteral("Files"));
    pgcOptions->addTab(buildDiffViewerPage(), QStringLiteral("Difference Viewer"));
    pgcOptions->addTab(buildInternationalPage(), QStringLiteral("International"));
    // Every tab in view, and the dialog as large on every page as on the
    // largest, so that it does not change its size while the user browses.
    pgcOptions->tabBar()->setUsesScrollButtons(false);
    pgcOptions->setMinimumSize(pgcOptions->sizeHint());

    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnOK->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(pgcOptions);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize); // a dialog border
    setMinimumSize(383, 325);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrCancel); });

    LoadGeneral();
    LoadAssociations();
    LoadFiles();
    LoadInternational();
    LoadDiffViewer();
    LoadAdvanced();
}

TFrmOptions::~TFrmOptions() = default;

// ---------------------------------------------------------------------------
// Building the pages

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
    connect(hkeyOperation, &TQGTHotKey::exited, this, [this] { hkeyOperationExit(); });
    connect(chkbUseInternalDiff, &QCheckBox::toggled, this, [this] { chkbUseInternalDiffClick(); });
    connect(btnBrowseAscii, &QPushButton::clicked, this, [this] { btnBrowseAsciiClick(); });
    connect(btnBrowseDiff, &QPushButton::clicked, this, [this] { btnBrowseDiffClick(); });
    return page;
}

QWidget *TFrmOptions::buildAdvancedPage()
{
    auto *page = named(new QWidget, "tsAdvanced");
    chkbShowHints = checkBox("chkbShowHints", QStringLiteral("&Show help hints"),
                             QStringLiteral("Stop showing tips like this one!"));
    chkbEnableEI = checkBox(
        "chkbEnableEI", QStringLiteral("&Enable editor integration"),
        QStringLiteral("Don't add editor integration features like a popup-menu or the file status on the status bar"));
    chkbAutoCheck = checkBox("chkbAutoCheck", QStringLiteral("&Check for updates automatically"));
    edDays = named(new QLineEdit(QStringLiteral("14")), "edDays");
    edDays->setMaximumWidth(48);
    edDays->installEventFilter(this);
    lblEvery = labelFor("lblEvery", QStringLiteral("E&very"), edDays);
    lblDays = named(new QLabel(QStringLiteral("Days")), "lblDays");
    chkbShowCommentFromPopup =
        checkBox("chkbShowCommentFromPopup", QStringLiteral("Show comment dialog from &popup menu"));
    chkbShowCommentFromAutoCheckout =
        checkBox("chkbShowCommentFromAutoCheckout", QStringLiteral("Show comment dialog on &automatic check out"));

    auto *every = new QHBoxLayout;
    every->addSpacing(20);
    every->addWidget(lblEvery);
    every->addWidget(edDays);
    every->addWidget(lblDays);
    every->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chkbShowHints);
    layout->addWidget(chkbEnableEI);
    layout->addWidget(chkbAutoCheck);
    layout->addLayout(every);
    layout->addWidget(chkbShowCommentFromPopup);
    layout->addWidget(chkbShowCommentFromAutoCheckout);
    layout->addStretch();

    connect(chkbAutoCheck, &QCheckBox::clicked, this, [this] { chkbAutoCheckClick(); });
    return page;
}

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

QWidget *TFrmOptions::buildFilesPage()
{
    auto *page = named(new QWidget, "tsFiles");
    gbCheckinFiles = named(new QGroupBox(QStringLiteral("Do not check in these files:")), "gbCheckinFiles");
    lbCheckinFiles = plainList("lbCheckinFiles", QStringLiteral("File types that should not be checked in"));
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

    connect(lbCheckinFiles, &QListWidget::itemSelectionChanged, this, [this] { lbCheckinFilesClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    return page;
}

QWidget *TFrmOptions::buildDiffViewerPage()
{
    auto *page = named(new QWidget, "tsDiffViewer");
    gbDiffGeneral = named(new QGroupBox(QStringLiteral("&General :")), "gbDiffGeneral");
    chkbUseSyntax = checkBox("chkbUseSyntax", QStringLiteral("Use &Syntax Highlighting in difference viewer"),
                             QStringLiteral("Add syntax highlighting to files in the difference viewer"));
    chkbIgnoreSpaces = checkBox("chkbIgnoreSpaces", QStringLiteral("&Ignore Spaces\\Tabs when showing difference "),
                                QStringLiteral("Ignore small changed when comparing files"));
    chkbHighlightWords = checkBox("chkbHighlightWords", QStringLiteral("Highlight changed &words"),
                                  QStringLiteral("Mark the words that changed inside a changed line"));
    auto *general = new QVBoxLayout(gbDiffGeneral);
    general->addWidget(chkbUseSyntax);
    general->addWidget(chkbIgnoreSpaces);
    general->addWidget(chkbHighlightWords);

    gbColors = named(new QGroupBox(QStringLiteral("Col&ors: ")), "gbColors");
    cboxEvents = choiceList("cboxEvents", EventChoices,
                            QStringLiteral("What color to use for changed lines/Deleted Lines/Inserted Lines"));
    lblEvents = labelFor("lblEvents", QStringLiteral("E&vent:"), cboxEvents);
    btnBrowseColor = button("btnBrowseColor", QStringLiteral("&Color.."));
    vlbExample = named(new TQGTListBox, "vlbExample");
    vlbExample->setCheckBoxes(false);
    lblExample = labelFor("lblExample", QStringLiteral("&Example:"), vlbExample);
    vlbExample->setListStyle(lbOwnerDrawFixed);
    auto *colors = new QGridLayout(gbColors);
    colors->addWidget(lblEvents, 0, 0);
    colors->addWidget(cboxEvents, 0, 1);
    colors->addWidget(btnBrowseColor, 0, 2);
    colors->addWidget(lblExample, 1, 0, 1, 3);
    colors->addWidget(vlbExample, 2, 0, 1, 3);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(gbDiffGeneral);
    layout->addWidget(gbColors, 1);

    vlbExample->setOnDrawItem([this](TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state) {
        drawSample(control, index, canvas, rect, state);
    });
    connect(cboxEvents, &QComboBox::currentIndexChanged, this, [this] { cboxEventsChange(); });
    connect(vlbExample, &TQGTListBox::click, this, [this] { vlbExampleClick(); });
    connect(vlbExample, &TQGTListBox::dblClick, this, [this] { btnBrowseColorClick(); });
    connect(btnBrowseColor, &QPushButton::clicked, this, [this] { btnBrowseColorClick(); });
    connect(chkbUseSyntax, &QCheckBox::toggled, this, [this] { vlbExample->viewport()->update(); });
    return page;
}

QWidget *TFrmOptions::buildInternationalPage()
{
    auto *page = named(new QWidget, "tsInternational");
    cboxIDELang = named(new QComboBox, "cboxIDELang");
    lblIDELang = labelFor("lblIDELang", QStringLiteral("&IDE Language:"), cboxIDELang);
    cboxSourceSafeLang = named(new QComboBox, "cboxSourceSafeLang");
    lblSourceSafeLang =
        labelFor("lblSourceSafeLang", QStringLiteral("Visual &SourceSafe Language:"), cboxSourceSafeLang);
    gbHelp = named(new QGroupBox(QStringLiteral("Help")), "gbHelp");
    auto *help = new QVBoxLayout(gbHelp);
    for (const QString &line :
         {QStringLiteral("If one of the following features does not work, you should use the international settings:"),
          QStringLiteral("1. Automatic checkout of  checked in files ('Delphi language')"),
          QStringLiteral("2. Viewing differences on files ('SourceSafe language')")}) {
        auto *label = new QLabel(line);
        label->setWordWrap(true);
        help->addWidget(label);
    }
    auto *layout = new QGridLayout(page);
    layout->addWidget(lblIDELang, 0, 0);
    layout->addWidget(cboxIDELang, 0, 1);
    layout->addWidget(lblSourceSafeLang, 1, 0);
    layout->addWidget(cboxSourceSafeLang, 1, 1);
    layout->addWidget(gbHelp, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    return page;
}

// ---------------------------------------------------------------------------
// Placement and pages

void TFrmOptions::LoadWindowSettings()
{
    TQGTForm::LoadWindowSettings();
    const int page = ReadWindowValue(ActivePageValue, 0);
    if (page >= 0 && page < pgcOptions->count())
        pgcOptions->setCurrentIndex(page);
}

void TFrmOptions::SaveWindowSettings()
{
    TQGTForm::SaveWindowSettings();
    WriteWindowValue(ActivePageValue, pgcOptions->currentIndex());
}

void TFrmOptions::ShowOnlyPage(int page)
{
    for (int index = 0; index < pgcOptions->count(); ++index)
        pgcOptions->setTabVisible(index, index == page);
    pgcOptions->setCurrentIndex(page);
}

void TFrmOptions::btnOKClick()
{
    // The interval must be a number before anything is written; a half-saved
    // dialog would leave the settings neither old nor new.
    if (chkbAutoCheck->isChecked() && !edDaysExit())
        return;
    // A shortcut typed and confirmed with Enter never left the editor.
    hkeyOperationExit();
    SaveGeneral();
    SaveAssociations();
    SaveFiles();
    SaveInternational();
    SaveDiffViewer();
    SaveAdvanced();
    done(qgt::vcl::mrOk);
}

bool TFrmOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edDays && event->type() == QEvent::FocusOut)
        edDaysExit();
    else if (lbCheckinFiles && watched == lbCheckinFiles->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click edits the selected entry, or adds one.
        QListWidgetItem *hit = lbCheckinFiles->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (hit)
            lbCheckinFiles->setCurrentItem(hit);
        if (currentRow(lbCheckinFiles) >= 0)
            btnEditClick();
        else
            btnAddClick();
        return true;
    }
    return TQGTForm::eventFilter(watched, event);
}

void TFrmOptions::setGreyed(QLineEdit *edit, bool greyed)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, greyed ? palette.color(QPalette::Button) : QPalette().color(QPalette::Base));
    edit->setPalette(palette);
}

// ---------------------------------------------------------------------------
// General page

void TFrmOptions::LoadGeneral()
{
    chkbSynchOnOpen->setChecked(m_options->ReadSyncOnOpen());
    chkbSyncOnClose->setChecked(m_options->ReadSyncOnClose());
    edAsciiViewer->setText(m_options->ReadTextViewer());
    const QString diffViewer = m_options->ReadDiffViewer();
    edDiffViewer->setText(diffViewer);
    chkbUseInternalDiff->setChecked(diffViewer.isEmpty());
    chkbUseInternalDiffClick();
    for (int index = 0; index < OperationChoices.size(); ++index)
        cboxOperation->setItemData(index, m_options->ReadShortCut(index));
    cboxOperation->setCurrentIndex(0);
    cboxOperationChange();
}

void TFrmOptions::SaveGeneral()
{
    m_options->WriteSyncOnOpen(chkbSynchOnOpen->isChecked());
    m_options->WriteSyncOnClose(chkbSyncOnClose->isChecked());
    m_options->WriteTextViewer(edAsciiViewer->text());
    m_options->WriteDiffViewer(chkbUseInternalDiff->isChecked() ? QString() : edDiffViewer->text().trimmed());
    for (int index = 0; index < OperationChoices.size(); ++index)
        m_options->WriteShortCut(index, cboxOperation->itemData(index).toInt());
}

void TFrmOptions::cboxOperationChange()
{
    const int index = cboxOperation->currentIndex();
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
    chkbUseInternalDiff->setChecked(false);
}

// ---------------------------------------------------------------------------
// Advanced page

void TFrmOptions::LoadAdvanced()
{
    chkbShowHints->setChecked(m_options->ReadShowHints());
    chkbEnableEI->setChecked(m_options->ReadUseEI());
    const int days = m_options->ReadCheckEvery();
    edDays->setText(QString::number(days));
    chkbAutoCheck->setChecked(days > 0);
    updateDaysEnabling();
    chkbShowCommentFromPopup->setChecked(m_options->ReadPopupComment());
    chkbShowCommentFromAutoCheckout->setChecked(m_options->ReadAutoCheckComment());
}

void TFrmOptions::SaveAdvanced()
{
    m_options->WriteShowHints(chkbShowHints->isChecked());
    m_options->WriteUseEI(chkbEnableEI->isChecked());
    int days = 0;
    if (chkbAutoCheck->isChecked())
        toWholeNumber(edDays->text(), days);
    m_options->WriteCheckEvery(chkbAutoCheck->isChecked() ? days : 0);
    m_options->WritePopupComment(chkbShowCommentFromPopup->isChecked());
    m_options->WriteAutoCheckComment(chkbShowCommentFromAutoCheckout->isChecked());
}

void TFrmOptions::chkbAutoCheckClick()
{
    updateDaysEnabling();
    // Ticked with an interval of 0 would store "never" while the box says
    // otherwise: the usual two weeks are proposed.
    int days = 0;
    if (chkbAutoCheck->isChecked() && toWholeNumber(edDays->text(), days) && days <= 0)
        edDays->setText(QStringLiteral("14"));
}

void TFrmOptions::updateDaysEnabling()
{
    const bool on = chkbAutoCheck->isChecked();
    lblEvery->setEnabled(on);
    edDays->setEnabled(on);
    lblDays->setEnabled(on);
    setGreyed(edDays, !on);
}

bool TFrmOptions::edDaysExit()
{
    int days = 0;
    if (toWholeNumber(edDays->text(), days)) {
        edDays->setText(QString::number(days));
        return true;
    }
    // The class library's conversion error, shown the way every error of an
    // event handler is; the user stays in the box to mend it.
    const QString message = u'\'' + edDays->text() + QStringLiteral("' is not a valid integer value");
    qgt::vcl::Application::instance().handleException(
        this, std::make_exception_ptr(std::invalid_argument(message.toStdString())));
    if (edDays->isVisible())
        edDays->setFocus();
    return false;
}

// ---------------------------------------------------------------------------
// Associations page

void TFrmOptions::LoadAssociations()
{
    QStringList names;
    m_assocSettings->AssocNames(names);
    const QSignalBlocker quiet(cboxMainFiles);
    cboxMainFiles->clear();
    for (const QString &name : names) {
        QStringList masks;
        m_assocSettings->ReadAssoc(name, masks);
        cboxMainFiles->addItem(name, masks);
    }
    chkbDisable->setChecked(m_assocSettings->ReadDisableAssoc());
    selectMainType(cboxMainFiles->count() > 0 ? 0 : -1);
}

void TFrmOptions::SaveAssociations()
{
    m_assocSettings->ClearAll();
    for (int index = cboxMainFiles->count() - 1; index >= 0; --index)
        m_assocSettings->WriteAssoc(cboxMainFiles->itemText(index), MasksOf(index));
    m_assocSettings->WriteDisableAssoc(chkbDisable->isChecked());
}

QStringList TFrmOptions::MasksOf(int index) const { return cboxMainFiles->itemData(index).toStringList(); }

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
    if (type.isEmpty())
        return;
    int index = cboxMainFiles->findText(type, Qt::MatchFixedString);
    if (index < 0) {
        const QSignalBlocker quiet(cboxMainFiles);
        cboxMainFiles->addItem(type, QStringList());
        index = cboxMainFiles->count() - 1;
    }
    selectMainType(index);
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
    selectMainType(cboxMainFiles->count() > 0 ? 0 : -1);
}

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
    masks << mask;
    cboxMainFiles->setItemData(index, masks);
    lbAssoc->addItem(mask);
    UpdateAssocEnabling();
}

void TFrmOptions::btnEditAssocClick()
{
    const int index = cboxMainFiles->currentIndex();
    const int row = currentRow(lbAssoc);
    if (index < 0 || row < 0)
        return;
    const QString mask = askCompanionMask(lbAssoc->item(row)->text());
    if (mask.isEmpty())
        return;
    QStringList masks = MasksOf(index);
    if (masks.contains(mask)) {
        qgt::vcl::messageBox(QStringLiteral("Association already exists!"), QGTGlobals().ProductName,
                             qgt::vcl::MB_ICONSTOP);
        return;
    }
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
    masks.removeAt(row);
    cboxMainFiles->setItemData(index, masks);
    delete lbAssoc->takeItem(row);
    UpdateAssocEnabling();
}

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

// ---------------------------------------------------------------------------
// Files page

void TFrmOptions::LoadFiles()
{
    lbCheckinFiles->clear();
    lbCheckinFiles->addItems(TRegAssoc::TextToLines(m_options->ReadDontCheckIn()));
    const TFlags flags = m_options->ReadFlags();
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
    m_options->WriteDontCheckIn(TRegAssoc::LinesToText(masks));
    TFlags flags;
    flags.UseReadOnly = chkbUseReadOnly->isChecked() ? kUseReadOnlyOn : kUseReadOnlyOff;
    flags.UnchangedFiles = UnchangedFilesChoices().ValueAt(cboxUnchanged->currentIndex());
    flags.CompareFiles = CompareFilesChoices().ValueAt(cboxCompare->currentIndex());
    flags.ReplaceFiles = ReplaceFilesChoices().ValueAt(cboxReplace->currentIndex());
    flags.SetTimeFiles = SetTimeFilesChoices().ValueAt(cboxSetLocalFilesTime->currentIndex());
    m_options->WriteFlags(flags);
}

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
    if (!qgt::vcl::inputQuery(QGTGlobals().ProductName,
                              QStringLiteral("Enter the extension of the type you want to add"), answer)
        || answer.isEmpty())
        return;
    const QString mask = NormalizeDontCheckInMask(answer);
    const QList<QListWidgetItem *> existing = lbCheckinFiles->findItems(mask, Qt::MatchFixedString);
    if (!existing.isEmpty()) {
        selectCheckInEntry(lbCheckinFiles->row(existing.first()));
    } else {
        lbCheckinFiles->addItem(mask);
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
    lbCheckinFiles->item(row)->setText(NormalizeDontCheckInMask(answer));
    lbCheckinFilesClick();
}

void TFrmOptions::btnRemoveClick()
{
    const int row = currentRow(lbCheckinFiles);
    if (row < 0)
        return;
    delete lbCheckinFiles->takeItem(row);
    lbCheckinFilesClick();
}

void TFrmOptions::lbCheckinFilesClick()
{
    const int row = currentRow(lbCheckinFiles);
    lblCheckInExample->setText(row >= 0 ? DontCheckInExample(lbCheckinFiles->item(row)->text()) : QString());
}

// ---------------------------------------------------------------------------
// Difference viewer page

void TFrmOptions::LoadDiffViewer()
{
    chkbUseSyntax->setChecked(m_diffView->ReadSyntax());
    chkbIgnoreSpaces->setChecked(m_diffView->ReadIgnoreSpaces());
    chkbHighlightWords->setChecked(m_diffView->ReadHighlightWords());
    cboxEvents->setItemData(0, m_diffView->ReadChangeColor());
    cboxEvents->setItemData(1, m_diffView->ReadDeleteColor());
    cboxEvents->setItemData(2, m_diffView->ReadInsertColor());

    // The samples in the IDE editor's font, as the viewer shows its rows.
    const std::unique_ptr<TRegIDE> ide = QGTRegFactory().CreateIdeSettings();
    QFont font(ide->EditorFontName());
    font.setPointSize(std::max(1, ide->EditorFontSize()));
    font.setStyleHint(QFont::TypeWriter);
    vlbExample->setFont(font);
    vlbExample->setItemHeight(std::max(kSampleRowHeight, QFontMetrics(font).height() + 3));
    m_sampleRows.Clear();
    vlbExample->clear();
    for (int row = 0; row < SampleLines.size(); ++row) {
        vlbExample->AddRow(SampleLines.at(row));
        m_sampleRows.Append(TDiffRow{row + 1, SampleLines.at(row).mid(kSampleTextStart), SampleKinds[row]});
    }
    m_sampleSyntax = std::make_unique<TSyntaxLines>(QStringLiteral("unit1.pas"), m_sampleRows);
    cboxEvents->setCurrentIndex(0);
    cboxEventsChange();
}

void TFrmOptions::SaveDiffViewer()
{
    m_diffView->WriteSyntax(chkbUseSyntax->isChecked());
    m_diffView->WriteIgnoreSpaces(chkbIgnoreSpaces->isChecked());
    m_diffView->WriteHighlightWords(chkbHighlightWords->isChecked());
    m_diffView->WriteChangeColor(cboxEvents->itemData(0).toInt());
    m_diffView->WriteDeleteColor(cboxEvents->itemData(1).toInt());
    m_diffView->WriteInsertColor(cboxEvents->itemData(2).toInt());
}

TDiffLineKind TFrmOptions::SampleKind(int row) const
{
    return row >= 0 && row < int(std::size(SampleKinds)) ? SampleKinds[row] : dkUnchanged;
}

QColor TFrmOptions::SampleBackground(TDiffLineKind kind) const
{
    auto colorOf = [this](int event) {
        return qgt::vcl::colorFromRgbValue(quint32(cboxEvents->itemData(event).toInt()));
    };
    switch (kind) {
    case dkChanged:
        return colorOf(0);
    case dkDeleted:
        return colorOf(1);
    case dkInserted:
        return colorOf(2);
    default:
        return m_identifierBackground;
    }
}

void TFrmOptions::cboxEventsChange()
{
    const int event = cboxEvents->currentIndex();
    if (event >= 0)
        vlbExample->setItemIndex(event + 1);
    vlbExample->viewport()->update();
}

void TFrmOptions::vlbExampleClick()
{
    const int row = vlbExample->ItemIndex();
    if (row >= 1 && row <= 3)
        cboxEvents->setCurrentIndex(row - 1);
}

void TFrmOptions::btnBrowseColorClick()
{
    const int event = cboxEvents->currentIndex();
    if (event < 0)
        return;
    QColor color = qgt::vcl::colorFromRgbValue(quint32(cboxEvents->itemData(event).toInt()));
    if (!qgt::vcl::chooseColor(QString(), color))
        return;
    cboxEvents->setItemData(event, int(qgt::vcl::rgbValueFromColor(color)));
    vlbExample->viewport()->update();
}

void TFrmOptions::drawSample(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state)
{
    canvas.save();
    canvas.setFont(control->font());
    canvas.setPen(control->palette().color(QPalette::WindowText));
    canvas.fillRect(rect, SampleBackground(SampleKind(index)));
    if (chkbUseSyntax->isChecked() && m_sampleSyntax) {
        m_sampleSyntax->PaintLine(canvas, rect, index);
    } else {
        canvas.setClipRect(rect, Qt::IntersectClip);
        canvas.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        control->RowText(index).mid(kSampleTextStart));
    }
    if (state & odSelected) {
        canvas.setClipping(false);
        canvas.setPen(QColor(0, 0, 0x80)); // navy
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
        if (control->hasFocus()) {
            QPen dotted(control->palette().color(QPalette::WindowText), 1, Qt::DotLine);
            canvas.setPen(dotted);
            canvas.drawRect(rect.adjusted(1, 1, -2, -2));
        }
    }
    canvas.restore();
}

// ---------------------------------------------------------------------------
// International page

void TFrmOptions::LoadInternational()
{
    auto fill = [](QComboBox *list, QStringList languages, const QString &stored) {
        list->clear();
        list->addItems(languages);
        const int index = list->findText(stored, Qt::MatchFixedString);
        list->setCurrentIndex(index >= 0 ? index : (list->count() > 0 ? 0 : -1));
    };
    QStringList languages;
    m_intl->IdeLanguages(languages);
    fill(cboxIDELang, languages, m_intl->IdeLanguage());
    languages.clear();
    m_intl->SourceSafeLanguages(languages);
    fill(cboxSourceSafeLang, languages, m_intl->SourceSafeLanguage());
}

void TFrmOptions::SaveInternational()
{
    // Without any language table there is no choice to store; the setting
    // stays as it is rather than naming no language at all.
    if (cboxIDELang->currentIndex() >= 0)
        m_intl->SetIdeLanguage(cboxIDELang->currentText());
    if (cboxSourceSafeLang->currentIndex() >= 0)
        m_intl->SetSourceSafeLanguage(cboxSourceSafeLang->currentText());
}

// ---------------------------------------------------------------------------

TQGTFormPtr<TFrmOptions> TQGTFormFactory::CreateOptions() { return CreateForm<TFrmOptions>(ApplicationOwner()); }
