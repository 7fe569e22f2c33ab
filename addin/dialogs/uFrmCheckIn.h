// TFrmFileListCheckin: the Check In dialog: the comment dialog with "&Keep
// checked out", which writes the keep field of the operation's flag set on
// every click (checked in and kept, or released).
// Made by the form factory (CreateFileListCheckIn); ownership as
// TFrmFileList.
#pragma once

#include "dialogs/uFrmFileListComment.h"

class QCheckBox;

class TFrmFileListCheckin : public TFrmFileListComment {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmCheckIn")
public:
    static constexpr int kKeepCheckedOut = 0x20000;
    static constexpr int kReleaseCheckOut = 0x10000;

    explicit TFrmFileListCheckin(QWidget *owner = nullptr, TQGTProject *project = nullptr);
    ~TFrmFileListCheckin() override;

    // The box was clicked (or set as a click would).
    void chkbKeepCheckedOutClick();

    QCheckBox *chkbKeepCheckedOut;
};
