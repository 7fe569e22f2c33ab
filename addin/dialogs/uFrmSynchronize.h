// TFrmSynchronize: the synchronize dialog. Every file whose local copy and
// SourceSafe copy disagree is a row of three columns - its name, what is
// wrong ("Different", "Not on local disk", "Not In Source Control") and what
// will be done ("Get Latest", "Check In and keep", "Add") - read from the
// item alone; what really happens to each file is the synchronize
// operation's decision. The user ticks rows and runs the operation through
// the frame's O&K and A&pply; files checked in stay checked out.
//
// Made by the form factory (CreateSynchronize) without a project. The widths
// of the three text columns are stored with the placement. Ownership and
// errors as TFrmFileList.
#pragma once

#include "dialogs/uFrmFileList.h"

class THQGTListbox;

// The status and operation columns of an item's row.
QString SynchronizeStatusText(TQGTItem &item);
QString SynchronizeOperationText(TQGTItem &item);

class TFrmSynchronize : public TFrmFileList {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmSynchronize")
public:
    explicit TFrmSynchronize(QWidget *owner = nullptr);
    ~TFrmSynchronize() override;

    void LoadWindowSettings() override;
    void SaveWindowSettings() override;

    void FillList() override;
    // "Project is already synchronized"; never opens on an empty list.
    bool ConfirmEmpty() override;
    // As the frame, then files checked in are kept checked out.
    void Init(TQGTItems *items, TQGTExecute *operation) override;
    // The opener's preselection does not apply here.
    void CheckItems(TQGTItems *items) override;
    void RunAll() override;
    void RunOne(int row) override;
    // O&K, A&pply and the select-all captions; the status bar stays as it is.
    void UpdateStatus() override;

    // The row text of an item: name, status and operation, tab-separated.
    static QString RowText(TQGTItem &item);

    THQGTListbox *vlbFileList;

    static QString AlreadySynchronizedText() { return QStringLiteral("Project is already synchronized"); }

protected:
    TQGTListBox *CheckList() override;
    // The Name field of the row.
    QString RowName(int row) override;
};
