// The version string of a library, as Windows keeps "FileVersion" in a
// version resource: here a NUL-terminated string in the ELF section
// ".qgt_version". The section is not loaded into memory (no flags), so it
// costs nothing at run time, and it is read from the file without loading
// the library - a library of another build, or one that would not load,
// still tells its version. A publisher may restamp a copy with
//   objcopy --update-section .qgt_version=<file> lib.so
#pragma once

#include "win/VersionResource.h"

#include <QString>

namespace qgt::win {

inline constexpr const char *VersionSectionName = ".qgt_version";

// The version string of the ELF file at `path`; empty when the file is
// missing, is not ELF or has no version section.
QString fileVersionString(const QString &path);

// The NUL-terminated string in section `sectionName` of the ELF file at
// `path` (trimmed); empty when there is none, or the section is not a
// program-data section of at most `maxSize` bytes.
QString elfSectionString(const QString &path, const char *sectionName, quint64 maxSize);

} // namespace qgt::win
