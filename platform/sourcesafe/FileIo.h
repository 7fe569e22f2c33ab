// Whole reads and writes on a file descriptor: interrupted and short calls
// are retried. Errors: ESS_IO naming `path`.
#pragma once

#include <QString>
#include <cstdint>

namespace qgt::ss {

// Reads up to `size` bytes; returns the count, less than `size` only at the
// end of the file.
std::int64_t readFully(int fd, char *buffer, std::int64_t size, const QString &path);
void writeAll(int fd, const char *data, std::int64_t size, const QString &path);

} // namespace qgt::ss
