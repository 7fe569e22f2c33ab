// TFrmFileList: the frame of every file-list dialog. Before an operation runs
// with its dialog, the user sees the files it would touch as a check list,
// ticks the wanted ones and presses O&K (run the operation on every ticked
// file and close) or A&pply (run it file by file and keep the window open).
// The frame holds the buttons, the status bar, the pop-up menu, the
// "Advanced" group box with its fold-out panel, and the decisions: which
// rows are ticked (with their companion files), the O&K and A&pply walks,
// the status line and the stored height.
//
// The check list itself belongs to the derived dialog (CheckList): a plain
// TQGTListBox in the file-list dialogs, the list inside a header list in the
// synchronize dialog. Rows correspond one to one, in order, to the items.
//
// Ownership: the item list, the operation, its flag set and the project are
// the opener's; the dialog owns its association rules and the advanced panel
// (through widget ownership). Errors of a file run under A&pply are asked
// about (continue or stop); errors under O&K are the operation log's. The
// hourglass shows during both walks and goes however they end.
#pragma once

#include "dialogs/uQGTForm.h"

#include <QString>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QVBoxLayout;
class QWidget;
class TFlags;
class TFrmAdvanced;
class TPopupMenu;
class TQGTAssoc;
class TQGTExecute;
class TQGTItem;
class TQGTItems;
class TQGTListBox;
class TQGTProject;
class TStatusBar;

class TFrmFileList : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmFileList")
public:
    // `project`: the project of the listed files, or none; not owned.
    explicit TFrmFileList(QWidget *owner = nullptr, TQGTProject *project = nullptr);
    ~TFrmFileList() override;

    // The panel calls this after every change of its flag set.
    virtual void AdvancedChanged(TFlags *flags);
    // Status line (n + " Selected Files"), O&K and A&pply enabled for n > 0,
    // select-all mode and captions.
    virtual void UpdateStatus();
    // One row per item, in item order.
    virtual void FillList() = 0;
    virtual bool GetSelectAllMode();
    virtual void SetSelectAllMode(bool selectAll);
    // Flips every enabled row.
    virtual void InvertChecks();
    // Runs the operation over the whole (remaining) item list.
    virtual void RunAll() = 0;
    // Runs the operation on the item of `row`; raises on failure.
    virtual void RunOne(int row) = 0;
    // Every row to `checked`, companions aside.
    virtual void CheckAll(bool checked);
    // Keeps the items and the operation (neither owned), takes the
    // operation's flag set, hands it to the attached panel and fills the list.
    virtual void Init(TQGTItems *items, TQGTExecute *operation);
    // Ticks the row of each item (with companions), then makes the first
    // ticked row current and the top row.
    virtual void CheckItems(TQGTItems *items);
    // Attaches `panel` (made with this dialog as owner) and shows A&dvanced..
    virtual void SetAdvancedPanel(TFrmAdvanced *panel);
    // The same for a panel straight from the form factory: the dialog takes it.
    void SetAdvancedPanel(TQGTFormPtr<TFrmAdvanced> panel);
    // Whether to open although no file was found.
    virtual bool ConfirmEmpty() = 0;

    // Stores the placement without the height of an open advanced panel.
    void SaveWindowSettings() override;

    // The button handlers, callable as the buttons call them.
    void btnOKToAllClick();   // O&K
    void btnOKClick();        // A&pply
    void btnSelectAllClick(); // Select &All / Clear &All, and its pop-up twin
    void popupInvertSelectionClick();
    void btnAdvancedClick();

    // The row takes `checked`, and so does every row whose name is one of
    // its companions' (when associations are enabled); then UpdateStatus.
    void CheckWithCompanions(int row, bool checked);

    // Number of ticked rows.
    int CheckedCount();

    TQGTItems *Items() const { return FItems; }
    TQGTExecute *Operation() const { return FExecute; }
    TFlags *Flags() const { return FFlags; }
    TQGTProject *Project() const { return FProject; }
    TFrmAdvanced *AdvancedPanel() const { return FAdvancedPanel; }

    // Controls (component names as objectName).
    QWidget *pnlRight;
    QPushButton *btnOKToAll;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnSelectAll;
    QPushButton *btnAdvanced;
    QWidget *pnlTop;
    QLabel *lblFiles;
    QWidget *pnlListox;
    QWidget *pnlLeft;
    QGroupBox *gboxAdvanced;
    TStatusBar *sbarStatus;
    TPopupMenu *popupFileList;
    QAction *popupSelectAll;
    QAction *popupInvertSelection;

    static QString SelectAllCaption() { return QStringLiteral("Select &All"); }
    static QString ClearAllCaption() { return QStringLiteral("Clear &All"); }
    static QString ContinueQuestion() { return QStringLiteral("Continue operation on other files?"); }

protected:
    // The check list of the dialog; none until the derived dialog made it.
    virtual TQGTListBox *CheckList() = 0;
    // The name of a row that companion names are compared with.
    virtual QString RowName(int row);
    // The text of the row an item would have.
    virtual QString DisplayTextOf(TQGTItem *item);
    // The row whose name equals `name` (letter case ignored), or -1.
    int IndexOfRowName(const QString &name);
    // The name shown for an item in questions: its local path, else its
    // SourceSafe path.
    static QString ItemName(TQGTItem *item);

    // The status line follows the rows the opener ticked after Init.
    void showEvent(QShowEvent *event) override;
    // Gives the derived dialog's check list the pop-up menu and lets its
    // clicks tick companions.
    void AttachCheckList(TQGTListBox *list);
    // The user toggled the current row of the check list.
    virtual void CheckListClicked();
    // Adds a button at the end of the right panel's buttons.
    void AddRightButton(QPushButton *button);
    // The layout of the list area, for the list and what goes below it.
    QVBoxLayout *ListAreaLayout() const { return m_listArea; }

    TQGTItems *FItems = nullptr;            // not owned
    TQGTExecute *FExecute = nullptr;        // not owned
    TFrmAdvanced *FAdvancedPanel = nullptr; // owned through the widget tree
    TFlags *FFlags = nullptr;               // the operation's; not owned
    TQGTProject *FProject = nullptr;        // not owned; may be none
    std::unique_ptr<TQGTAssoc> FAssoc;      // owned

private:
    void buildFrame();
    QVBoxLayout *m_rightButtons = nullptr;
    QVBoxLayout *m_listArea = nullptr;
    void applyRow(int row, bool &goOn);
    bool rowWhollyVisible(int row);
};
