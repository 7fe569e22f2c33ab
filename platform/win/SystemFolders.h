// The Windows directory and the program-files folder. Linux has neither, so
// both are folders under the user's data folder whose places live in the
// local machine's registry, where Windows keeps them too: "SystemRoot" of
// "Software\Microsoft\Windows NT\CurrentVersion" and "ProgramFilesDir" of
// "Software\Microsoft\Windows\CurrentVersion". seedSystemFolders() writes
// them (and makes the folders) the first time a program needs them; a test
// or a user points them elsewhere by writing the values.
//
// Errors: RegistryError when the local machine's hive cannot be written.
#pragma once

#include <QString>

namespace qgt::win {

inline constexpr const char *WindowsVersionKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr const char *WindowsDirectoryValue = "SystemRoot";
inline constexpr const char *CurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char *ProgramFilesValue = "ProgramFilesDir";
// The Windows Help key exists on every Windows; programs register where
// their help files live in it.
inline constexpr const char *WindowsHelpKey = "Software\\Microsoft\\Windows\\Help";

// Writes each of the two folder values that is missing (with the folder
// under $XDG_DATA_HOME/quillgate, created) and the Windows Help key.
void seedSystemFolders();

// The Windows directory, without a trailing separator; seeds it first when
// it is not recorded yet.
QString windowsDirectory();

} // namespace qgt::win
