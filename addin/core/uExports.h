// The add-in libraries are built with hidden symbols; only the entry points
// the IDE (or the entry library) looks up by name are marked with QGT_EXPORT.
#pragma once

#define QGT_EXPORT extern "C" __attribute__((visibility("default")))
