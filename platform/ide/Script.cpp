#include "Script.h"

#include "EditWindow.h"
#include "FormDesigner.h"
#include "HostModule.h"
#include "IdeHost.h"
#include "MainWindow.h"
#include "ProjectManager.h"
#include "VersionControl.h"
#include "vcl/Application.h"
#include "vcl/HintDriver.h"
#include "vcl/HintWindow.h"
#include "vcl/MenuItems.h"
#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

namespace qgt::ide {

namespace {

QString escaped(QString text)
{
    text.replace(u"\\"_qs, u"\\\\"_qs);
    text.replace(u"\r"_qs, u"\\r"_qs);
    text.replace(u"\n"_qs, u"\\n"_qs);
    return text;
}

int parseResult(const QString &word, bool *ok)
{
    static const QList<QPair<QString, int>> names{
        {u"ok"_qs, vcl::mrOk},       {u"cancel"_qs, vcl::mrCancel}, {u"abort"_qs, vcl::mrAbort},
        {u"retry"_qs, vcl::mrRetry}, {u"ignore"_qs, vcl::mrIgnore}, {u"yes"_qs, vcl::mrYes},
        {u"no"_qs, vcl::mrNo},       {u"all"_qs, vcl::mrAll},
    };
    for (const auto &[name, value] : names)
        if (word.compare(name, Qt::CaseInsensitive) == 0) {
            *ok = true;
            return value;
        }
    return word.toInt(ok);
}

// Every menu item a user can reach: the main menu (with the items add-ins
// put there), items the application object owns, and the current editor's
// popup menu.
QAction *findAction(IdeHost &host, const QString &name)
{
    auto matches = [&](QAction *a) { return a->objectName().compare(name, Qt::CaseInsensitive) == 0; };
    if (QAction *item = host.mainWindow()->findItem(name))
        return item;
    std::function<QAction *(QAction *)> search = [&](QAction *item) -> QAction * {
        if (matches(item))
            return item;
        for (QAction *child : vcl::subItems(item))
            if (QAction *found = search(child))
                return found;
        return nullptr;
    };
    for (QAction *item : vcl::Application::instance().findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (QAction *found = search(item))
            return found;
    if (HostModule *module = host.currentModule())
        for (QAction *item : module->editWindow()->popupMenu()->actions())
            if (QAction *found = search(item))
                return found;
    return nullptr;
}

TEditControl *currentEditor(ScriptRunner &r)
{
    HostModule *module = r.host().currentModule();
    if (!module) {
        r.setError(u"no editor is open"_qs);
        return nullptr;
    }
    return module->editWindow()->editControl();
}

void sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void printMenu(QTextStream &out, QAction *item, int depth)
{
    const QString indent(depth * 2, u' ');
    if (item->isSeparator() || item->text() == u"-") {
        out << indent << "- [" << item->objectName() << "]\n";
    } else {
        out << indent << item->text() << " [" << item->objectName() << "]";
        if (!item->isEnabled())
            out << " (disabled)";
        if (!item->isVisible())
            out << " (hidden)";
        if (item->isCheckable())
            out << (item->isChecked() ? " (checked)" : " (unchecked)");
        out << "\n";
    }
    for (QAction *child : vcl::subItems(item))
        printMenu(out, child, depth + 1);
}

QWidget *windowNamed(ScriptRunner &r, const QString &name)
{
    IdeHost &host = r.host();
    if (name == u"main")
        return host.mainWindow();
    if (name == u"project-manager")
        return host.projectManager();
    if (name == u"editor")
        return host.currentModule() ? host.currentModule()->editWindow() : nullptr;
    if (name == u"designer")
        return host.currentModule() ? host.currentModule()->designer() : nullptr;
    if (name == u"active")
        return QApplication::activeWindow();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->objectName() == name || w->windowTitle() == name))
            return w;
    return nullptr;
}

TStatusBar *currentStatusBar(ScriptRunner &r)
{
    TEditControl *edit = currentEditor(r);
    return edit ? static_cast<TEditWindow *>(edit->window())->statusBar() : nullptr;
}

// The middle of the current editor's status panel with identifier `id`, in
// status bar coordinates; false (with the error set) when there is none.
bool panelCentre(ScriptRunner &r, TStatusBar *bar, const QString &id, QPoint *centre)
{
    bool ok = false;
    const int index = bar->indexOfId(id.toInt(&ok));
    if (!ok || index < 0 || bar->panelWidth(index) <= 0) {
        r.setError(u"the status bar has no panel "_qs + id);
        return false;
    }
    *centre = bar->panelRect(index).center();
    return true;
}

QAction *findIn(QMenu *menu, const QString &name)
{
    for (QAction *item : menu->actions()) {
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return item;
        if (item->menu())
            if (QAction *found = findIn(item->menu(), name))
                return found;
    }
    return nullptr;
}

bool requireFile(ScriptRunner &r, HostModule *module, const QString &file)
{
    if (!module)
        r.setError(u"file not open: "_qs + file);
    return module != nullptr;
}

} // namespace

const std::vector<ScriptRunner::Command> &ScriptRunner::commands()
{
    static const std::vector<Command> table{
        {"open-project", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) { return r.host().openProject(a[0]); }},
        {"close-project", "", 0, 0, [](ScriptRunner &r, const QStringList &) { return r.host().closeProject(); }},
        {"open", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) { return r.host().openFile(a[0]) != nullptr; }},
        {"close", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             return requireFile(r, m, a[0]) && r.host().closeFile(m, true);
         }},
        {"activate", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             if (!requireFile(r, m, a[0]))
                 return false;
             r.host().activateEditor(m);
             return true;
         }},
        {"show-form", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             if (!requireFile(r, m, a[0]))
                 return false;
             m->showDesigner();
             return true;
         }},
        {"change-form", "FILE TEXT", 2, 2,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             if (!requireFile(r, m, a[0]))
                 return false;
             TFormDesigner *designer = m->designer();
             if (!designer) {
                 r.setError(u"file has no form: "_qs + a[0]);
                 return false;
             }
             // A script line holds one line: "\n" in TEXT stands for a line break.
             QString text = a[1];
             text.replace(u"\\n"_qs, u"\n"_qs);
             if (!designer->changeForm(text)) {
                 r.setError(u"form cannot be edited: "_qs + a[0]);
                 return false;
             }
             return true;
         }},
        {"activate-window", "WINDOW", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             QWidget *window = windowNamed(r, a[0]);
             if (!window) {
                 r.setError(u"no window "_qs + a[0]);
                 return false;
             }
             window->show();
             window->raise();
             window->activateWindow();
             QCoreApplication::processEvents();
             return true;
         }},
        {"save", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             const bool ok = r.host().saveFile(a[0]);
             r.out() << "save " << a[0] << ": " << (ok ? "ok" : "failed") << "\n";
             return true;
         }},
        {"reload", "FILE", 1, 1, [](ScriptRunner &r, const QStringList &a) { return r.host().reloadFile(a[0]); }},
        {"add", "FILE", 1, 1, [](ScriptRunner &r, const QStringList &a) { return r.host().addToProject(a[0]); }},
        {"remove", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) { return r.host().removeFromProject(a[0]); }},
        {"menu", "NAME", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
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
             static_cast<TEditWindow *>(edit->window())->popupMenu()->doPopup();
             return true;
         }},
        {"type", "TEXT", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             TEditControl *edit = currentEditor(r);
             if (!edit)
                 return false;
             for (const QChar c : a[0]) {
                 const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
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
             for (int i = 0; i < sequence.count(); ++i) {
                 const QKeyCombination chord = sequence[i];
                 const int key = chord.key();
                 const bool printable = key >= 0x20 && key < 0x7f && !(chord.keyboardModifiers() & Qt::ControlModifier);
                 sendKey(edit, key, chord.keyboardModifiers(), printable ? QString(QChar(key)).toLower() : QString());
             }
             return true;
         }},
        {"answer", "RESULT...", 1, 99,
         [](ScriptRunner &r, const QStringList &a) {
             for (const QString &word : a) {
                 bool ok = false;
                 const int value = parseResult(word, &ok);
                 if (!ok) {
                     r.setError(u"not an answer: "_qs + word);
                     return false;
                 }
                 r.queueAnswer(value);
             }
             return true;
         }},
        {"dialog-click", "NAME", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             const QString name = a[0];
             r.queueDialogAction([name, &r](QDialog *dialog) {
                 auto *button = dialog->findChild<QAbstractButton *>(name);
                 if (!button) {
                     r.failDialogAction(QStringLiteral("dialog %1 has no button %2")
                                            .arg(QLatin1String(dialog->metaObject()->className()), name));
                     return false;
                 }
                 // A user cannot click what is hidden or greyed, and neither can a script.
                 if (!button->isVisible() || !button->isEnabled()) {
                     r.failDialogAction(QStringLiteral("button %1 of dialog %2 is %3")
                                            .arg(name, QLatin1String(dialog->metaObject()->className()),
                                                 button->isVisible() ? u"disabled"_qs : u"hidden"_qs));
                     return false;
                 }
                 button->click();
                 return true;
             });
             return true;
         }},
        {"dialog-tick", "LIST ROW|TEXT [off]", 2, 3,
         [](ScriptRunner &r, const QStringList &a) {
             const QStringList args = a;
             r.queueDialogAction([args, &r](QDialog *dialog) {
                 auto *view = dialog->findChild<QAbstractItemView *>(args[0]);
                 QAbstractItemModel *model = view ? view->model() : nullptr;
                 if (!model) {
                     r.failDialogAction(u"dialog has no list "_qs + args[0]);
                     return false;
                 }
                 bool isRow = false;
                 int row = args[1].toInt(&isRow);
                 if (!isRow) {
                     row = -1;
                     for (int i = 0; i < model->rowCount(); ++i)
                         if (model->index(i, 0).data().toString() == args[1])
                             row = i;
                 }
                 if (row < 0 || row >= model->rowCount()) {
                     r.failDialogAction(u"list "_qs + args[0] + u" has no row "_qs + args[1]);
                     return false;
                 }
                 const bool on = args.size() < 3 || args[2] != u"off";
                 model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                 return true;
             });
             return true;
         }},
        {"dialog-text", "NAME TEXT", 2, 2,
         [](ScriptRunner &r, const QStringList &a) {
             const QStringList args = a;
             r.queueDialogAction([args, &r](QDialog *dialog) {
                 if (auto *line = dialog->findChild<QLineEdit *>(args[0])) {
                     line->setText(args[1]);
                     return true;
                 }
                 if (auto *text = dialog->findChild<QPlainTextEdit *>(args[0])) {
                     text->setPlainText(args[1]);
                     return true;
                 }
                 if (auto *text = dialog->findChild<QTextEdit *>(args[0])) {
                     text->setPlainText(args[1]);
                     return true;
                 }
                 r.failDialogAction(u"dialog has no text field "_qs + args[0]);
                 return false;
             });
             return true;
         }},
        {"message-screenshot", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             r.queueMessageScreenshot(a[0]);
             return true;
         }},
        {"dialog-next", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             r.nextDialog();
             return true;
         }},
        {"dialog-screenshot", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             const QString file = a[0];
             r.queueDialogAction([file, &r](QDialog *dialog) {
                 QCoreApplication::processEvents();
                 if (!dialog->grab().save(file)) {
                     r.failDialogAction(u"cannot save "_qs + file);
                     return false;
                 }
                 r.out() << "screenshot " << dialog->metaObject()->className() << " " << file << "\n";
                 return true;
             });
             return true;
         }},
        {"print-menu", "[NAME]", 0, 1,
         [](ScriptRunner &r, const QStringList &a) {
             if (!a.isEmpty()) {
                 QAction *item = findAction(r.host(), a[0]);
                 if (!item) {
                     r.setError(u"no menu item named "_qs + a[0]);
                     return false;
                 }
                 printMenu(r.out(), item, 0);
                 return true;
             }
             for (QAction *top : r.host().mainWindow()->menuBar()->actions())
                 printMenu(r.out(), top, 0);
             return true;
         }},
        {"print-status", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             TEditControl *edit = currentEditor(r);
             if (!edit)
                 return false;
             TStatusBar *bar = static_cast<TEditWindow *>(edit->window())->statusBar();
             for (int i = 0; i < bar->panelCount(); ++i)
                 r.out() << "panel " << bar->panelId(i) << ": " << bar->panelText(i) << "\n";
             return true;
         }},
        {"status-menu", "PANEL [ITEM]", 1, 2,
         [](ScriptRunner &r, const QStringList &a) {
             TStatusBar *bar = currentStatusBar(r);
             QPoint centre;
             if (!bar || !panelCentre(r, bar, a[0], &centre))
                 return false;
             // A click on the panel, as the user makes it.
             const QPointF local(centre), global(bar->mapToGlobal(centre));
             QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(bar, &press);
             QCoreApplication::processEvents();
             auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
             if (!menu) {
                 QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                                     Qt::NoModifier);
                 QCoreApplication::sendEvent(bar, &release);
                 r.setError(u"no menu opened from panel "_qs + a[0]);
                 return false;
             }
             r.out() << "menu " << menu->objectName() << ":\n";
             for (QAction *item : menu->actions())
                 printMenu(r.out(), item, 1);
             QAction *chosen = a.size() > 1 ? findIn(menu, a[1]) : nullptr;
             // Choosing an item closes the menu first, as it does on screen.
             menu->hide();
             if (a.size() > 1) {
                 if (!chosen || !chosen->isVisible() || !chosen->isEnabled()) {
                     r.setError(u"menu item "_qs + a[1] + (chosen ? u" cannot be chosen"_qs : u" not found"_qs));
                     return false;
                 }
                 chosen->trigger(); // the menu passes the choice on
             }
             QCoreApplication::processEvents();
             return true;
         }},
        {"status-text", "TEXT|off", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             TStatusBar *bar = currentStatusBar(r);
             if (!bar)
                 return false;
             const bool off = a[0] == u"off";
             bar->setSimpleText(off ? QString() : a[0]);
             bar->setSimplePanel(!off);
             return true;
         }},
        {"print-hint", "PANEL", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             TStatusBar *bar = currentStatusBar(r);
             QPoint centre;
             if (!bar || !panelCentre(r, bar, a[0], &centre))
                 return false;
             vcl::HintDriver::Install();
             const bool shown = vcl::HintDriver::ActivateHint(bar, bar->mapToGlobal(centre));
             vcl::THintWindow *window = vcl::HintDriver::ShownHintWindow();
             r.out() << "hint: " << (shown && window ? escaped(window->HintText()) : u"(none)"_qs) << "\n";
             vcl::HintDriver::CancelHint();
             return true;
         }},
        {"print-editor", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             TEditControl *edit = currentEditor(r);
             if (!edit)
                 return false;
             r.out() << "editor " << r.host().currentEditorFile() << ":\n" << edit->toPlainText() << "\n";
             return true;
         }},
        {"print-project", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             r.out() << "project " << r.host().projectFile() << "\n";
             for (const ProjectEntry &unit : r.host().projectUnits())
                 r.out() << "unit " << unit.unitName << " " << unit.fileName
                         << (unit.formName.isEmpty() ? QString() : u" form "_qs + unit.formName) << "\n";
             return true;
         }},
        {"screenshot", "WINDOW FILE", 2, 2,
         [](ScriptRunner &r, const QStringList &a) {
             QWidget *window = windowNamed(r, a[0]);
             if (!window) {
                 r.setError(u"no window "_qs + a[0]);
                 return false;
             }
             if (!window->isVisible())
                 window->show();
             QCoreApplication::processEvents();
             if (!window->grab().save(a[1])) {
                 r.setError(u"cannot save "_qs + a[1]);
                 return false;
             }
             r.out() << "screenshot " << a[0] << " " << a[1] << "\n";
             return true;
         }},
        {"poll", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             r.host().pollVersionControl();
             return true;
         }},
        {"wait", "MS", 1, 1,
         [](ScriptRunner &, const QStringList &a) {
             QDeadlineTimer deadline(a[0].toInt());
             while (!deadline.hasExpired())
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
             return true;
         }},
        {"echo", "TEXT...", 0, 99,
         [](ScriptRunner &r, const QStringList &a) {
             r.out() << a.join(u' ') << "\n";
             return true;
         }},
    };
    return table;
}

ScriptRunner::ScriptRunner(IdeHost &host, QTextStream &out) : m_host(host), m_out(out)
{
    m_previous = vcl::setUiResponder(this);
}

ScriptRunner::~ScriptRunner() { vcl::setUiResponder(m_previous); }

QStringList ScriptRunner::splitLine(const QString &line)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

void ScriptRunner::idle()
{
    QCoreApplication::processEvents();
    m_host.pollVersionControl();
    QCoreApplication::processEvents();
}

bool ScriptRunner::runCommand(const QStringList &words)
{
    m_error.clear();
    if (words.isEmpty())
        return true;
    const QStringList args = words.mid(1);
    for (const Command &command : commands()) {
        if (words[0] != QLatin1String(command.name))
            continue;
        if (args.size() < command.minArgs || args.size() > command.maxArgs) {
            m_error = QStringLiteral("usage: %1 %2").arg(QLatin1String(command.name), QLatin1String(command.usage));
            return false;
        }
        const bool ok = command.run(*this, args);
        if (!ok && m_error.isEmpty())
            m_error = words[0] + u" failed"_qs;
        m_out.flush();
        return ok;
    }
    m_error = u"unknown command "_qs + words[0];
    return false;
}

bool ScriptRunner::run(const QString &script)
{
    const QStringList lines = script.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        idle();
        m_line = i + 1;
        const bool ok = runCommand(splitLine(line));
        if (!m_dialogFailure.isEmpty()) {
            m_out << "error: " << m_dialogFailure << "\n";
            m_out.flush();
            return false;
        }
        if (!ok) {
            m_out << "error: line " << (i + 1) << ": " << m_error << "\n";
            m_out.flush();
            return false;
        }
    }
    idle();
    return m_dialogFailure.isEmpty();
}

void ScriptRunner::queueDialogAction(std::function<bool(QDialog *)> action)
{
    m_dialogActions.back().push_back({m_line, std::move(action)});
}

// Works a dialog the way a user would: it is shown first, so that whatever
// it sets up when it appears (status line, enabled buttons, ticked options)
// is in place before the first action, and then the actions run on the
// visible dialog. A failing action cancels the dialog and stops the script.
void ScriptRunner::workDialog(QDialog *dialog, std::vector<DialogAction> actions)
{
    dialog->show();
    QCoreApplication::processEvents();
    for (DialogAction &action : actions) {
        m_actionError.clear();
        if (action.run(dialog))
            continue;
        if (m_dialogFailure.isEmpty())
            m_dialogFailure = QStringLiteral("line %1: %2").arg(action.line).arg(m_actionError);
        dialog->setResult(QDialog::Rejected);
        break;
    }
    if (dialog->isVisible())
        dialog->hide();
}

bool ScriptRunner::runFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_out << "error: cannot read script " << fileName << ": " << file.errorString() << "\n";
        m_out.flush();
        return false;
    }
    return run(QString::fromUtf8(file.readAll()));
}

vcl::UiAnswer ScriptRunner::respond(const vcl::UiRequest &request)
{
    vcl::UiAnswer answer;
    switch (request.kind) {
    case vcl::UiRequest::MessageBox:
        m_out << "message: " << escaped(request.text) << "\n";
        if (!m_messageShots.empty()) {
            const QString file = m_messageShots.front();
            m_messageShots.pop_front();
            std::unique_ptr<QMessageBox> box(vcl::createMessageBox(request.text, request.caption, request.flags));
            box->show();
            QCoreApplication::processEvents();
            if (box->grab().save(file))
                m_out << "screenshot message " << file << "\n";
            else
                m_out << "cannot save " << file << "\n";
        }
        break;
    case vcl::UiRequest::ShowModal:
        m_out << "dialog: " << (request.dialog ? request.dialog->metaObject()->className() : "?") << "\n";
        if (request.dialog && !m_dialogActions.front().empty()) {
            auto actions = std::move(m_dialogActions.front());
            m_dialogActions.pop_front();
            if (m_dialogActions.empty())
                m_dialogActions.emplace_back();
            workDialog(request.dialog, std::move(actions));
            answer.result = vcl::UiAnswer::kUseDialogResult;
            m_out.flush();
            return answer;
        }
        break;
    default:
        m_out << "question: " << escaped(request.caption) << ": " << escaped(request.text) << "\n";
        break;
    }
    if (!m_answers.empty()) {
        answer.result = m_answers.front();
        m_answers.pop_front();
    } else {
        // Nobody foresaw this question: take the harmless way out.
        const bool okOnly = request.kind == vcl::UiRequest::MessageBox && (request.flags & 0x0F) == vcl::MB_OK;
        answer.result = okOnly ? vcl::mrOk : vcl::mrCancel;
        if (!okOnly)
            m_out << "unanswered, taking " << (answer.result == vcl::mrCancel ? "cancel" : "ok") << "\n";
    }
    m_out.flush();
    return answer;
}

} // namespace qgt::ide
