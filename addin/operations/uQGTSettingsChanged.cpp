#include "uQGTSettingsChanged.h"

#include <QCoreApplication>

void PostSettingsChanged()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new QEvent(kSettingsChangedEvent));
}
