/*
 * Shows a VCL-style question in one of two ways. With a UI responder installed, the responder gets
 * the caption, the text and the packed flags, and its result is returned as it is. Otherwise a
 * modal QMessageBox gets one Qt standard button for each bit set in the button set, added in
 * kButtons order, and the button clicked is mapped back to its modal result.
 */
#include "MessageDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace qgt::vcl {

namespace {

QMessageBox::Icon iconOf(MsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    }
    // Reached only for a type value that is none of the four listed.
    return QMessageBox::NoIcon;
}

// Each button of the set with its standard Qt button and the result it gives.
struct ButtonRow {
    int button;
    QMessageBox::StandardButton standard;
    int result;
};

// Buttons are added in this row order, whatever order the bits are given in.
constexpr ButtonRow kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::YesAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
};

} // namespace

int messageDlg(const QString &text, const QString &caption, MsgDlgType type, int buttons)
{
    if (UiResponder *responder = uiResponder()) {
        UiRequest request;
        request.kind = UiRequest::MessageBox;
        request.caption = caption;
        request.text = text;
        request.flags = messageDlgFlags(type, buttons);
        return responder->respond(request).result;
    }
    // modalOwner comes before the active window as the parent; when both are null, the box has no
    // parent.
    QWidget *parent = modalOwner() ? modalOwner() : QApplication::activeWindow();
    QMessageBox box(iconOf(type), caption, text, QMessageBox::NoButton, parent);
    std::vector<std::pair<QAbstractButton *, int>> results;
    for (const ButtonRow &row : kButtons) {
        if (!(buttons & row.button))
            continue;
        QPushButton *added = box.addButton(row.standard);
        // Qt has no plain "All" button; its "Yes to All" button stands in, relabelled.
        if (row.button == mbAll)
            added->setText(QStringLiteral("&All"));
        // The pairs let the clicked button be matched by pointer after exec.
        results.emplace_back(added, row.result);
    }
    box.exec();
    // Example: with mbYes | mbNo, clicking No returns mrNo. If the box closes without one of the
    // added buttons, nothing matches and mrCancel is returned.
    for (const auto &[button, result] : results)
        if (box.clickedButton() == button)
            return result;
    return mrCancel;
}

} // namespace qgt::vcl
