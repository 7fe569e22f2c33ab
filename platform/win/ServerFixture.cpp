// A server library that registers nothing: its DllRegisterServer answers
// with the number in QGT_FIXTURE_REGISTER_RESULT (0 when unset), for the
// registration's tests. Plain C, so nothing in it keeps the library loaded
// once its last handle is closed.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    const char *result = std::getenv("QGT_FIXTURE_REGISTER_RESULT");
    return result ? std::atoi(result) : 0;
}
