/*
 * Splits script text into numbered lines and words, and builds the message texts the script runner
 * prints. forEachScriptLine skips blank lines and lines starting with '#', hands each remaining
 * line's words to the callback with its 1-based line number, and stops at the first callback that
 * returns false. splitScriptLine treats quotes as grouping only: they are dropped, and blanks
 * inside them stay in the word.
 */
#include "ScriptTable.h"

namespace qgt::ide {

QStringList splitScriptLine(const QString &line)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        // The quote itself is not kept, but it marks a word as started, so `answer ""` yields
        // {"answer", ""} with an empty second word instead of dropping it.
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

bool forEachScriptLine(const QString &script, const std::function<bool(int line, const QStringList &words)> &run)
{
    // Skipped blank and comment lines still count, so the number passed to run matches the line in
    // the file.
    const QStringList lines = script.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!run(i + 1, splitScriptLine(line)))
            return false;
    }
    return true;
}

QString atScriptLine(int line, const QString &reason) { return QStringLiteral("line %1: %2").arg(line).arg(reason); }

QString escapedScriptText(QString text)
{
    // Backslashes are doubled first; otherwise the backslashes added for \r and \n would be
    // doubled as well.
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

} // namespace qgt::ide
