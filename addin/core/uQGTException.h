// The add-in's own exception: a failure whose message is meant for the user
// ("Can not create a project named ''"). It carries nothing but that message;
// the exception handler logs it and shows it like any other exception.
#pragma once

#include "vcl/Exception.h"

class EQGTException : public qgt::vcl::Exception {
public:
    using qgt::vcl::Exception::Exception;
    ~EQGTException() override;
};
