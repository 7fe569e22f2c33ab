// TFrmOtherFiles: the "Other Files" browser of the file-list dialogs. The
// user picks files anywhere in the database and adds them to the dialog that
// opened the browser, optionally as files always included in the project from
// now on. Shown modelessly; closing it only hides it, so the owner can show
// the same window again.
//
// Ownership: the file-list dialog that made it (through the form factory)
// owns it. Each item handed to the add-file notification lives only for that
// call; the receiver copies what it keeps.
#pragma once

#include "dialogs/uFrmTreeList.h"

#include <functional>

class QCheckBox;
class TQGTItem;

class TFrmOtherFiles : public TFrmTreeList {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmOtherFiles")
public:
    // Receives each file to add and the state of "Always add this file".
    using TAddFileEvent = std::function<void(TQGTItem *item, bool alwaysAdd)>;

    TFrmOtherFiles(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmOtherFiles() override;

    void SetOnAddFile(TAddFileEvent handler) { m_onAddFile = std::move(handler); }
    const TAddFileEvent &OnAddFile() const { return m_onAddFile; }

    // Hands every selected file of the selected project to the notification;
    // nothing without a project, a selected file or a notification.
    void AddSelectedFiles();

    QPushButton *btnAdd;
    QPushButton *btnClose;
    QCheckBox *chkbAlwaysAdd;

public Q_SLOTS:
    void reject() override; // Escape and the close box only hide the window

private:
    void buildControls();

    TAddFileEvent m_onAddFile;
};
