// Script commands about the run itself: asking the version-control client
// now, letting the IDE run, printing a text.
#include "ScriptCommands.h"

#include "IdeHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace qgt::ide {

std::vector<ScriptRunner::Command> runCommands()
{
    return {
        {"poll", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             r.host().pollVersionControl();
             return true;
         }},
        {"wait", "MS", 1, 1,
         [](ScriptRunner &, const QStringList &a) {
             QDeadlineTimer deadline(a[0].toInt());
             while (!deadline.hasExpired())
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
             return true;
         }},
        {"echo", "TEXT...", 0, 99,
         [](ScriptRunner &r, const QStringList &a) {
             r.out() << a.join(u' ') << "\n";
             return true;
         }},
    };
}

} // namespace qgt::ide
