#include "uQGTHintManager.h"

#include "dialogs/uQGTForm.h"
#include "dialogs/uQGTHintWindow.h"
#include "vcl/HintDriver.h"

#include <QDialog>
#include <QWidget>

QGT_DEFINE_SINGLETON(TQGTHintManager, TSingleton)

namespace {

const QString kEditWindowClass = QStringLiteral("TEDITWINDOW");
const QString kEditorHookName = QStringLiteral("EditorHookComp");

bool isEditWindow(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()).compare(kEditWindowClass, Qt::CaseInsensitive) == 0;
}

} // namespace

void TQGTHintManager::Init()
{
    RegisterQGTHintWindows();
    qgt::vcl::HintDriver::Install();
    qgt::vcl::Application &app = qgt::vcl::Application::instance();
    m_previous = app.onShowHint();
    app.setOnShowHint(
        [this](QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) { ShowHint(hintText, canShow, info); });
}

void TQGTHintManager::Done()
{
    qgt::vcl::Application::instance().setOnShowHint(m_previous);
    m_previous = nullptr;
    UnregisterQGTHintWindows();
}

QWidget *TQGTHintManager::OwnerOf(const QWidget *control)
{
    if (!control)
        return nullptr;
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<QDialog *>(w) || isEditWindow(w))
            return w;
    }
    return nullptr;
}

void TQGTHintManager::ShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    bool handled = false;
    QWidget *owner = OwnerOf(info.hintControl);
    if (auto *form = qobject_cast<TQGTForm *>(owner)) {
        handled = form->DoShowHint(hintText, canShow, info);
    } else if (owner && isEditWindow(owner)) {
        auto *hook = dynamic_cast<IEditorHintHandler *>(owner->findChild<QObject *>(kEditorHookName));
        if (hook)
            handled = hook->EditorShowHint(hintText, canShow, info);
    }
    if (!handled && m_previous)
        m_previous(hintText, canShow, info);
}
