// ide-host: a small IDE playing Delphi 3 or C++Builder 3 for version-control
// add-ins. See HostMain.h for the command line.
#include "HostApplication.h"
#include "HostMain.h"

#include <cstdio>

int main(int argc, char **argv)
{
    qgt::ide::HostApplication app(argc, argv);
    QTextStream out(stdout);
    return qgt::ide::runHost(app.arguments().mid(1), out);
}
