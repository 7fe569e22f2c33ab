#include "uFrmOptions.h"

#include "diffview/uSyntaxLines.h"
#include "dialogs/uFrmOptionsControls.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"
#include "settings/uRegDiffView.h"
#include "settings/uRegIDE.h"
#include "settings/uRegIntl.h"
#include "settings/uRegOptions.h"
#include "vcl/Named.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString ActivePageValue = QStringLiteral("ActivePage");

} // namespace

using qgt::options::button;
using qgt::options::currentRow;
using qgt::vcl::named;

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

TQGTFormPtr<TFrmOptions> TQGTFormFactory::CreateOptions() { return CreateForm<TFrmOptions>(ApplicationOwner()); }
