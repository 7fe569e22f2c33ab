// TFrmHistory: the history window. A list of files on the left (each with
// its check-out state image) and, on the right, the versions of the selected
// file as SourceSafe lists them, newest first: version, user, date and
// action, with a label image on labelled versions and on labels set on a
// parent project (those rows have no version number). "Labels only" keeps
// just the labels. The buttons view a version, show its details, get it, and
// compare it with the file on disk or two versions with each other.
//
// Made by the form factory (CreateHistory); the opener calls SetFiles and
// SelectFile, shows it modally and frees it. "LabelsOnly", the widths of the
// four columns ("ColumnWidth0".."ColumnWidth3") and the file list's width
// ("FilesWidth") are stored with the placement. A history SourceSafe cannot
// deliver raises EQGTException "Can not show history for this file".
#pragma once

#include "dialogs/uQGTForm.h"
#include "SSAuto.h"

#include <QIcon>
#include <QList>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidget;
class TQGTItem;
class TQGTItems;
class TQGTListBox;
class TQGTProject;

class TFrmHistory : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmHistory")
public:
    explicit TFrmHistory(QWidget *owner = nullptr);
    ~TFrmHistory() override;

    void LoadWindowSettings() override;
    void SaveWindowSettings() override;
    bool DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) override;

    // Rebuilds the file list from the stored files.
    virtual void FillFileList();
    // Keeps a copy of `files` and the project (not owned), fills the list.
    virtual void SetFiles(TQGTItems *files, TQGTProject *project);
    // Selects the row of the first of `files` (row 0 when it is not listed)
    // and shows its history.
    virtual void SelectFile(TQGTItems *files);

    // Shows the history of the file of the selected row of the file list.
    void ShowHistory();
    // Enables the buttons for the rows selected in the history.
    void UpdateButtons();
    // Selected history rows, top to bottom.
    QList<int> SelectedRows() const;
    // From `row` down, the first row with a version number: its version
    // (none when there is none).
    std::shared_ptr<IVSSVersion> VersionFrom(int row) const;
    // The version the buttons work on: from the first selected row.
    std::shared_ptr<IVSSVersion> SelectedVersion() const;
    // A version as an item of the model, in the file's database.
    std::unique_ptr<TQGTItem> VersionItem(const std::shared_ptr<IVSSVersion> &version) const;
    // The file whose history is shown (none before one is).
    TQGTItem *HistoryFile() const;

    void ViewClick();
    void DetailsClick();
    void GetClick();
    void DiffClick();
    // The history list's pop-up item "&Annotate": who last changed each line
    // of the selected version, in the annotate window.
    void AnnotateClick();

    // The images: 0..2 check-out states, 3 a label.
    static QIcon StateImage(int index);

    QLabel *lblFiles = nullptr;
    QLabel *lblHistory = nullptr;
    TQGTListBox *vlbFileList = nullptr;
    QSplitter *Splitter = nullptr;
    QTreeWidget *lvHistory = nullptr;
    QCheckBox *chkbLabelsOnly = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnView = nullptr;
    QPushButton *btnDetails = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnDiff = nullptr;
    QAction *actAnnotate = nullptr; // the history list's pop-up item
    QList<QIcon> imglFiles;

protected:
    // Enter in the file list shows the history of the selected file.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void clearHistory();
    QString relativeName(TQGTItem *item) const;
    QString baseDirectory() const;

    std::unique_ptr<TQGTItems> m_files;                   // copies, owned
    TQGTProject *m_project = nullptr;                     // not owned
    std::vector<std::shared_ptr<IVSSVersion>> m_versions; // one per history row
    int m_historyRow = -1;                                // file-list row whose history is shown
};
