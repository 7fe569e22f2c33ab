// The editor hook's watch on the keys typed into the editor: an editing key
// in a read-only file that SourceSafe holds checked in offers a check-out,
// and after one the key is typed again as if nothing had happened.
#include "uEditHookComp.h"

#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "IdeInterfaces.h"
#include "operations/uQGTFilesCommands.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "vcl/VirtualKeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

bool TEditHookComp::IsEditingKeyCode(int vk, bool ctrl, bool shift, bool quickPrefix)
{
    if (ctrl)
        return vk == 'X' || vk == 'V' || vk == 'Y';
    if (quickPrefix)
        return false;
    if (vk == vkInsert)
        return shift;
    return vk == vkReturn || vk == vkTab || vk == vkSpace || vk == vkBack || (vk >= 46 && vk <= 90)
           || (vk >= 96 && vk <= 111) || (vk >= 166 && vk <= 228);
}

bool TEditHookComp::IsEditingKey(int vk, bool ctrl, bool shift)
{
    const bool prefix = QuickPrefix;
    // Shift, Ctrl and Alt alone are part of the next key, not a key of
    // their own; any other key ends a pending prefix, Ctrl+Q starts one.
    if (vk != vkShift && vk != vkControl && vk != vkMenu && vk != 0)
        QuickPrefix = ctrl && vk == 'Q';
    if (EditorStatusBar && EditorStatusBar->simplePanel())
        return false;
    return IsEditingKeyCode(vk, ctrl, shift, prefix);
}

bool TEditHookComp::IsReadOnlyEditor()
{
    if (!EditorStatusBar || EditorStatusBar->simplePanel() || ModePanel < 0)
        return false;
    return EditorStatusBar->panelText(EditorStatusBar->indexOfId(ModePanel)).compare(ReadOnlyWord, Qt::CaseInsensitive)
           == 0;
}

bool TB3EditHookComp::IsReadOnlyEditor()
{
    TQGTItem *item = ActiveFiles ? ActiveFiles->CurrentItem() : nullptr;
    if (!item)
        return false;
    const QFileInfo file(item->GetLocalName());
    // The owner's write permission is this platform's read-only attribute.
    return file.exists() && !(file.permissions() & QFileDevice::WriteOwner);
}

bool TEditHookComp::OffersCheckOut(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    if ((modifiers & Qt::AltModifier) && !ctrl)
        return false;
    const int vk = qgt::vcl::virtualKeyFromQtKey(key.key(), modifiers & Qt::KeypadModifier);
    if (!IsEditingKeyCode(vk, ctrl, modifiers & Qt::ShiftModifier, QuickPrefix)
        || (EditorStatusBar && EditorStatusBar->simplePanel()) || !ShowsCurrentFile() || !IsReadOnlyEditor())
        return false;
    const int state = FileState();
    return state == efsCheckedIn || state == efsCheckedOutOther;
}

bool TEditHookComp::OnKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Alt without Ctrl makes a system key (menus), which the editor's
    // key-down notification never sees.
    if ((modifiers & Qt::AltModifier) && !ctrl)
        return false;
    const int vk = qgt::vcl::virtualKeyFromQtKey(event->key(), modifiers & Qt::KeypadModifier);
    if (!IsEditingKey(vk, ctrl, modifiers & Qt::ShiftModifier) || !ShowsCurrentFile() || !IsReadOnlyEditor())
        return false;
    TQGTItem *item = CurrentItem();
    const int state = EditFileStateOf(item);
    if (state == efsNone || state == efsCheckedOutMe)
        return false;

    const QString question = item->GetLocalName() + u'\r'
                             + QStringLiteral("The file is under source control and has read-only attributes.") + u'\r'
                             + QStringLiteral("Would you like to check it out?");
    QPointer<TEditHookComp> alive(this);
    const int answer =
        qgt::vcl::messageBox(question, QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION);
    if (!alive || answer != qgt::vcl::mrYes)
        return false; // the editor treats the key as any key in a read-only file
    CheckOutAndRetype(*event);
    return true;
}

void TEditHookComp::CheckOutAndRetype(const QKeyEvent &key)
{
    QPointer<TEditHookComp> alive(this);
    TIToolServices *services = ActiveFiles ? ActiveFiles->Services : nullptr;
    TQGTItem *item = CurrentItem();
    const QString fileName = item ? item->GetLocalName() : QString();

    // The selection, which reading the checked-out file again would lose.
    TCharPos start, after;
    TBlockType kind = btNonInclusive;
    bool haveSelection = false;
    if (services) {
        TInterfacePtr<TIModuleInterface> module(services->ModuleOfFile(fileName));
        TInterfacePtr<TIEditorInterface> editor(module ? module->ModuleEditor() : nullptr);
        if (editor) {
            start = editor->GetBlockStart();
            after = editor->GetBlockAfter();
            kind = editor->GetBlockType();
            haveSelection = true;
        }
    }

    try {
        FilesCommands->SetProject(ActiveProjects ? ActiveProjects->ActiveProject() : nullptr);
        FilesCommands->SetCurrentItem(item);
        FilesCommands->CheckOutCurrentFile(QGTRegFactory().CreateOptionsSettings()->ReadAutoCheckComment());
    } catch (...) {
        // The commands report what went wrong with the file; anything else
        // is reported here, and the selection is put back all the same.
        QGTExceptionHandler().HandleException(alive ? this : nullptr, std::current_exception());
    }

    if (services && haveSelection) {
        TInterfacePtr<TIModuleInterface> module(services->ModuleOfFile(fileName));
        if (module) {
            module->ShowModuleSource();
            TInterfacePtr<TIEditorInterface> editor(module->ModuleEditor());
            if (editor) {
                editor->SetBlockVisible(false);
                editor->SetBlockType(kind);
                editor->SetBlockAfter(after);
                editor->SetBlockStart(start);
                editor->SetBlockVisible(true);
            }
        }
    }

    if (!alive || !EditorControl || IsReadOnlyEditor())
        return;
    // The same key once more, with the modifiers it was typed with.
    QKeyEvent again(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                    key.nativeModifiers(), key.text(), key.isAutoRepeat(), quint16(key.count()));
    QCoreApplication::sendEvent(EditorControl, &again);
}
