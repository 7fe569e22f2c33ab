// The base of the product's own exception classes, as the VCL's Exception is
// the base of Delphi's: it carries one message meant for the user. what()
// gives the same text in UTF-8, so code that only knows std::exception still
// shows it. Defined out of line so its type information lives in this shared
// library and a catch in one module matches a throw in another.
#pragma once

#include <QString>
#include <stdexcept>

namespace qgt::vcl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message);
    ~Exception() override;

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qgt::vcl
