// The installer dialog: the product title, the licence text, the install
// directory with a Browse button, OK and Cancel. OK installs (TInstall) and,
// when that worked, says "Installation Completed" and closes; an error is
// shown and the dialog stays open so the user can correct the directory.
// Fixed size, only the system menu's close box, centred on the screen.
#pragma once

#include "uInstall.h"
#include "uProductKind.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qgt::setup {

class TFormMain : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFormMain")
public:
    // Prepares the dialog for the distribution in places.SourceFolder: finds
    // the add-in library there, sets title and caption, loads "License.txt"
    // and proposes the program-files folder + "Quillgate " + the IDE's
    // display name (a folder, and so an update channel, per IDE). A licence that
    // cannot be read is shown as an error and ends the preparation there,
    // leaving the directory empty.
    explicit TFormMain(const TInstallPlaces &places, QWidget *parent = nullptr);

    const TProductKind &Kind() const { return m_kind; }
    bool Installed() const { return m_installed; }

    // The button handlers, callable from tests.
    void BtnBrowseClick();
    void BtnOkClick();

    QLabel *lblTitle = nullptr;
    QPlainTextEdit *MemoLicense = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *edDirectory = nullptr;
    QPushButton *BtnBrowse = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    void BuildControls();
    void Prepare();
    const TInstallPlaces m_places;
    const TProductKind m_kind;
    bool m_installed = false;
};

} // namespace qgt::setup
