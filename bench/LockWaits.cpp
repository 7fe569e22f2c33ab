#include "LockWaits.h"

#include <QList>
#include <QRegularExpression>
#include <set>

namespace qgt::bench {

namespace {

QString kindOf(const QString &object)
{
    // "advisory lock [database,key1,key2,form]": form 1 is a lock of one
    // bigint key, 2 one of two int keys.
    static const QRegularExpression advisory(QStringLiteral(R"(^advisory lock \[\d+,\d+,\d+,(\d+)\]$)"));
    const auto a = advisory.match(object);
    if (a.hasMatch())
        return a.captured(1) == u"1" ? QStringLiteral("database lock") : QStringLiteral("item locks");
    if (object.startsWith(u"transaction ") || object.startsWith(u"tuple "))
        return QStringLiteral("rows");
    if (object.startsWith(u"extension of relation "))
        return QStringLiteral("table growth");
    if (object.startsWith(u"relation "))
        return QStringLiteral("tables");
    return QStringLiteral("other");
}

} // namespace

LockWaits lockWaitsInLog(const QByteArray &log)
{
    static const QRegularExpression line(QStringLiteral(
        R"(process (\d+) (still waiting for|acquired|failed to acquire) \S+ on (.+?) after ([0-9.]+) ms)"));
    LockWaits w;
    std::multiset<QString> waiting; // "pid object" of waits begun and not yet ended
    for (const QByteArray &raw : log.split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw));
        if (!m.hasMatch())
            continue;
        const QString key = m.captured(1) + u' ' + m.captured(3);
        if (m.captured(2) == u"still waiting for") {
            waiting.insert(key);
            continue;
        }
        if (auto it = waiting.find(key); it != waiting.end())
            waiting.erase(it);
        const double seconds = m.captured(4).toDouble() / 1000;
        LockWaitKind &k = w.byKind[kindOf(m.captured(3))];
        ++k.waits;
        k.seconds += seconds;
        ++w.waits;
        w.seconds += seconds;
    }
    w.unfinished = int(waiting.size());
    return w;
}

QString describe(const LockWaits &w)
{
    QStringList kinds;
    for (const auto &[name, k] : w.byKind)
        kinds << QStringLiteral("%1 %2 s / %3").arg(name).arg(k.seconds, 0, 'f', 3).arg(k.waits);
    QString text = QStringLiteral("%1 s in %2 waits").arg(w.seconds, 0, 'f', 3).arg(w.waits);
    if (!kinds.isEmpty())
        text += QStringLiteral(" (") + kinds.join(QStringLiteral(", ")) + u')';
    if (w.unfinished)
        text += QStringLiteral(", %1 not ended in the log").arg(w.unfinished);
    return text;
}

} // namespace qgt::bench
