/*
 * Asks SS Annotate who last changed each line of a SourceSafe item and reads its answer into one
 * record per line. RunSourceSafeAnnotate takes the SS program from the SourceSafe settings and a
 * wait eight times the global process wait, then hands over to RunSourceSafeAnnotateWith. That
 * function runs SS with the arguments built here and passes the raw bytes to ParseAnnotation.
 * Parsing is all or nothing: the first line that does not fit throws, naming its 1-based number.
 */
#include "uAnnotation.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"
#include "uSSDiffRunner.h"

namespace {

// Annotate reads every stored version of the file: it may take many times
// what a comparison of two files does.
constexpr int kAnnotateWaitFactor = 8;

// The date always ends the heading, so heading.right(16) takes it whole.
constexpr qsizetype kDateLength = 16; // "yyyy-MM-dd HH:mm"

EQGTException badLine(int number)
{
    return EQGTException(QStringLiteral("SS Annotate gave an answer that can not be read (line %1)").arg(number));
}

} // namespace

QStringList SourceSafeAnnotateArguments(const QString &itemPath, int version)
{
    QStringList args{QStringLiteral("Annotate"), itemPath};
    // A version of 0 or less adds no -V, which leaves SS on the latest version.
    if (version > 0)
        args << QStringLiteral("-V%1").arg(version);
    return args;
}

std::vector<TAnnotateLine> ParseAnnotation(const QByteArray &output)
{
    std::vector<TAnnotateLine> lines;
    qsizetype p = 0;
    // Lines are cut at LF. A final LF adds no line, because p then equals the size and the loop
    // stops; an empty answer gives an empty vector.
    while (p < output.size()) {
        qsizetype end = output.indexOf('\n', p);
        if (end < 0)
            end = output.size();
        const QByteArrayView line(output.constData() + p, end - p);
        p = end + 1;
        const int number = int(lines.size()) + 1;
        const qsizetype bar = line.indexOf('|');
        if (bar < 0)
            throw badLine(number);
        // Trimming removes the padding before a right-aligned version such as " 3".
        const QString heading = QString::fromUtf8(line.first(bar)).trimmed();
        const qsizetype blank = heading.indexOf(QLatin1Char(' '));
        // The heading must hold a version, a blank, and at least one more character before the
        // 16-character date. For example, "3 2026-12-01 09:05" has blank 1 and size 18, which is
        // less than 19, so it is refused.
        if (blank < 0 || heading.size() < blank + 2 + kDateLength)
            throw badLine(number);
        TAnnotateLine a;
        bool ok = false;
        a.Number = number;
        a.Version = heading.left(blank).toInt(&ok);
        a.Date = QDateTime::fromString(heading.right(kDateLength), QStringLiteral("yyyy-MM-dd HH:mm"));
        // Example: "12 bob smith 2026-12-02 17:40" gives blank 2 and size 29; mid(3, 10) is "bob
        // smith ", trimmed to "bob smith".
        a.User = heading.mid(blank + 1, heading.size() - kDateLength - blank - 1).trimmed();
        if (!ok || a.Version < 1 || !a.Date.isValid() || a.User.isEmpty())
            throw badLine(number);
        // One blank follows the bar; the text is the rest, as stored.
        QByteArrayView text = line.sliced(bar + 1);
        if (text.startsWith(' '))
            text = text.sliced(1);
        // A CR before the LF is dropped, so CR LF answers read the same as LF ones.
        if (text.endsWith('\r'))
            text.chop(1);
        a.Text = QString::fromUtf8(text);
        a.Text.replace(QLatin1Char('\t'), QLatin1String("  "));
        lines.push_back(std::move(a));
    }
    return lines;
}

std::vector<TAnnotateLine> RunSourceSafeAnnotateWith(const QString &ssExe, int waitMs, const QString &itemPath,
                                                     int version)
{
    return ParseAnnotation(RunSourceSafeWith(ssExe, waitMs, SourceSafeAnnotateArguments(itemPath, version)));
}

std::vector<TAnnotateLine> RunSourceSafeAnnotate(const QString &itemPath, int version)
{
    const QString ssExe = QGTRegFactory().CreateSourceSafeSettings()->SourceSafeExe();
    // For example, a process wait of 1000 ms allows Annotate 8000 ms.
    return RunSourceSafeAnnotateWith(ssExe, QGTGlobals().ProcessWaitMs * kAnnotateWaitFactor, itemPath, version);
}
