/*
 * Assertion helpers: QGTAssert throws EAssertionFailed, ReportAssertion hands the same text to the
 * factory's exception reporter without throwing, and stderr is the last resort.
 */
#include "uQGTAssert.h"

#include "core/uQGTFactory.h"

#include <cstdio>

EAssertionFailed::~EAssertionFailed() = default;

namespace {

QString assertionText(const QString &message, const char *unit)
{
    // ("Index out of range", "uFoo") gives "Index out of range (uFoo)".
    return message + QStringLiteral(" (") + QString::fromLatin1(unit) + u')';
}

} // namespace

void QGTAssert(bool condition, const QString &message, const char *unit)
{
    if (!condition)
        throw EAssertionFailed(assertionText(message, unit));
}

void ReportAssertion(const QString &message, const char *unit) noexcept
{
    try {
        // Throwing and catching at once gives std::current_exception an exception_ptr to hand to
        // ReportException.
        throw EAssertionFailed(assertionText(message, unit));
    } catch (...) {
        try {
            QGTFactory().ReportException(nullptr, std::current_exception());
        } catch (...) {
            ReportAssertionAtExit(message, unit); // no handler to be had
        }
    }
}

void ReportAssertionAtExit(const QString &message, const char *unit) noexcept
{
    std::fprintf(stderr, "Assertion failed: %s\n", assertionText(message, unit).toLocal8Bit().constData());
}
