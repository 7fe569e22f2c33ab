// The add-in's entry, exported by name as QGTENTRY: the IDE (through the
// entry library it loads as its version-control manager) hands over its tool
// services and receives the version-control client, or nullptr when the
// add-in could not start. No exception leaves it.
#pragma once

#include "core/uExports.h"
#include "IdeInterfaces.h"

QGT_EXPORT TIVCSClient *QGTENTRY(TIToolServices *services);
