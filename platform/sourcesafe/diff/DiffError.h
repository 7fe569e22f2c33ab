// The one error the difference library raises: a file that cannot be read or
// a listing that cannot be written. The message names the file and the reason
// and is meant for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace qgt::ssdiff {

class DiffError : public std::runtime_error {
public:
    explicit DiffError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace qgt::ssdiff
