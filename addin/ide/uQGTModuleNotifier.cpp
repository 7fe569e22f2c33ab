#include "uQGTModuleNotifier.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/MenuItems.h"
#include "vcl/Ui.h"

#include <QAction>

TQGTModuleNotifier *TQGTFactory::CreateModuleNotifier(TIModuleInterface *module, std::unique_ptr<TQGTItem> item,
                                                      QAction *lockItem)
{
    return new TQGTModuleNotifier(module, std::move(item), lockItem);
}

TQGTModuleNotifier::TQGTModuleNotifier(TIModuleInterface *module, std::unique_ptr<TQGTItem> item, QAction *lockItem)
    : Module(module), Item(std::move(item)), LockItem(lockItem)
{
}

TQGTModuleNotifier::~TQGTModuleNotifier()
{
    if (Module) {
        Module->DetachModuleNotifier(this);
        Module->Release();
    }
}

QString TQGTModuleNotifier::CheckedInWarning()
{
    return QStringLiteral("The file is checked in, Please check out the form before doing any changes");
}

void TQGTModuleNotifier::Notify(TNotifyCode code)
{
    if (code == ncModuleDeleted) {
        // The module goes; so does this notifier (the destructor detaches).
        Release();
        return;
    }
    try {
        if (code == ncFormModified)
            OnFormChanged();
        else if (code == ncFormSelected)
            OnFormSelected();
    } catch (...) {
        QGTExceptionHandler().HandleException(this, std::current_exception());
    }
}

void TQGTModuleNotifier::ComponentRenamed(void * /*componentHandle*/, const QString & /*oldName*/,
                                          const QString & /*newName*/)
{
}

bool TQGTModuleNotifier::NotCheckedOutByUser()
{
    Item->MarkStale(); // the status is SourceSafe's of this moment
    return Item->IsInSourceSafe() && Item->GetSsItem()->CheckoutStatus() != VSSFILE_CHECKEDOUT_ME;
}

void TQGTModuleNotifier::RefreshLockItem()
{
    if (QAction *parent = qgt::vcl::parentItem(LockItem))
        qgt::vcl::clickItem(parent);
}

void TQGTModuleNotifier::SetLock(bool locked)
{
    if (!LockItem)
        return;
    RefreshLockItem();
    if (LockItem && LockItem->isChecked() != locked)
        qgt::vcl::clickItem(LockItem);
}

void TQGTModuleNotifier::OnFormSelected() { SetLock(NotCheckedOutByUser()); }

void TQGTModuleNotifier::OnFormChanged()
{
    if (!LockItem)
        return;
    RefreshLockItem();
    if (!LockItem || !LockItem->isChecked() || !NotCheckedOutByUser())
        return;
    qgt::vcl::messageBox(Item->GetLocalName() + QStringLiteral("\r") + CheckedInWarning(), QGTGlobals().ProductName,
                         qgt::vcl::MB_ICONEXCLAMATION);
    Module->ShowModuleSource();
}
