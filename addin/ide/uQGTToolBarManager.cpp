#include "uQGTToolBarManager.h"

#include "core/uQGTException.h"

QGT_DEFINE_SINGLETON(TQGTToolBarManager, TSingleton)

void TQGTToolBarManager::ShowToolBar()
{
    throw EQGTException(QStringLiteral("The SourceSafe tool bar is not available"));
}
