#include "uUnattended.h"

#include "vcl/Exception.h"
#include "vcl/ScriptLines.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPixmap>

namespace qgt::setup {

namespace {

QString className(const QDialog *dialog)
{
    return QString::fromLatin1(dialog->metaObject()->className()).split(u"::"_qs).last();
}

} // namespace

UnattendedAnswers::UnattendedAnswers(QTextStream &out) : m_out(out) { m_previous = vcl::setUiResponder(this); }

UnattendedAnswers::~UnattendedAnswers() { vcl::setUiResponder(m_previous); }

void UnattendedAnswers::Load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw vcl::Exception(QStringLiteral("Cannot read the answers file %1: %2").arg(fileName, file.errorString()));
    Parse(QString::fromUtf8(file.readAll()));
}

// The answers file speaks the IDE host's script frame, with commands of its own.
const std::vector<vcl::ScriptCommand<UnattendedAnswers::Line>> &UnattendedAnswers::Commands()
{
    static const std::vector<vcl::ScriptCommand<Line>> table{
        {"answer", "RESULT...", 1, 99,
         [](Line &l, const QStringList &args) {
             for (const QString &word : args) {
                 bool ok = false;
                 const int value = vcl::scriptAnswer(word, &ok);
                 if (!ok) {
                     l.error = u"not an answer: "_qs + word;
                     return false;
                 }
                 l.answers.m_answers.push_back(value);
             }
             return true;
         }},
        {"folder", "PATH", 1, 1,
         [](Line &l, const QStringList &args) {
             l.answers.m_folders.push_back(args[0]);
             return true;
         }},
        {"dialog-text", "NAME TEXT", 2, 2,
         [](Line &l, const QStringList &args) {
             l.answers.m_actions.push_back(
                 {l.number, [args](QDialog *dialog) { return vcl::typeIntoDialog(dialog, args[0], args[1]); }});
             return true;
         }},
        {"dialog-click", "NAME", 1, 1,
         [](Line &l, const QStringList &args) {
             const QString name = args[0];
             l.answers.m_actions.push_back(
                 {l.number, [name](QDialog *dialog) { return vcl::clickDialogButton(dialog, name); }});
             return true;
         }},
        {"dialog-screenshot", "FILE", 1, 1,
         [](Line &l, const QStringList &args) {
             const QString file = args[0];
             UnattendedAnswers *answers = &l.answers;
             answers->m_actions.push_back({l.number, [file, answers](QDialog *dialog) {
                                               QCoreApplication::processEvents();
                                               if (!dialog->grab().save(file))
                                                   return QStringLiteral("cannot save %1").arg(file);
                                               answers->m_out << "screenshot " << className(dialog) << " " << file
                                                              << "\n";
                                               return QString();
                                           }});
             return true;
         }},
    };
    return table;
}

void UnattendedAnswers::Parse(const QString &text)
{
    vcl::forEachScriptLine(text, [this](int number, const QStringList &words) {
        Line line{*this, number, QString()};
        if (!vcl::runScriptCommand(Commands(), line, words, line.error))
            throw vcl::Exception(vcl::atScriptLine(number, line.error));
        return true;
    });
}

// Works the dialog as a user would: shown first, then each action on the
// visible dialog; an action a user could not do ends the run.
void UnattendedAnswers::workDialog(QDialog *dialog)
{
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    QCoreApplication::processEvents();
    const std::vector<Action> actions = std::move(m_actions);
    m_actions.clear();
    for (const Action &action : actions) {
        if (!dialog->isVisible())
            break; // closed by an earlier action; later ones have nothing to work on
        const QString problem = action.run(dialog);
        QCoreApplication::processEvents();
        if (!problem.isEmpty()) {
            m_failure = QStringLiteral("line %1: %2").arg(action.line).arg(problem);
            dialog->setResult(QDialog::Rejected);
            break;
        }
    }
    if (dialog->isVisible())
        dialog->hide();
}

vcl::UiAnswer UnattendedAnswers::respond(const vcl::UiRequest &request)
{
    vcl::UiAnswer answer;
    switch (request.kind) {
    case vcl::UiRequest::ShowModal:
        m_out << "dialog: " << (request.dialog ? className(request.dialog) : u"?"_qs) << "\n";
        m_out.flush();
        if (request.dialog)
            workDialog(request.dialog);
        answer.result = vcl::UiAnswer::kUseDialogResult;
        return answer;
    case vcl::UiRequest::SelectFolder:
        m_out << "folder: " << vcl::escapedScriptText(request.caption) << ": " << request.value << "\n";
        if (!m_folders.empty()) {
            answer.result = vcl::mrOk;
            answer.text = m_folders.front();
            m_folders.pop_front();
        } else {
            m_out << "unanswered, taking cancel\n";
        }
        m_out.flush();
        return answer;
    case vcl::UiRequest::MessageBox:
        m_out << "message: " << vcl::escapedScriptText(request.caption) << ": " << vcl::escapedScriptText(request.text)
              << "\n";
        break;
    default:
        m_out << "question: " << vcl::escapedScriptText(request.caption) << ": " << vcl::escapedScriptText(request.text)
              << "\n";
        break;
    }
    if (!m_answers.empty()) {
        answer.result = m_answers.front();
        m_answers.pop_front();
    } else {
        const int buttons = request.kind == vcl::UiRequest::MessageBox ? (request.flags & 0x0F) : -1;
        answer.result = buttons == vcl::MB_OK ? vcl::mrOk : buttons == vcl::MB_YESNO ? vcl::mrNo : vcl::mrCancel;
        if (buttons != vcl::MB_OK)
            m_out << "unanswered, taking " << (answer.result == vcl::mrNo ? "no" : "cancel") << "\n";
    }
    m_out.flush();
    return answer;
}

} // namespace qgt::setup
