#include "uQGTEntry.h"

#include "core/uQGTClient.h"
#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "dialogs/uFrmSplash.h"
#include "dialogs/uQGTFormFactory.h"
#include "dialogs/uQGTHintManager.h"
#include "vcl/Application.h"
#include "vcl/Ui.h"

#include <QWidget>

QGT_EXPORT TIVCSClient *QGTENTRY(TIToolServices *services)
{
    // The IDE's main window owns the add-in's dialogs.
    if (services) {
        try {
            if (QWidget *parent = services->ParentWindowHandle()) {
                qgt::vcl::Application::instance().setMainForm(parent);
                qgt::vcl::setModalOwner(parent);
            }
        } catch (...) {
            // Without the window the dialogs simply have no owner.
        }
    }
    // The handler exists before anything else can go wrong.
    TQGTExceptionHandler &handler = QGTExceptionHandler();
    TQGTClient *client = nullptr;
    try {
        QGTGlobals().Services = services;
        TQGTFormFactory::_Instance().CreateSplash()->ShowSplash();
        client = new TQGTClient();
        TQGTHintManager::_Instance();
    } catch (...) {
        // A client made before the failure goes with it.
        if (client)
            client->Release();
        client = nullptr;
        // Without a client the IDE lets the library go; so must the splash.
        TFrmSplash::CloseSplash();
        handler.HandleException(&QGTGlobals(), std::current_exception());
    }
    return client;
}
