// Stands in for another module of the IDE in the handler's tests: it throws
// from its own code, so the throw site lies outside the add-in.
#include <stdexcept>
#include <string>

extern "C" __attribute__((visibility("default"))) void qgt_foreign_throw(const char *message)
{
    throw std::runtime_error(std::string(message));
}
