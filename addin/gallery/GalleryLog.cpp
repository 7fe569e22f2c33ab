// Gallery pictures of the operation log: a run with a failure among
// successes (the failure in red), and the modal log of failures only.
#include "Gallery.h"

#include "dialogs/uFrmExecuteLog.h"
#include "dialogs/uQGTFormFactory.h"

namespace {

void fill(TFrmExecuteLog &log)
{
    log.ClearLog();
    log.AddLine(QStringLiteral("/home/dev/Projects/Quill/Source/uMain.pas - OK"), TFrmExecuteLog::kSuccessRow);
    log.AddLine(QStringLiteral("/home/dev/Projects/Quill/Source/uMain.dfm - OK"), TFrmExecuteLog::kSuccessRow);
    log.AddLine(QStringLiteral("/home/dev/Projects/Quill/Source/uTools.pas - Writeable"), TFrmExecuteLog::kFailureRow);
    log.AddLine(QStringLiteral("/home/dev/Projects/Quill/Source/uTools.dfm - OK"), TFrmExecuteLog::kSuccessRow);
}

QImage runLog()
{
    auto log = TQGTFormFactory::_Instance().CreateExecuteLog();
    fill(*log);
    return GalleryGrab(*log);
}

QImage failuresOnly()
{
    auto log = TQGTFormFactory::_Instance().CreateExecuteLog();
    fill(*log);
    // What ShowResults keeps before it shows the log modally.
    log->DropSuccessRows();
    return GalleryGrab(*log);
}

std::vector<TGalleryEntry> entries()
{
    return {
        {QStringLiteral("execute-log"), QStringLiteral("TFrmExecuteLog during a run, one failure in red"), runLog},
        {QStringLiteral("execute-log-failures"), QStringLiteral("TFrmExecuteLog shown at the end: failures only"),
         failuresOnly},
    };
}

TGalleryRegistrar registrar(entries);

} // namespace
