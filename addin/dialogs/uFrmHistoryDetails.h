// TFrmHistoryDetails: everything SourceSafe records about one version (file,
// number, date, user, label, action, comment), opened from the history
// window on its selected version. "&Next" moves the history's selection to
// the newer version above, "&Previous" to the older one below, and the
// details follow.
//
// Made by the form factory (CreateHistoryDetails) for a history window that
// outlives it; shown modally and freed by its opener.
#pragma once

#include "dialogs/uQGTForm.h"
#include "SSAuto.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFrmHistory;

class TFrmHistoryDetails : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmHistoryDetails")
public:
    TFrmHistoryDetails(QWidget *owner, TFrmHistory *history);
    ~TFrmHistoryDetails() override;

    // Shows `version` (none: empty fields).
    void ShowVersion(const std::shared_ptr<IVSSVersion> &version);
    // Moves the history's selection by `step` rows (-1 newer, +1 older) and
    // shows the version there; at either end only the list is repainted.
    void Step(int step);

    QLabel *lblFileName = nullptr;
    QLabel *lblVersionNo = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblUser = nullptr;
    QLabel *lblLabel = nullptr;
    QLineEdit *edAction = nullptr;
    QPlainTextEdit *memoComment = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnPrevious = nullptr;

private:
    TFrmHistory *m_history; // not owned
};
