#include "Exception.h"

namespace qgt::vcl {

Exception::Exception(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

Exception::~Exception() = default;

} // namespace qgt::vcl
