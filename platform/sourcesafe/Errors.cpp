#include "Errors.h"

#include <QDir>

namespace qgt::ss {

void fail(std::uint32_t code, const QString &message)
{
    // Help contexts are the low bits of the code, offset so none is 0.
    int helpContext = 1000 + int(code & 0xfff);
    throw EVSSAutomationError(code, helpContext, message);
}

void failWritableCopy(const QString &localPath)
{
    throw EVSSAutomationError(
        ESS_WRITABLE_COPY, VSS_HELP_WRITABLE_COPY,
        QStringLiteral("A writable copy of %1 already exists").arg(QDir::toNativeSeparators(localPath)));
}

} // namespace qgt::ss
