// TFrmScanDebug: the "Error Trapper" waiting window. While the exception
// handler searches the map file for a detailed log entry, it shows the
// exception's message and asks the user to wait. Created hidden, without an
// owner, by the form factory (CreateScanDebug); owned by the exception
// handler.
#pragma once

#include "dialogs/uQGTForm.h"

class QLabel;

class TFrmScanDebug : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmScanDebug")
public:
    explicit TFrmScanDebug(QWidget *owner = nullptr);
    ~TFrmScanDebug() override;

    // Shows the window (not modal) with the message, paints it at once and
    // then waits `ScanDelayMs` before returning.
    void ShowScan(const QString &message);

    // How long ShowScan waits; 2000 ms, so the user can read the message.
    int ScanDelayMs = 2000;

    QLabel *lblError = nullptr;
    QLabel *lblWait = nullptr;
};
