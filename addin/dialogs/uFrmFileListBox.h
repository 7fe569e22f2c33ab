// TFrmFileListBox: the file-list frame with its check list (vlbFileList) and
// the Other.. button, which pulls in files the list builder did not offer.
// Each row shows an item's name (GetDisplayName); a row whose local file
// differs from SourceSafe's version is drawn bold; the selected row is
// shortened to the list's width and a row too wide for the list shows its
// whole text as a hint.
//
// Ownership as TFrmFileList; the other-files browser, once made, is the
// dialog's. The add-file handler writes the project's binding file when the
// user asks to always add a file; a binding file that cannot be written
// raises (std::runtime_error) and nothing is added.
#pragma once

#include "dialogs/uFrmFileList.h"

class QPainter;
class TFrmOtherFiles;

class TFrmFileListBox : public TFrmFileList {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmFileListBox")
public:
    // Data of a row whose local file differs from SourceSafe's version.
    static constexpr quint32 kDifferentRow = 1;

    explicit TFrmFileListBox(QWidget *owner = nullptr, TQGTProject *project = nullptr);
    ~TFrmFileListBox() override;

    void FillList() override;
    // Asks whether to open with no files ("No files were found ...").
    bool ConfirmEmpty() override;
    // The text of an item's row: its SourceSafe path relative to the
    // project's SourceSafe project, or the full path when there is no bound
    // project or the file lies outside it.
    virtual void GetDisplayName(TQGTItem *item, QString &text);
    // Appends the item's row (bold data when it differs); its index.
    virtual int AddItemRow(TQGTItem *item);
    // The hint of a row too wide for the list; other controls as every form.
    bool DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) override;

    // Other..: shows the other-files browser over the project's database,
    // made on the first press; later presses show the same window again.
    virtual void btnOtherClick();
    // The browser, once made (owned).
    TFrmOtherFiles *OtherFiles() const { return FOtherFiles.get(); }
    // The browser's add-file notification: remembers the file among the
    // project's always-added files when asked, then lists it ticked (with
    // its companions) unless it is listed already.
    void AddOtherFile(TQGTItem *item, bool alwaysAdd);

    QPushButton *btnOther;
    TQGTListBox *vlbFileList;

protected:
    TQGTListBox *CheckList() override { return vlbFileList; }
    QString DisplayTextOf(TQGTItem *item) override;
    void showEvent(QShowEvent *event) override;
    // Lists `item` when the item list takes it as a new entry: the row is
    // ticked with its companions and scrolled to the top. True when listed.
    bool ListNewItem(TQGTItem *item);

    TQGTFormPtr<TFrmOtherFiles> FOtherFiles; // made on first use; owned

private:
    void drawRow(TQGTListBox *list, int row, QPainter &canvas, const QRect &rect, int state);
};
