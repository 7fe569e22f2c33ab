// Assertions of the model: a broken promise between the add-in's own units
// (an untrimmed project name, an item that must be given). They raise
// EAssertionFailed with the text and the unit, like the framework's Assert.
// ReportAssertion is for places that can carry on: it hands the failure to
// the exception handler, which logs and shows it, and returns.
#pragma once

#include "vcl/Exception.h"

#include <QString>

class EAssertionFailed : public qgt::vcl::Exception {
public:
    using qgt::vcl::Exception::Exception;
    ~EAssertionFailed() override;
};

// Throws EAssertionFailed("<message> (<unit>)") unless `condition` holds.
void QGTAssert(bool condition, const QString &message, const char *unit);
// Passes EAssertionFailed("<message> (<unit>)") to the exception handler.
void ReportAssertion(const QString &message, const char *unit) noexcept;
// For library unload, when the exception handler may be gone: writes the
// assertion to the standard error stream.
void ReportAssertionAtExit(const QString &message, const char *unit) noexcept;
