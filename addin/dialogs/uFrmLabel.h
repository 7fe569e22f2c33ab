// TFrmLabel: puts a label on a SourceSafe item. It shows the item's path and
// the last label found in its history; "&OK" (enabled while a label is
// typed) attaches the label with the comment and closes the dialog. An error
// from SourceSafe leaves the dialog open and reaches the exception handling.
// The status line at the bottom shows the hint of the control under the
// mouse; "Last Label:" shows that label's comment.
//
// Made by the form factory (CreateLabel); shown modally and freed by its
// opener.
#pragma once

#include "dialogs/uQGTForm.h"
#include "SSAuto.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TStatusBar;

class TFrmLabel : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmLabel")
public:
    TFrmLabel(QWidget *owner, const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmLabel() override;

    bool DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) override;

    // Labels the item and closes with OK.
    void OkClick();
    // "&OK" follows whether a label is typed.
    void UpdateOk();
    // The comment of the last label (the label's own, else the version's).
    QString LastLabelComment() const;

    QLineEdit *edItem = nullptr;
    QLineEdit *edLabel = nullptr;
    QLabel *lblLastLabel = nullptr;
    QPlainTextEdit *memoComment = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TStatusBar *sbarStatus = nullptr;

private:
    void findLastLabel();

    std::shared_ptr<IVSSItem> m_item;
    std::shared_ptr<IVSSDatabase> m_database;
    std::shared_ptr<IVSSVersion> m_lastLabel; // the version of the last label, or none
};
