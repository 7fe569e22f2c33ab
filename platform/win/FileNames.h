// The one place that turns a program or library base name into this
// platform's file name: programs carry no extension ("SS", "QGTUpd"),
// libraries end in ".so" ("SSAPI.so", "VssD3.so"). No other code appends
// suffixes. Names written the Windows way ("SS.EXE", "SSAPI.DLL") are accepted
// and mapped, so texts that name Windows files still find ours.
#pragma once

#include <QString>

namespace qgt::win {

QString programFileName(const QString &baseName);   // "SS" or "SS.EXE" -> "SS"
QString libraryFileName(const QString &baseName);   // "SSAPI" or "SSAPI.DLL" -> "SSAPI.so"
QString libraryPattern(const QString &basePattern); // "Vss*" -> "Vss*.so"

// Joins a folder and a file name with the native separator, adding it only
// when the folder does not already end in one.
QString joinPath(const QString &folder, const QString &name);

// Directory part of a path, without trailing separator ("a/b/c.ini" -> "a/b").
// Accepts "\" as a separator too, as registry values written by other programs may.
QString extractFileDir(const QString &path);
QString extractFileName(const QString &path);

} // namespace qgt::win
