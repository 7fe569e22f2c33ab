// Questions with a chosen set of buttons, as the VCL's MessageDlg asks them
// ("Yes", "No", "Cancel", "No to All", "Yes to All"...). Part of the UI seam:
// with a responder installed (vcl/Ui.h) the request goes to it as a message
// box whose flags carry the icon in the low bits and the button set shifted
// by kMessageDlgButtonShift; the answer is a ModalResult (mrYes, mrNoToAll...).
#pragma once

#include "Ui.h"

namespace qgt::vcl {

enum MsgDlgButton : int {
    mbYes = 0x001,
    mbNo = 0x002,
    mbOK = 0x004,
    mbCancel = 0x008,
    mbAbort = 0x010,
    mbRetry = 0x020,
    mbIgnore = 0x040,
    mbAll = 0x080,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
};

enum MsgDlgType : int {
    mtWarning = MB_ICONEXCLAMATION,
    mtError = MB_ICONSTOP,
    mtInformation = MB_ICONINFORMATION,
    mtConfirmation = MB_ICONQUESTION,
};

inline constexpr int kMessageDlgButtonShift = 16;

// The flags a responder sees for a question of `type` with `buttons`.
constexpr int messageDlgFlags(MsgDlgType type, int buttons) { return int(type) | (buttons << kMessageDlgButtonShift); }

// Asks `text` with the given buttons (an OR of MsgDlgButton); returns the
// button pressed as a ModalResult, mrCancel when the window was closed.
int messageDlg(const QString &text, const QString &caption, MsgDlgType type, int buttons);

} // namespace qgt::vcl
