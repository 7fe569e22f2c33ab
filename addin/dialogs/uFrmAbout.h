// TFrmAbout: the About window. It names the product, the version of the
// add-in library installed for this IDE (read from the library file named by
// "DllName", without loading it), the IDE and the SourceSafe version found
// on the machine.
//
// Made through the form factory (CreateAbout), shown modally and freed by
// the About command. The window fills itself when it is made; nothing in it
// fails: what cannot be found reads as empty or "Not Installed".
#pragma once

#include "dialogs/uQGTForm.h"

class QFrame;
class QLabel;
class QPushButton;

class TFrmAbout : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAbout")
public:
    explicit TFrmAbout(QWidget *owner = nullptr);
    ~TFrmAbout() override;

    // The file version of the library named by "DllName" under the add-in's
    // key (opened without creating it): what a version resource keeps at
    // "\\StringFileInfo\\040904E4\\FileVersion", here the library's version
    // string. Empty when the key, the value, the file or its version string
    // is missing.
    static QString InstalledVersion();
    // "IDE: Delphi 3.0" for the key "Delphi\3.0".
    static QString IdeText(const QString &ideKey);
    // "SourceSafe: 6.0", "SourceSafe: 5.0" or "SourceSafe: Not Installed",
    // asked of SourceSafe's registered automation server.
    static QString SourceSafeText();

    QLabel *ImageDelphi = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *ImageVss = nullptr;
    QLabel *LabelZezOzezuz = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *LabelDescription = nullptr;
    QLabel *lblIDE = nullptr;
    QLabel *lblSSVer = nullptr;
    QFrame *BevelSeperator = nullptr;
    QPushButton *ButtonOk = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
