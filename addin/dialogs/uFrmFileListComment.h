// TFrmFileListComment: the file-list dialog with a comment box (Check Out,
// and the base of Check In): the comment applies to every file of the run.
// Made by the form factory (CreateFileListComment); ownership as
// TFrmFileList.
#pragma once

#include "dialogs/uFrmFileListBox.h"

class QPlainTextEdit;

class TFrmFileListComment : public TFrmFileListBox {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmFileListComment")
public:
    explicit TFrmFileListComment(QWidget *owner = nullptr, TQGTProject *project = nullptr);
    ~TFrmFileListComment() override;

    void RunAll() override;
    void RunOne(int row) override;

    QString Comment() const;

    QLabel *lblComment;
    QPlainTextEdit *memoComment;
};
