// TFrmAssociate: the small editor of one association of the options
// dialog: the main file type it belongs to, the companion mask typed by the
// user, and an example of what the association rules make of both.
//
// Made by the options dialog for one "A&dd.." or "&Edit..", shown modally
// and freed; the caller reads the typed mask from edAssoc after OK.
#pragma once

#include "dialogs/uQGTForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TQGTAssoc;

class TFrmAssociate : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAssociate")
public:
    // `mainType` (".pas") is shown and used for the example; `mask` is the
    // companion mask to start from (empty for a new one).
    TFrmAssociate(QWidget *owner, const QString &mainType, const QString &mask);
    ~TFrmAssociate() override;

    // "Form1.pas will be associated with Form1.dfm" for the typed mask.
    void UpdateExample();

    QLabel *lblAssociate = nullptr;
    QLabel *lblMain = nullptr;
    QLabel *lblWith = nullptr;
    QLineEdit *edAssoc = nullptr;
    QLabel *lblExampleCaption = nullptr;
    QLabel *lblAssocExample = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TQGTAssoc> m_assoc; // owned; computes the example only
};
