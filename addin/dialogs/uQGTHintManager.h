// TQGTHintManager: routes the application's hint requests. While it lives,
// it is the application's show-hint event: a hint for a control on one of
// the add-in's forms goes to that form's DoShowHint; a hint for a control of
// an IDE editor window goes to the editor hook component ("EditorHookComp",
// any object implementing IEditorHintHandler); every hint nobody took goes
// to the handler that was installed before. Finalisation puts that handler
// back exactly. Also registers the add-in's hint window classes for its
// lifetime and makes sure the application's hint machinery runs.
#pragma once

#include "core/uSingleton.h"
#include "vcl/Application.h"

class QWidget;

// The editor hook's part in hints (its status panel's hint).
class IEditorHintHandler {
public:
    virtual ~IEditorHintHandler() = default;
    // True when the handler has filled in the hint.
    virtual bool EditorShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) = 0;
};

class TQGTHintManager : public TSingleton {
    QGT_SINGLETON(TQGTHintManager, TSingleton)

public:
    // The routing (the application's show-hint event while the manager lives).
    virtual void ShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info);

    // The form that owns a control: its nearest ancestor that is a window, a
    // dialog (an add-in form embedded in another keeps its own controls) or
    // an IDE editor window. nullptr for a top-level window or none.
    static QWidget *OwnerOf(const QWidget *control);

protected:
    void Init() override;
    void Done() override;

private:
    qgt::vcl::Application::ShowHintEvent m_previous; // the handler found at start
};
