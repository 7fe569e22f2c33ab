// `reg`: query and change the product's registry from the command line.
// The work is done by runReg (RegCommand.h).
#include "RegCommand.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qgt::reg::tool::runReg(arguments, out, err);
}
