#include "uUnattended.h"

#include "vcl/Exception.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>

namespace qgt::setup {

namespace {

struct NamedResult {
    const char *name;
    int result;
};

constexpr NamedResult Results[] = {
    {"ok", vcl::mrOk},       {"cancel", vcl::mrCancel}, {"yes", vcl::mrYes},       {"no", vcl::mrNo},
    {"abort", vcl::mrAbort}, {"retry", vcl::mrRetry},   {"ignore", vcl::mrIgnore},
};

int resultOf(const QString &word, int line)
{
    for (const NamedResult &r : Results)
        if (word.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return r.result;
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok)
        throw vcl::Exception(QStringLiteral("line %1: not an answer: %2").arg(line).arg(word));
    return value;
}

QString escaped(QString text) { return text.replace(u'\r', u"\\r"_qs).replace(u'\n', u"\\n"_qs); }

QString className(const QDialog *dialog)
{
    return QString::fromLatin1(dialog->metaObject()->className()).split(u"::"_qs).last();
}

} // namespace

QStringList SplitAnswerLine(const QString &line)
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

UnattendedAnswers::UnattendedAnswers(QTextStream &out) : m_out(out) { m_previous = vcl::setUiResponder(this); }

UnattendedAnswers::~UnattendedAnswers() { vcl::setUiResponder(m_previous); }

void UnattendedAnswers::Load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw vcl::Exception(QStringLiteral("Cannot read the answers file %1: %2").arg(fileName, file.errorString()));
    Parse(QString::fromUtf8(file.readAll()));
}

void UnattendedAnswers::Parse(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const QStringList words = SplitAnswerLine(trimmed);
        const QString command = words.first();
        const QStringList args = words.mid(1);
        auto need = [&](int count) {
            if (args.size() != count)
                throw vcl::Exception(
                    QStringLiteral("line %1: %2 takes %3 argument(s)").arg(line).arg(command).arg(count));
        };
        if (command == u"answer") {
            if (args.isEmpty())
                throw vcl::Exception(QStringLiteral("line %1: answer needs at least one result").arg(line));
            for (const QString &word : args)
                m_answers.push_back(resultOf(word, line));
        } else if (command == u"folder") {
            need(1);
            m_folders.push_back(args[0]);
        } else if (command == u"dialog-text") {
            need(2);
            const QString name = args[0], value = args[1];
            m_actions.push_back({line, [name, value](QDialog *dialog) {
                                     auto *edit = dialog->findChild<QLineEdit *>(name);
                                     if (!edit || !edit->isVisible() || !edit->isEnabled())
                                         return QStringLiteral("the dialog has no usable text field %1").arg(name);
                                     edit->setText(value);
                                     return QString();
                                 }});
        } else if (command == u"dialog-click") {
            need(1);
            const QString name = args[0];
            m_actions.push_back({line, [name](QDialog *dialog) {
                                     auto *button = dialog->findChild<QAbstractButton *>(name);
                                     if (!button || !button->isVisible() || !button->isEnabled())
                                         return QStringLiteral("the dialog has no usable button %1").arg(name);
                                     button->click();
                                     return QString();
                                 }});
        } else if (command == u"dialog-screenshot") {
            need(1);
            const QString file = args[0];
            m_actions.push_back({line, [file, this](QDialog *dialog) {
                                     QCoreApplication::processEvents();
                                     if (!dialog->grab().save(file))
                                         return QStringLiteral("cannot save %1").arg(file);
                                     m_out << "screenshot " << className(dialog) << " " << file << "\n";
                                     return QString();
                                 }});
        } else {
            throw vcl::Exception(QStringLiteral("line %1: unknown command %2").arg(line).arg(command));
        }
    }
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
        m_out << "folder: " << escaped(request.caption) << ": " << request.value << "\n";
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
        m_out << "message: " << escaped(request.caption) << ": " << escaped(request.text) << "\n";
        break;
    default:
        m_out << "question: " << escaped(request.caption) << ": " << escaped(request.text) << "\n";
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
