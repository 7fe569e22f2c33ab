// Writes a ModuleMap as text in the shape of a Delphi linker's map file,
// which is what the exception handler searches:
//
//    Start         Length     Name                   Class
//    0001:00000000 0001A2B4H .text                   CODE
//
//     Address         Publics by Value
//
//    0001:00000040       qgt::TQGTClient::QueryVerbCount()
//
//   Line numbers for uQGTClient(addin/core/uQGTClient.cpp) segment .text
//
//       12 0001:00000040    13 0001:0000004C    15 0001:00000061 ...
//
// Lines end in CR LF (the handler takes a function name up to the carriage
// return); addresses are eight upper-case hexadecimal digits; line entries
// are a six-character line number, a blank and the address, four per line.
#pragma once

#include "MapModel.h"

#include <string>

namespace qgt::mapgen {

std::string formatMap(const ModuleMap &map);

// Replaces the file atomically (temporary file + rename), so a reader never
// sees half a map. Throws MapError when it cannot be written.
void writeMapFile(const ModuleMap &map, const std::string &path);

// The map belonging to a module: same folder and name, extension ".map".
std::string defaultMapPath(const std::string &modulePath);

} // namespace qgt::mapgen
