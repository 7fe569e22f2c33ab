// TFrmFileDiff: the difference viewer on two text files. It loads both files
// into rows, applies SourceSafe's difference listing so that the rows line
// up, colours the rows by difference kind (and, when switched on, their text
// by syntax), and lets the user walk from difference block to difference
// block (F7, Shift+F7 / F6, the tool bar) and search (Ctrl+F, F3).
//
// Made through the form factory (CreateFileDiff), shown modally and freed by
// its creator. A file that cannot be read ends the constructor with
// EQGTException; a listing that cannot be read is reported to the exception
// handler (this window as sender) and the window shows the rows as far as the
// listing was applied.
#pragma once

#include "uDiffListing.h"
#include "uDiffOverviewBar.h"
#include "uFrmCustomDiff.h"
#include "uShadeContrast.h"
#include "uSyntaxLines.h"
#include "uWordDiff.h"

#include <QColor>
#include <QPixmap>
#include <memory>
#include <unordered_map>

class TFrmFileDiff : public TFrmCustomDiff {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmFileDiff")
public:
    TFrmFileDiff(QWidget *owner, const QString &leftFile, const QString &rightFile, const QString &listingFile,
                 const QString &leftCaption, const QString &rightCaption);
    ~TFrmFileDiff() override;

    void NextDifference() override;
    void PreviousDifference() override;

    // Asks for a new search text (input box through the UI seam) and
    // searches in `pane`; nothing when the user cancels.
    void Find(TDiffPane *pane);
    // Searches again in `pane` from the row after its selected one.
    void FindNext(TDiffPane *pane);
    // The search text, in capitals.
    QString SearchText() const { return m_searchText; }

    // Reads the viewer and IDE settings and applies them to both panes.
    void ApplySettings();
    // What closing the options with OK does: the settings are read and
    // applied again and both panes and the legend repainted (the rows are
    // neither reloaded nor aligned again).
    void SettingsChanged();
    // The viewer options: the options dialog with only its "Difference
    // Viewer" page; OK applies the new settings here at once.
    void ShowOptions();

    const TDiffSideList &LeftRows() const { return m_leftRows; }
    const TDiffSideList &RightRows() const { return m_rightRows; }
    const TSyntaxLines *LeftSyntax() const { return m_leftSyntax.get(); }
    const TSyntaxLines *RightSyntax() const { return m_rightSyntax.get(); }
    bool SyntaxOn() const { return m_syntax; }
    QColor KindColor(TDiffLineKind kind) const;

    // Changed words: in a changed row whose counterpart is changed too, the
    // runs of characters that differ from the counterpart (empty when the
    // setting is off or the row is no such row). Worked out when first
    // painted and kept.
    bool HighlightWordsOn() const { return m_highlightWords; }
    const std::vector<TTextRun> &ChangedRuns(const TQGTListBox *pane, int row) const;
    // How the changed runs stand out: on a shade of the change colour that
    // every text colour still reads on, or framed where no shade can be
    // (chosen when the settings are applied).
    const TChangedWordsLook &ChangedWordsLook() const { return m_wordsLook; }
    // The shade the changed runs are painted on (the change colour itself
    // when they are framed).
    QColor ChangedWordsColor() const { return m_wordsLook.Shade; }

    // The overview bar at the right edge; a click on a mark centres that
    // block in both panes and selects its first row, a click elsewhere
    // centres the row at that height.
    TDiffOverviewBar *OverviewBar = nullptr;
    void CentreBlock(int start, int count);
    void CentreRowAt(int row);

    // The colour the bottom status bar writes panel `index`'s text in.
    QColor LegendColor(int index) const;

    QToolButton *btnFind = nullptr;
    QToolButton *btnFindNext = nullptr;
    QToolButton *btnOptions = nullptr;
    QPixmap imgArrow;

protected:
    void KeyAction(TDiffKeyAction action, TDiffPane *pane) override;

private:
    void loadRows(const QString &leftFile, const QString &rightFile);
    void fillPane(TDiffPane *pane, const TDiffSideList &rows);
    void equalizeExtents();
    int widestText(const TDiffSideList &rows) const;
    void drawRow(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state);
    const TDiffSideList &rowsOf(const TQGTListBox *pane) const;
    const TSyntaxLines *syntaxOf(const TQGTListBox *pane) const;
    std::vector<QRect> changedWordBoxes(const TQGTListBox *control, int index, const TDiffRow &row,
                                        const QRect &textArea) const;
    void showVisibleRows();

    TDiffSideList m_leftRows, m_rightRows;
    std::unique_ptr<TSyntaxLines> m_leftSyntax, m_rightSyntax;
    QString m_leftFile, m_rightFile;

    // Settings, read when the window is made and after the options changed.
    bool m_syntax = true;
    bool m_highlightWords = true;
    QColor m_changeColor, m_insertColor, m_deleteColor;
    TDiffMarkers m_markers;
    QColor m_identifierBackground, m_identifierForeground;
    TChangedWordsLook m_wordsLook;

    QString m_searchText; // in capitals; empty: no search yet

    // Changed runs of both sides by row, filled as rows are painted.
    mutable std::unordered_map<int, TWordDifference> m_wordRuns;
};
