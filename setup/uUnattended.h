// Setup and QGTUpd without anybody at the keyboard, for administrators, the
// demo and the tests: when the environment names an answers file
// (QGT_SETUP_ANSWERS for Setup, QGT_UPDATE_ANSWERS for QGTUpd), every
// message box, the folder chooser and the program's dialogs are answered
// from it, as the IDE host's script mode answers its dialogs. The command
// line stays the one users type.
//
// One command per line; blank lines and lines starting with "#" are
// skipped; "double quotes" keep blanks in one argument:
//   answer RESULT...         next message boxes: ok, cancel, yes, no, or a number
//   folder PATH              the next folder chosen with Browse
//   dialog-text NAME TEXT    next dialog: type TEXT into the field NAME
//   dialog-click NAME        next dialog: click the button NAME
//   dialog-screenshot FILE   next dialog: save a picture of it as it is now
// The dialog actions queued so far run in order on the next dialog shown;
// when they are done and it is still open, it is cancelled. Each message box is printed as
// "message: <caption>: <text>", a question nobody answered takes the
// harmless way out (Cancel, No, or OK for a plain box) and says so.
//
// Errors: UnattendedAnswers::Load throws vcl::Exception for an unreadable
// file or a wrong line; a dialog action that a user could not do (a missing,
// hidden or disabled control) stops the actions and is reported by failure().
#pragma once

#include "vcl/ScriptLines.h"
#include "vcl/Ui.h"

#include <QStringList>
#include <QTextStream>
#include <deque>
#include <functional>
#include <vector>

namespace qgt::setup {

inline constexpr const char *AnswersVariable = "QGT_SETUP_ANSWERS";         // Setup's
inline constexpr const char *UpdaterAnswersVariable = "QGT_UPDATE_ANSWERS"; // QGTUpd's

class UnattendedAnswers : public vcl::UiResponder {
public:
    explicit UnattendedAnswers(QTextStream &out); // installs itself
    ~UnattendedAnswers() override;                // restores the previous responder

    void Load(const QString &fileName);
    void Parse(const QString &text);

    vcl::UiAnswer respond(const vcl::UiRequest &request) override;

    // The first dialog action that failed, as "line N: reason"; empty when none.
    QString failure() const { return m_failure; }

private:
    // One line of the answers file as its command reads it.
    struct Line {
        UnattendedAnswers &answers;
        int number;
        QString error; // why the command refused the line
    };
    static const std::vector<vcl::ScriptCommand<Line>> &Commands();

    struct Action {
        int line;
        std::function<QString(QDialog *)> run; // empty text: done; else why it failed
    };
    void workDialog(QDialog *dialog);

    QTextStream &m_out;
    vcl::UiResponder *m_previous = nullptr;
    std::deque<int> m_answers;
    std::deque<QString> m_folders;
    std::vector<Action> m_actions;
    QString m_failure;
};

} // namespace qgt::setup
