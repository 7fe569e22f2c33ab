#include "uFrmCheckIn.h"

#include "dialogs/uQGTFormFactory.h"
#include "settings/uFlags.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

TQGTFormPtr<TFrmFileList> TQGTFormFactory::CreateFileListCheckIn(TQGTProject *project)
{
    return CreateForm<TFrmFileListCheckin>(ApplicationOwner(), project);
}

TFrmFileListCheckin::TFrmFileListCheckin(QWidget *owner, TQGTProject *project) : TFrmFileListComment(owner, project)
{
    setObjectName(QStringLiteral("FrmFileListCheckin"));
    setWindowTitle(QStringLiteral("Check In"));
    chkbKeepCheckedOut = new QCheckBox(QStringLiteral("&Keep checked out"), pnlListox);
    chkbKeepCheckedOut->setObjectName(QStringLiteral("chkbKeepCheckedOut"));
    // Above the comment's label.
    ListAreaLayout()->insertWidget(ListAreaLayout()->indexOf(lblComment), chkbKeepCheckedOut);
    connect(chkbKeepCheckedOut, &QCheckBox::clicked, this, [this] { chkbKeepCheckedOutClick(); });
}

TFrmFileListCheckin::~TFrmFileListCheckin() = default;

void TFrmFileListCheckin::chkbKeepCheckedOutClick()
{
    if (FFlags)
        FFlags->KeepCheckedOut = chkbKeepCheckedOut->isChecked() ? kKeepCheckedOut : kReleaseCheckOut;
}
