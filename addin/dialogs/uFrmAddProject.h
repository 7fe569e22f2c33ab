// TFrmAddProject: "Add project to source control". The user picks the
// SourceSafe project to which an IDE project (or a folder) is bound, or names
// a new one under the selected project. OK binds the project (SetBinding) and
// closes; a project created here (Create button, or the "does not exist"
// question) gets the IDE project's folder as its working folder, while a
// project that existed before keeps its own.
//
// Ownership: the project given to SetProject is the caller's and must outlive
// the dialog's modal run; the caller owns the dialog (form factory). Errors:
// creating a project from OK goes to the exception handler and leaves the
// dialog open; errors of Create reach the application's error display.
#pragma once

#include "dialogs/uFrmTree.h"

class QLineEdit;
class TQGTProject;

class TFrmAddProject : public TFrmTree {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAddProject")
public:
    TFrmAddProject(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmAddProject() override;

    // The project to bind; selects the project that mirrors its folder and
    // proposes the rest of its folder's path as the new project's name.
    void SetProject(TQGTProject *project);
    TQGTProject *Project() const { return m_project; }
    // Path label and Create button after a change of the name or selection.
    void UpdateSpec();
    // A project created here gets the IDE project's folder as working folder.
    void AlignWorkingFolder(const std::shared_ptr<IVSSItem> &item);

    // Creates the named project (and any missing ones above it) under the
    // selected project and selects it.
    void CreateClick();
    // Binds the project to the selected (or named) project; closes with OK
    // once bound, stays open otherwise.
    void OkClick();

    QString InitialProjectPath() override;
    void Resized(int widthChange, int heightChange) override;
    void LoadWindowSettings() override;
    void SaveWindowSettings() override;

    QLabel *lblProject;
    QLineEdit *edProject;
    QLabel *lblSpec;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnCreate;

public Q_SLOTS:
    void reject() override;

protected:
    void TreeSelectionChanged() override;

private:
    void buildControls();
    QString ProjectFolder() const;
    QString ProposedName(const QString &workingFolder) const;

    TQGTProject *m_project = nullptr; // not owned; none until SetProject
};
