// Script mode: drives the IDE the way a user would, one command per line, for
// the demo and the end-to-end tests. Commands come from a table (see
// SCRIPT.md), run through the frame of vcl/ScriptLines.h; each group of them is
// a unit of its own (ScriptCommands.h). Blank lines and lines starting with
// "#" are skipped; arguments are separated by blanks, and "double quotes"
// group an argument with blanks.
// Output (menu trees, status panels, message boxes) goes to the given stream.
// Between commands the IDE idles: pending events run and the version-control
// client is asked for its verb count.
// While a script runs, message boxes and modal dialogs are answered from the
// script's queue (commands "answer", "dialog-click", "dialog-tick",
// "dialog-text"); every message box text is printed as it is shown.
// Errors: run() stops at the first failing command, prints
// "error: line N: <reason>" and answers false.
#pragma once

#include "vcl/ScriptLines.h"
#include "vcl/Ui.h"

#include <QStringList>
#include <QTextStream>
#include <deque>
#include <functional>

namespace qgt::ide {

using vcl::atScriptLine;
using vcl::escapedScriptText;
using vcl::forEachScriptLine;
using vcl::runScriptCommand;
using vcl::ScriptCommand;
using vcl::splitScriptLine;

class IdeHost;

class ScriptRunner : public vcl::UiResponder {
public:
    ScriptRunner(IdeHost &host, QTextStream &out);
    ~ScriptRunner() override;

    bool run(const QString &script); // the whole text
    bool runFile(const QString &fileName);
    bool runCommand(const QStringList &words); // one command, already split

    vcl::UiAnswer respond(const vcl::UiRequest &request) override;

    using Command = ScriptCommand<ScriptRunner>;
    // Every command, group by group (ScriptCommands.h).
    static const std::vector<Command> &commands();

    // Used by the command handlers.
    IdeHost &host() { return m_host; }
    QTextStream &out() { return m_out; }
    void setError(const QString &message) { m_error = message; }
    void queueAnswer(int result) { m_answers.push_back(result); }
    // Actions for the next modal dialog that has none yet; after
    // nextDialog(), for the dialog after that. An action returns false after
    // failDialogAction(); the script then stops at the line that queued it.
    void queueDialogAction(std::function<bool(QDialog *)> action);
    void nextDialog() { m_dialogActions.emplace_back(); }
    // A picture of the next message box, saved to `file` before it is answered.
    void queueMessageScreenshot(const QString &file) { m_messageShots.push_back(file); }
    void failDialogAction(const QString &message) { m_actionError = message; }
    void idle();

private:
    IdeHost &m_host;
    QTextStream &m_out;
    vcl::UiResponder *m_previous = nullptr;
    std::deque<int> m_answers;
    std::deque<QString> m_messageShots;
    // One group of actions per coming modal dialog, in order; never empty
    // (the last group collects what is queued now).
    struct DialogAction {
        int line; // the script line that queued it
        std::function<bool(QDialog *)> run;
    };
    std::deque<std::vector<DialogAction>> m_dialogActions{1};
    QString m_error;
    int m_line = 0;          // the script line running now
    QString m_actionError;   // set by a failing dialog action
    QString m_dialogFailure; // "line N: message" of the first failed dialog action

    void workDialog(QDialog *dialog, std::vector<DialogAction> actions);
};

} // namespace qgt::ide
