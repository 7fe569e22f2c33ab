// TFrmUpdateDetails: "Auto Update", asks whether to install the build on
// the server (335 x 96, dialog border). "&Details >>" unfolds the notes
// the publisher supplied (the ShowBefore file) in a read-only memo below.
// Shown modally through the UI seam; the result is mrYes or mrNo.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrmUpdateDetails : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUpdateDetails(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *BtnYes = nullptr;
    QPushButton *BtnNo = nullptr;
    QPushButton *BtnDetails = nullptr;
    QPlainTextEdit *mmDetails = nullptr;

    static constexpr int MemoHeight = 232;

    // Fills the texts: both versions, and the notes when `notesFile` exists.
    void Init(const QString &installedVersion, const QString &serverBuild, const QString &notesFile);

    // "&Details >>": taller by the memo's height plus 20, memo shown at the
    // bottom, the button disabled.
    void BtnDetailsClick();

protected:
    void reject() override; // Esc and the close box answer No
};
