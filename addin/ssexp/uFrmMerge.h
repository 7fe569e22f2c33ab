// TFrmMerge: SourceSafe's merge window. Three panes show the version the
// check-out started from (base), SourceSafe's latest version (theirs) and
// the working file (yours) in aligned rows, as the difference viewer shows
// two files, in the syntax colours; the rows of each conflict are marked, the
// current conflict's most. Below them the result, which the user may edit;
// its conflict blocks are marked too.
//
// Take Theirs (Alt+T), Take Yours (Alt+Y) and Take Both (Alt+B) decide the
// current conflict; F7 and Shift+F7 go to the next and previous one. The
// status line counts the conflicts left; Save & Check In (Alt+S) is enabled
// once none is left: it asks for the check-in comment (input box through the UI
// seam) and hands the result and the comment to OnSave, whose failure is
// shown (message box) with the window left open.
//
// Every decision is the model's (uMergeModel.h); the window only shows it.
// Made with TQGTForm::Make, shown modally, freed by its creator.
#pragma once

#include "dialogs/uQGTForm.h"
#include "uMergeModel.h"

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDiffPane;
class TMergeResultHighlighter;
class TSyntaxLines;

class TFrmMerge : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmMerge")
public:
    // `fileName` chooses the syntax; `captions` are the panes' titles in the
    // order base, theirs, yours, result.
    TFrmMerge(std::unique_ptr<TMergeModel> model, const QString &fileName, const QStringList &captions);
    ~TFrmMerge() override;

    // Gets the result and the comment; throws to refuse (the window stays).
    std::function<void(const QByteArray &result, const QString &comment)> OnSave;

    TMergeModel &Model() { return *m_model; }

    void TakeTheirs();
    void TakeYours();
    void TakeBoth();
    void NextConflict();
    void PreviousConflict();
    // Asks for the comment and saves; true when saved (the window closes).
    bool SaveAndCheckIn();

    // "Conflicts left: N" or "No conflicts left".
    QString ConflictsText() const;

    TDiffPane *lbBasePane = nullptr;
    TDiffPane *lbTheirsPane = nullptr;
    TDiffPane *lbYoursPane = nullptr;
    QPlainTextEdit *edResult = nullptr;
    QPushButton *btnTakeTheirs = nullptr;
    QPushButton *btnTakeYours = nullptr;
    QPushButton *btnTakeBoth = nullptr;
    QPushButton *btnPrevConflict = nullptr;
    QPushButton *btnNextConflict = nullptr;
    QPushButton *btnSaveCheckIn = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblConflicts = nullptr;

private:
    void buildPanes(const QStringList &captions, QWidget *area);
    void drawRow(TDiffPane *pane, int index, QPainter &canvas, const QRect &rect);
    void resultEdited();
    void showResult();
    void showCurrent();
    void updateState();

    std::unique_ptr<TMergeModel> m_model;
    std::unique_ptr<TSyntaxLines> m_baseSyntax, m_theirsSyntax, m_yoursSyntax;
    TMergeResultHighlighter *m_highlighter = nullptr;
    bool m_showing = false; // the result pane is being filled, not edited
};
