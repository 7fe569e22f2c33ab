// TFrmAnnotate: a read-only window listing every line of one version of a
// SourceSafe file with the version, user and date that last changed it (what
// SS Annotate answers). Consecutive lines from the same version share a
// background, alternating from one such run to the next, so that the runs
// stand out; the text is in the IDE editor's font.
//
// ShowAnnotate is what the history window's "Annotate" item calls.
#pragma once

#include "dialogs/uQGTForm.h"
#include "uAnnotation.h"

class QTableView;
class TStatusBar;

class TFrmAnnotate : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAnnotate")
public:
    TFrmAnnotate(QWidget *owner, const QString &itemPath, int version, std::vector<TAnnotateLine> lines);
    ~TFrmAnnotate() override;

    const std::vector<TAnnotateLine> &Lines() const { return m_lines; }
    // The text of a cell as shown (columns: line, version, user, date, text).
    QString CellText(int row, int column) const;
    // Whether a row is drawn on the shaded background (runs alternate).
    bool RowShaded(int row) const;

    QTableView *lvLines = nullptr;
    TStatusBar *StatusBar = nullptr;

private:
    std::vector<TAnnotateLine> m_lines;
    std::vector<bool> m_shaded;
};

// Runs SS Annotate on `itemPath` (version 0: the latest) and shows the
// window modally. Errors of SS reach the caller as EQGTException, before
// any window is made.
void ShowAnnotate(const QString &itemPath, int version);
