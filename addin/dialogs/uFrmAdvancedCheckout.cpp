#include "uFrmAdvancedCheckout.h"

#include "dialogs/uQGTFormFactory.h"
#include "settings/uFlags.h"

#include <QCheckBox>
#include <QGridLayout>

TQGTFormPtr<TFrmAdvanced> TQGTFormFactory::CreateAdvancedCheckOut(QWidget *owner)
{
    return CreateForm<TFrmAdvancedCheckout>(owner);
}

TFrmAdvancedCheckout::TFrmAdvancedCheckout(QWidget *owner) : TFrmAdvancedGet(owner)
{
    setObjectName(QStringLiteral("FrmAdvancedCheckout"));
    chkbAllowMultiple = new QCheckBox(QStringLiteral("Allow Multi&ple Checkouts"), this);
    chkbAllowMultiple->setObjectName(QStringLiteral("chkbAllowMultiple"));
    chkbAllowMultiple->setToolTip(QStringLiteral("Exclusive checkout of the selected files"));
    Grid()->addWidget(chkbAllowMultiple, Grid()->rowCount(), 1, 1, 2);
    // "clicked" comes from the user only; setting the box from code writes nothing.
    connect(chkbAllowMultiple, &QCheckBox::clicked, this, [this] { chkbAllowMultipleClick(); });
    resize(300, 80);
}

TFrmAdvancedCheckout::~TFrmAdvancedCheckout() = default;

void TFrmAdvancedCheckout::chkbAllowMultipleClick()
{
    if (FFlags)
        FFlags->CheckOutMode = chkbAllowMultiple->isChecked() ? kMultipleCheckouts : kExclusiveCheckout;
    Changed();
}
