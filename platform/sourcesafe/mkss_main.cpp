// mkss: creates a SourceSafe database (see Admin.h).
#include "ssengine/Admin.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    return qgt::ss::runMkss(args, out, err);
}
