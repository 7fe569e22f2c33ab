/*
 * Carries out the script frame. forEachScriptLine trims each line, skips blank and "#" lines, and
 * hands the words from splitScriptLine to the caller. The message builders give the fixed error
 * texts, and scriptAnswer turns answer words into modal results. The dialog helpers find a control
 * by object name and act only when it is visible and enabled; otherwise they give the reason as
 * text.
 */
#include "ScriptLines.h"

#include "Ui.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qgt::vcl {

QStringList splitScriptLine(const QString &line)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        // A quote flips quoting and is dropped from the word, but it still marks a word, so ""
        // gives one empty argument, and a"b c"d gives the single word "ab cd".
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
    // An unclosed quote keeps the rest of the line, blanks included, in the last word.
    if (inWord)
        words.append(word);
    return words;
}

bool forEachScriptLine(const QString &script, const std::function<bool(int line, const QStringList &words)> &run)
{
    // Lines are split on \n only; a \r left at the end of a line is removed by trimmed().
    const QStringList lines = script.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Numbers count from 1 and include skipped lines, so they match the script's own lines.
        if (!run(i + 1, splitScriptLine(line)))
            return false;
    }
    return true;
}

QString atScriptLine(int line, const QString &reason) { return QStringLiteral("line %1: %2").arg(line).arg(reason); }

QString escapedScriptText(QString text)
{
    // Backslashes are doubled first; done later, this step would also double the backslashes that
    // the \r and \n replacements add.
    text.replace(u"\\"_qs, u"\\\\"_qs);
    text.replace(u"\r"_qs, u"\\r"_qs);
    text.replace(u"\n"_qs, u"\\n"_qs);
    return text;
}

QString unknownScriptCommand(const QString &word) { return u"unknown command "_qs + word; }

QString scriptCommandUsage(const char *name, const char *usage)
{
    return QStringLiteral("usage: %1 %2").arg(QLatin1String(name), QLatin1String(usage));
}

QString scriptCommandFailed(const QString &word) { return word + u" failed"_qs; }

int scriptAnswer(const QString &word, bool *ok)
{
    static const QList<QPair<QString, int>> names{
        {u"ok"_qs, mrOk},         {u"cancel"_qs, mrCancel}, {u"abort"_qs, mrAbort}, {u"retry"_qs, mrRetry},
        {u"ignore"_qs, mrIgnore}, {u"yes"_qs, mrYes},       {u"no"_qs, mrNo},       {u"all"_qs, mrAll},
    };
    for (const auto &[name, value] : names)
        if (word.compare(name, Qt::CaseInsensitive) == 0) {
            *ok = true;
            return value;
        }
    // Any other word goes to toInt, which sets *ok: "6" gives 6 with ok true, while "maybe" gives
    // 0 with ok false.
    return word.toInt(ok);
}

namespace {

QString dialogName(const QDialog *dialog) { return QString::fromLatin1(dialog->metaObject()->className()); }

// A user cannot work what is hidden or greyed, and neither can a script.
QString unusable(const QWidget *control, const QString &kind, const QString &name, const QDialog *dialog)
{
    // isVisible is also false while a parent widget is hidden.
    if (control->isVisible() && control->isEnabled())
        return QString();
    return QStringLiteral("%1 %2 of dialog %3 is %4")
        .arg(kind, name, dialogName(dialog), control->isVisible() ? u"disabled"_qs : u"hidden"_qs);
}

} // namespace

QString clickDialogButton(QDialog *dialog, const QString &name)
{
    // findChild searches all descendants by object name and takes the first match.
    auto *button = dialog->findChild<QAbstractButton *>(name);
    if (!button)
        return QStringLiteral("dialog %1 has no button %2").arg(dialogName(dialog), name);
    QString problem = unusable(button, u"button"_qs, name, dialog);
    if (problem.isEmpty())
        button->click();
    return problem;
}

QString typeIntoDialog(QDialog *dialog, const QString &name, const QString &text)
{
    QString problem;
    // Line edits are tried first, then plain-text edits, then rich-text edits; only the first kind
    // found under the name is filled.
    if (auto *line = dialog->findChild<QLineEdit *>(name)) {
        if ((problem = unusable(line, u"text field"_qs, name, dialog)).isEmpty())
            line->setText(text);
    } else if (auto *plain = dialog->findChild<QPlainTextEdit *>(name)) {
        if ((problem = unusable(plain, u"text field"_qs, name, dialog)).isEmpty())
            plain->setPlainText(text);
    } else if (auto *rich = dialog->findChild<QTextEdit *>(name)) {
        if ((problem = unusable(rich, u"text field"_qs, name, dialog)).isEmpty())
            rich->setPlainText(text);
    } else {
        problem = QStringLiteral("dialog %1 has no text field %2").arg(dialogName(dialog), name);
    }
    return problem;
}

} // namespace qgt::vcl
