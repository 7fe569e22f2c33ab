// TFrmExecuteLog: the small "Log" window in which an operation reports each
// file it processed - "<file> - OK" in the list's colour, "<file> - <error>"
// in red. The command that runs the operation makes it (through the form
// factory, CreateExecuteLog), hands it to the operation as its log and owns
// it: it stays on screen, modeless, after a clean run and disappears when
// the command is done; after a run with failures it comes back modally
// holding only the failures (ShowResults).
//
// Rows carry their kind as row data (kSuccessRow / kFailureRow), so anyone
// holding the log - the operation, a test - can read back what was written.
// Nothing here throws.
#pragma once

#include "dialogs/uQGTForm.h"
#include "operations/uQGTOperationLog.h"

class TQGTListBox;

class TFrmExecuteLog : public TQGTForm, public IQGTOperationLog {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmExecuteLog")
public:
    static constexpr quint32 kSuccessRow = 0;
    static constexpr quint32 kFailureRow = 1;

    explicit TFrmExecuteLog(QWidget *owner = nullptr);
    ~TFrmExecuteLog() override;

    // The operation's log: a run empties and shows the window, each outcome
    // is a row brought into view at once, and a run with failures ends with
    // the window hidden and shown again modally with only the failures.
    void BeginRun() override;
    void AddOutcome(const QString &line, bool failed) override;
    void BringToFront() override;
    void EndRun(bool anyFailed) override;

    // Empties the list.
    void ClearLog();
    // Appends a row of the given kind; returns its index.
    int AddLine(const QString &text, quint32 marker);
    // Brings the last row into view and paints the list at once, so the
    // user sees progress while the operation blocks the event loop.
    void ShowLastLine();
    // With `onlyFailures`, deletes every success row (DropSuccessRows); then
    // shows the log modally through the UI seam.
    void ShowResults(bool onlyFailures);
    // Deletes every success row, walking from the last row to the first.
    void DropSuccessRows();

    // Read back: the rows' texts and kinds, in order.
    QStringList LineTexts() const;
    quint32 LineMarker(int row) const;
    int LineCount() const;

    // A row too wide for the list shows its whole text as a plain hint.
    bool DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) override;

    TQGTListBox *lbLog = nullptr;

private:
    void drawRow(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state);
};
