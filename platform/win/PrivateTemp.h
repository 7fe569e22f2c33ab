// Temporary files in a folder only this user can enter: "qgt-<uid>" under
// the system's temporary folder, mode 0700, owned by the user and not a
// link. Another user cannot plant a file or a link where ours will be
// written, so names inside it may follow simple, predictable rules.
//
// Errors: PrivateTempError when the folder cannot be made or is not safe
// (owned by someone else, a link, open to others and not ours to fix).
#pragma once

#include <QString>
#include <stdexcept>

namespace qgt::win {

class PrivateTempError : public std::runtime_error {
public:
    explicit PrivateTempError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The private folder, made on first use, with a trailing separator.
QString privateTempDirectory();

// A new folder of its own inside the private folder ("<prefix>-XXXXXX",
// mode 0700) for one run of a program, so that runs never touch each
// other's files. Returned with a trailing separator.
QString makePrivateRunFolder(const QString &prefix);

// Creates an empty file in `folder` for `name` (only its file name part is
// used), exclusively and with mode 0600: the folder plus the name; when
// that exists, "<base>-<n><ext>" with n a random number below
// `randomRange` is tried until one is free. Nothing that exists is deleted:
// in a run folder every file is one this run still needs. Returns the
// path; throws PrivateTempError after many failed attempts.
QString createTempFile(const QString &folder, const QString &name, int randomRange = 1000);

// Deletes the files of `folder` and the folder itself; quiet about failures.
void removeFolder(const QString &folder);

} // namespace qgt::win
