// The UI seam: every modal question the product asks goes through here.
// In the product each call opens a real window; a test installs a
// UiResponder that answers each request (and usually records it), so dialog
// logic runs for real without anybody at the keyboard. No other code calls
// QMessageBox or QDialog::exec directly.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QColor;
class QDialog;
class QMessageBox;
class QWidget;

namespace qgt::vcl {

// Message box flags, as the Windows MessageBox call takes them.
enum MessageBoxFlag : int {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONSTOP = 0x10,        // 16
    MB_ICONQUESTION = 0x20,    // 32; MB_YESNO | MB_ICONQUESTION = 36
    MB_ICONEXCLAMATION = 0x30, // 48
    MB_ICONINFORMATION = 0x40, // 64
    MB_DEFBUTTON2 = 0x100,
};

// Results of message boxes and modal dialogs (IDOK.., mrOk..).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

struct UiRequest {
    enum Kind { MessageBox, ShowModal, InputQuery, OpenFiles, SaveFile, SelectFolder, ChooseColor };
    Kind kind = MessageBox;
    QString caption;           // window title
    QString text;              // message or prompt
    int flags = 0;             // MessageBox: MB_* flags; OpenFiles: 1 = allow several
    QDialog *dialog = nullptr; // ShowModal: the dialog, fully built and not yet shown
    QString value;             // InputQuery: the initial value; files: initial folder;
                               // ChooseColor: the initial colour as "#rrggbb"
    QString filter;            // file dialogs: "Description|*.a;*.b|..." or Qt filter
};

struct UiAnswer {
    // MessageBox / ShowModal: the button or modal result. For ShowModal,
    // kUseDialogResult means "the responder worked the dialog's own controls
    // (clicked btnOK...), take the result the dialog set".
    static constexpr int kUseDialogResult = -1;
    int result = mrCancel;
    QString text;      // InputQuery: the value typed; SaveFile/SelectFolder: the path;
                       // ChooseColor: the colour chosen ("#rrggbb")
    QStringList files; // OpenFiles
};

class UiResponder {
public:
    virtual ~UiResponder() = default;
    virtual UiAnswer respond(const UiRequest &request) = 0;
};

// Installs a responder (not owned; nullptr restores real windows) and
// returns the previous one.
UiResponder *setUiResponder(UiResponder *responder);
UiResponder *uiResponder();

// Shows a message box; returns the button pressed (mrOk, mrYes, mrNo, ...).
int messageBox(const QString &text, const QString &caption, int flags);

// The message box messageBox shows, not yet shown (the caller owns it); for
// pictures of a question a responder answers.
QMessageBox *createMessageBox(const QString &text, const QString &caption, int flags, QWidget *parent = nullptr);

// Shows a dialog modally; returns its modal result.
int showModal(QDialog *dialog);

// Asks for a line of text; false when cancelled. `value` carries the initial
// text in and the typed text out.
bool inputQuery(const QString &caption, const QString &prompt, QString &value);

// File and folder choosers; empty results when cancelled. Filters may use the
// VCL form "Text|*.a;*.b|Text 2|*.c" or Qt's own.
QStringList openFiles(const QString &caption, const QString &folder, const QString &filter, bool allowSeveral);
QString saveFile(const QString &caption, const QString &folder, const QString &filter);
QString selectFolder(const QString &caption, const QString &folder);

// The colour chooser; false when cancelled. `color` carries the initial
// colour in and the chosen one out.
bool chooseColor(const QString &caption, QColor &color);

// "Delphi Files|*.pas;*.dfm|All|*.*" -> "Delphi Files (*.pas *.dfm);;All (*)".
QString toQtFilter(const QString &vclFilter);

// The window that owns modal windows (the IDE's main window when known).
void setModalOwner(QWidget *owner);
QWidget *modalOwner();

} // namespace qgt::vcl
