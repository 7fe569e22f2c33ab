// SS: SourceSafe's command-line program (see SsCommands.h).
#include "SsCommands.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    return qgt::ss::runSs(args, out, err);
}
