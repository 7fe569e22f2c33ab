/*
 * Runs a script line by line through forEachScriptLine and sends each line's words to the combined
 * command table. For as long as it exists, the runner is the vcl UI responder, so message boxes
 * and modal dialogs ask it instead of a user; the constructor installs it, and the destructor puts
 * the previous responder back. Command handlers fill queues of answers, message screenshots and
 * groups of dialog actions, and respond() takes from these queues in order. workDialog runs a
 * dialog's group, and a failing action records m_dialogFailure, which run() checks after every
 * command and once more at the end.
 */
#include "Script.h"

#include "IdeHost.h"
#include "ScriptCommands.h"
#include "vcl/ScriptLines.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>

namespace qgt::ide {

// Built on the first call by joining the groups in the order project, editor, dialog, inspection,
// run. It is a function-local static, so later calls return the same vector, which lives until the
// program ends.
const std::vector<ScriptRunner::Command> &ScriptRunner::commands()
{
    static const std::vector<Command> table = [] {
        std::vector<Command> all;
        for (auto groupOf : {projectCommands, editorCommands, dialogCommands, inspectionCommands, runCommands}) {
            const std::vector<Command> group = groupOf();
            all.insert(all.end(), group.begin(), group.end());
        }
        return all;
    }();
    return table;
}

ScriptRunner::ScriptRunner(IdeHost &host, QTextStream &out) : m_host(host), m_out(out)
{
    // Keeps the responder that was installed before, so the destructor can restore it.
    m_previous = vcl::setUiResponder(this);
}

ScriptRunner::~ScriptRunner() { vcl::setUiResponder(m_previous); }

// Events run both before and after the version-control poll, so that events the poll queues are
// handled before the next command starts.
void ScriptRunner::idle()
{
    QCoreApplication::processEvents();
    m_host.pollVersionControl();
    QCoreApplication::processEvents();
}

// runScriptCommand writes its reason into m_error on failure. The flush gets each command's output
// to the stream before the next command starts.
bool ScriptRunner::runCommand(const QStringList &words)
{
    const bool ok = runScriptCommand(commands(), *this, words, m_error);
    m_out.flush();
    return ok;
}

bool ScriptRunner::run(const QString &script)
{
    // Idles before each command and records the line, so that dialog actions queued by this
    // command carry its number.
    const bool completed = forEachScriptLine(script, [this](int line, const QStringList &words) {
        idle();
        m_line = line;
        const bool ok = runCommand(words);
        // A dialog worked during the command can fail even when the command itself returns true,
        // so this is checked first. The message already holds its own "line N:" prefix from
        // workDialog.
        if (!m_dialogFailure.isEmpty()) {
            m_out << "error: " << m_dialogFailure << "\n";
            m_out.flush();
            return false;
        }
        if (!ok) {
            m_out << "error: " << atScriptLine(line, m_error) << "\n";
            m_out.flush();
            return false;
        }
        return true;
    });
    if (!completed)
        return false;
    // One more idle after the last line lets events left by the last command run. A dialog that
    // fails during it still makes the result false.
    idle();
    return m_dialogFailure.isEmpty();
}

void ScriptRunner::queueDialogAction(std::function<bool(QDialog *)> action)
{
    // Adds to the back group, the one collecting actions for the next dialog not yet given its own
    // group. This relies on m_dialogActions never being empty.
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
        // Only the first failure is kept, so the reported line is that of the earliest failing
        // action.
        if (m_dialogFailure.isEmpty())
            m_dialogFailure = atScriptLine(action.line, m_actionError);
        // Rejected is what the caller reads when respond() returns kUseDialogResult.
        dialog->setResult(QDialog::Rejected);
        break;
    }
    // An action such as a click on OK may already have closed the dialog; only a dialog still
    // shown is hidden.
    if (dialog->isVisible())
        dialog->hide();
}

bool ScriptRunner::runFile(const QString &fileName)
{
    // Text mode turns "\r\n" into "\n", and the content is read as UTF-8.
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
    // The text is printed before any screenshot or answer. The answer then comes from the answer
    // queue below.
    case vcl::UiRequest::MessageBox:
        m_out << "message: " << escapedScriptText(request.text) << "\n";
        if (!m_messageShots.empty()) {
            const QString file = m_messageShots.front();
            m_messageShots.pop_front();
            // A separate box built from the same text, caption and flags is shown only to be
            // grabbed. The request itself is still answered from the queue.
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
        // A modal dialog is worked only when the front group has actions. Otherwise the group
        // stays at the front, and the dialog's result comes from the answer queue like a question.
        if (request.dialog && !m_dialogActions.front().empty()) {
            auto actions = std::move(m_dialogActions.front());
            m_dialogActions.pop_front();
            // Taking the last group would leave the deque empty, so a fresh empty group is pushed;
            // queueDialogAction needs a back group.
            if (m_dialogActions.empty())
                m_dialogActions.emplace_back();
            workDialog(request.dialog, std::move(actions));
            answer.result = vcl::UiAnswer::kUseDialogResult;
            m_out.flush();
            return answer;
        }
        break;
    default:
        // Every other request kind prints its caption and text before being answered.
        m_out << "question: " << escapedScriptText(request.caption) << ": " << escapedScriptText(request.text) << "\n";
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
