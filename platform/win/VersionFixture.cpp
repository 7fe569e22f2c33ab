// A library that carries a version string and nothing else of note.
#include "win/VersionResource.h"

QGT_FILE_VERSION_RESOURCE("1.4.0.7");

extern "C" int qgtVersionFixture() { return 7; }
