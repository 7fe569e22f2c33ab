// TFrmShareConfirm: the small question asked before each share: "Do you want
// to share ... with ... ?", Yes or No, and for a whole project whether its
// sub-projects go too ("Recurse Directories", enabled only when the caller
// allows a recursive share).
//
// The window sizes itself to the question: the text is measured on the
// label's font (at most 500 pixels wide, wrapped below that), the window is
// 100 pixels wider than the text, and the two buttons sit side by side just
// left and right of the window's middle. A question taller than the design
// moves the buttons and the check box down rather than covering them.
//
// Ownership: made by the form factory (CreateShareConfirm); the caller owns
// and frees it.
#pragma once

#include "dialogs/uQGTForm.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TFrmShareConfirm : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmShareConfirm")
public:
    // Widest the question's label grows before it wraps, pixels.
    static constexpr int kMaxMessageWidth = 500;

    TFrmShareConfirm(QWidget *owner, bool recurseAllowed, const QString &text);
    ~TFrmShareConfirm() override;

    // Shows the question modally; `recurse` becomes whether "Recurse
    // Directories" is ticked. Returns the modal result (mrYes or mrNo).
    int ShowConfirm(bool &recurse);

    QLabel *ImageQuestion;
    QLabel *lblMsg;
    QPushButton *BtnYes;
    QPushButton *BtnNo;
    QCheckBox *ChkBoxRecurse;

public Q_SLOTS:
    void reject() override; // Escape and the close box answer No

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void arrange(const QString &text);
};
