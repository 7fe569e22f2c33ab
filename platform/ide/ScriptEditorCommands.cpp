// Script commands on the current editor: its menus and the keys typed into it.
#include "ScriptCommands.h"

#include "EditWindow.h"
#include "ScriptTargets.h"
#include "vcl/MenuItems.h"
#include "vcl/PopupMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace qgt::ide {

namespace {

// Both events are sent directly with sendEvent, so the target has handled the press and the
// release before this returns.
void sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

std::vector<ScriptRunner::Command> editorCommands()
{
    return {
        {"menu", "NAME", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             // A disabled item fails the command instead of being clicked, as a user could not
             // choose it either.
             QAction *item = findAction(r.host(), a[0]);
             if (!item) {
                 r.setError(u"no menu item named "_qs + a[0]);
                 return false;
             }
             if (!item->isEnabled()) {
                 r.setError(u"menu item "_qs + a[0] + u" is disabled"_qs);
                 return false;
             }
             vcl::clickItem(item);
             return true;
         }},
        {"popup", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             TEditControl *edit = currentEditor(r);
             if (!edit)
                 return false;
             // The editor's window() is taken to be a TEditWindow; its popup menu is opened as a
             // right-click would.
             static_cast<TEditWindow *>(edit->window())->popupMenu()->doPopup();
             return true;
         }},
        {"type", "TEXT", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             TEditControl *edit = currentEditor(r);
             if (!edit)
                 return false;
             for (const QChar c : a[0]) {
                 // A letter maps to Qt::Key_A plus its offset in upper case, so 'c' and 'C' both
                 // give Qt::Key_C, and only 'C' gets Shift. Any other character is sent with its
                 // own code.
                 const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
                 // A newline is sent as Qt::Key_Return, still carrying the character as its text.
                 sendKey(edit, c == u'\n' ? int(Qt::Key_Return) : key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier,
                         QString(c));
             }
             return true;
         }},
        {"key", "KEYS", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             TEditControl *edit = currentEditor(r);
             const QKeySequence sequence = QKeySequence::fromString(a[0]);
             if (!edit)
                 return false;
             if (sequence.isEmpty()) {
                 r.setError(u"not a key: "_qs + a[0]);
                 return false;
             }
             // Each chord of the sequence, up to the four a QKeySequence holds, is sent as its own
             // press and release.
             for (int i = 0; i < sequence.count(); ++i) {
                 const QKeyCombination chord = sequence[i];
                 const int key = chord.key();
                 // Text goes only with printable ASCII keys without Ctrl, and it is lowered
                 // whatever the modifiers: "Shift+A" sends the text "a", and "Ctrl+S" sends none.
                 const bool printable = key >= 0x20 && key < 0x7f && !(chord.keyboardModifiers() & Qt::ControlModifier);
                 sendKey(edit, key, chord.keyboardModifiers(), printable ? QString(QChar(key)).toLower() : QString());
             }
             return true;
         }},
    };
}

} // namespace qgt::ide
