// The frame of a command script: one command per line, looked up by its
// first word in a table that gives each command its usage and the number of
// arguments it takes. Blank lines and lines starting with "#" are skipped;
// arguments are separated by blanks, and "double quotes" keep blanks in one
// argument ("" is an empty one). The frame knows nothing of what commands
// do: a program hands it its table and the object its commands work on.
// The IDE host's script mode and Setup's answers file both speak it, and
// both answer message boxes and work dialogs with the helpers at the end.
//
// Errors: a word that names no command ("unknown command X"), arguments
// that do not fit ("usage: NAME USAGE") and a command that fails without a
// reason ("NAME failed") are answered as false with the reason; a script
// names the line that stopped it as "line N: <reason>".
#pragma once

#include <QString>
#include <QStringList>

class QDialog;
#include <functional>
#include <vector>

namespace qgt::vcl {

// The words of one line.
QStringList splitScriptLine(const QString &line);

// Calls `run` with the number (from 1) and the words of each line of
// `script` that holds a command, in order, as long as it answers true;
// false when it answered false.
bool forEachScriptLine(const QString &script, const std::function<bool(int line, const QStringList &words)> &run);

// "line N: reason".
QString atScriptLine(int line, const QString &reason);

// A text as one line of output: backslashes doubled, line breaks as \r and \n.
QString escapedScriptText(QString text);

template <class Context>
struct ScriptCommand {
    const char *name;
    const char *usage;
    int minArgs;
    int maxArgs;
    std::function<bool(Context &, const QStringList &args)> run;
};

QString unknownScriptCommand(const QString &word);
QString scriptCommandUsage(const char *name, const char *usage);
QString scriptCommandFailed(const QString &word);

// Runs the command of `table` that the first of `words` names, with the
// rest as its arguments, on `context`. `error` is cleared first; a command
// may set it (through its context) to say why it failed. False, with the
// reason in `error`, when the command fails or cannot run. No words at all
// are a command that succeeds.
template <class Context>
bool runScriptCommand(const std::vector<ScriptCommand<Context>> &table, Context &context, const QStringList &words,
                      QString &error)
{
    error.clear();
    if (words.isEmpty())
        return true;
    const QStringList args = words.mid(1);
    for (const ScriptCommand<Context> &command : table) {
        if (words[0] != QLatin1String(command.name))
            continue;
        if (args.size() < command.minArgs || args.size() > command.maxArgs) {
            error = scriptCommandUsage(command.name, command.usage);
            return false;
        }
        const bool ok = command.run(context, args);
        if (!ok && error.isEmpty())
            error = scriptCommandFailed(words[0]);
        return ok;
    }
    error = unknownScriptCommand(words[0]);
    return false;
}

// The modal result a script's word names: ok, cancel, abort, retry, ignore,
// yes, no, all (any case) or a number; *ok is false for any other word.
int scriptAnswer(const QString &word, bool *ok);

// What a user would do in a shown dialog, by the control's object name;
// each answers an empty text when done, or why a user could not do it (a
// missing control, or one hidden or greyed).
QString clickDialogButton(QDialog *dialog, const QString &name);
QString typeIntoDialog(QDialog *dialog, const QString &name, const QString &text);

} // namespace qgt::vcl
