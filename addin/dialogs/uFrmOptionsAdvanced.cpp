// The Advanced page of the options dialog: hints, the editor integration,
// the interval of the update check, and when the comment dialog shows.
#include "uFrmOptions.h"

#include "dialogs/uFrmOptionsControls.h"
#include "settings/uRegOptions.h"
#include "vcl/Application.h"
#include "vcl/Named.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>

using namespace qgt::options;
using qgt::vcl::named;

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
