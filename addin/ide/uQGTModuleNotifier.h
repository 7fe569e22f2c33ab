// TQGTModuleNotifier: attached to each open module that has a form. It
// keeps the form designer's controls locked while the form's file is not
// checked out by the user (through the IDE's own Edit|Lock Controls item),
// and warns when such a form is changed anyway, bringing the unit's source
// to the front.
//
// Ownership: made by the factory (CreateModuleNotifier) with reference
// count 1 and attached by the add-in notifier; it holds a reference to its
// module and owns its item. On the module's "going away" it detaches and
// releases itself. The lock item is the IDE's and may vanish (then nothing
// is locked).
// Errors: nothing leaves Notify; a failure (SourceSafe out of reach) goes to
// the exception handler with the notifier as sender, and the IDE goes on.
#pragma once

#include "IdeInterfaces.h"

#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class TQGTItem;

class TQGTModuleNotifier : public TIModuleNotifier {
public:
    // Takes the caller's reference to `module`.
    TQGTModuleNotifier(TIModuleInterface *module, std::unique_ptr<TQGTItem> item, QAction *lockItem);

    void Notify(TNotifyCode code) override;
    void ComponentRenamed(void *componentHandle, const QString &oldName, const QString &newName) override;

    TIModuleInterface *Module;      // a reference held by the notifier
    std::unique_ptr<TQGTItem> Item; // owned
    QPointer<QAction> LockItem;     // the IDE's

    // The warning's text after the file name and a line break.
    static QString CheckedInWarning();

protected:
    ~TQGTModuleNotifier() override;

    // Sets the IDE's controls lock to `locked`, clicking its item as a user
    // would, after having the IDE bring the item's check mark up to date.
    void SetLock(bool locked);
    void OnFormSelected();
    void OnFormChanged();

private:
    // The form's file is in SourceSafe and not checked out by the user.
    bool NotCheckedOutByUser();
    void RefreshLockItem();
};
