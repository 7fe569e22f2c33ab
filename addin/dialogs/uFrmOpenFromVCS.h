// TFrmOpenFromVCS: "Open From Source Control Database". The user picks files
// of a SourceSafe project; Open gets them (never overwriting a writable local
// copy) and opens each in the IDE's editor. A single IDE project file is
// opened as a project instead: its SourceSafe folder tree is bound folder by
// folder, every file of it is got, and the IDE closes its project and opens
// this one.
//
// The dialog does all its work itself and closes with OK after opening; its
// command shows it modally and frees it. Errors: opening a file in the IDE
// reports each failure and goes on with the next; the get reports per file in
// its log.
#pragma once

#include "dialogs/uFrmTreeList.h"

class QCheckBox;
class QLineEdit;
class TQGTItems;

class TFrmOpenFromVCS : public TFrmTreeList {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmOpenFromVCS")
public:
    static QString LocalPathWarning() { return QStringLiteral("Warning: 'Local Path' might be incorrect."); }

    TFrmOpenFromVCS(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmOpenFromVCS() override;

    // Open is possible exactly when a file row is selected.
    void UpdateButtons();
    // The name's extension is one of the IDE's project-file extensions.
    bool IsProjectFile(const QString &name) const;
    // Gets the files of `list` from SourceSafe, skipping writable local copies.
    void GetFiles(TQGTItems *list);
    // Makes the project's working folder exist and binds it to the project.
    void BindFolder(const std::shared_ptr<IVSSItem> &projectItem);
    // BindFolder on the project and each of its sub-projects, depth first.
    void BindFolderTree(const std::shared_ptr<IVSSItem> &projectItem);
    // Gets the selected files and opens each in the editor.
    void OpenFiles();
    // Opens the selected IDE project file as the IDE's project.
    void OpenAsProject();

    // The local path, the warning and "Open as a project" for the selection.
    void FileListClick();
    // Open: the files or the project, then closes with OK.
    void OpenClick();

    void Resized(int widthChange, int heightChange) override;
    void LoadWindowSettings() override;
    void SaveWindowSettings() override;

    // The remembered answers of the folder-creation question.
    bool FolderYesToAll() const { return m_yesToAll; }
    bool FolderAnswered() const { return m_answered; }

    QPushButton *btnOpen;
    QPushButton *btnCancel;
    QWidget *pnlBottom;
    QLabel *lblLocalPath;
    QLineEdit *edLocalSpec;
    QCheckBox *chkbOpenNewProject;

public Q_SLOTS:
    void reject() override;

protected:
    void TreeSelectionChanged() override;

private:
    void buildControls();
    void OpenInEditor(const QString &fileName);

    bool m_yesToAll = false; // "Yes to All" / "No to All" given to the folder question
    bool m_answered = false; // a "to all" answer was given
};
