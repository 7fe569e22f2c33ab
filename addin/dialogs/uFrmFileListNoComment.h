// TFrmFileListNoComment: the file-list dialog without a comment (Get Latest,
// Undo Check Out, Remove): the operation runs with an empty comment.
// Made by the form factory (CreateFileListNoComment); ownership as
// TFrmFileList.
#pragma once

#include "dialogs/uFrmFileListBox.h"

class TFrmFileListNoComment : public TFrmFileListBox {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmFileListNoComment")
public:
    explicit TFrmFileListNoComment(QWidget *owner = nullptr, TQGTProject *project = nullptr);
    ~TFrmFileListNoComment() override;

    void RunAll() override;
    void RunOne(int row) override;
};
