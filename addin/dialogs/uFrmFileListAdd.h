// TFrmFileListAdd: the Add dialog. Rows show local paths relative to the IDE
// project's folder; Other.. picks local files (opendOther, through the UI
// seam) instead of SourceSafe ones; it opens even when nothing was found;
// and "Keep checked out" is ticked when the dialog shows, so added files stay
// checked out unless the user unticks it.
// Made by the form factory (CreateFileListAdd); ownership as TFrmFileList.
#pragma once

#include "dialogs/uFrmCheckIn.h"

class TFrmFileListAdd : public TFrmFileListCheckin {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmFileListAdd")
public:
    explicit TFrmFileListAdd(QWidget *owner = nullptr, TQGTProject *project = nullptr);
    ~TFrmFileListAdd() override;

    // True without asking: adding starts from files not yet listed.
    bool ConfirmEmpty() override;
    // The local path relative to the folder of the project's IDE file
    // (native separators); the full path without a project.
    void GetDisplayName(TQGTItem *item, QString &text) override;
    // Other..: local files; each one the operation accepts is listed ticked.
    void btnOtherClick() override;
    // Lists the local file `fileName` as Other.. does; true when listed.
    bool AddLocalFile(const QString &fileName);

    // The file-open dialog's caption; its filter is the IDE's source files'.
    static QString opendOtherCaption() { return QStringLiteral("Add files"); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString projectFolder() const;
    bool m_shown = false;
};
