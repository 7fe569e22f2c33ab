// SSEXP [database]: SourceSafe's Explorer (see uSSExplorer.h).
#include "uSSExplorer.h"

int main(int argc, char *argv[])
{
    TSSExplorerApplication app(argc, argv);
    return RunSSExplorer(TSSExplorerApplication::arguments());
}
