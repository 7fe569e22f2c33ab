// The viewer unit's two functions that find Syntax.ini and the IDE's styles
// reach the add-in's settings; the fuzz target passes both in instead, so
// these stand in for the settings and must never run.
#include "settings/uQGTRegFactory.h"
#include "win/FileNames.h"

#include <cstdio>
#include <cstdlib>

TQGTRegFactory &QGTRegFactory()
{
    std::fprintf(stderr, "fuzz_syntax_ini: the settings were reached\n");
    std::abort();
}

QString qgt::win::joinPath(const QString &, const QString &)
{
    std::fprintf(stderr, "fuzz_syntax_ini: the install folder was asked for\n");
    std::abort();
}
