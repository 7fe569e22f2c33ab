#include "uQGTFetchAnswers.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "settings/uFlags.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/MessageDlg.h"

#include <QFileInfo>

void TQGTFetchAnswers::EnsureFolderOf(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).path();
    if (!ForceFolderPrompt(folder, FolderYesToAll, FolderAnswered))
        throw EQGTException(folder + QStringLiteral(" does not exist"));
}

void TQGTFetchAnswers::CallReplacingWritable(const QString &fileName, const TFlags &flags,
                                             const std::function<void(int flagWord)> &call)
{
    try {
        call(flags.FlagWord());
        return;
    } catch (const EVSSAutomationError &error) {
        if (error.helpContext() != VSS_HELP_WRITABLE_COPY)
            throw;
    }
    if (!AskReplaceWritable(fileName))
        throw EQGTException(QStringLiteral("Writeable"));
    // Replacing holds for this file only: the next writable copy is asked
    // about again unless the user answered for all of them.
    TFlags replacing = flags;
    replacing.ReplaceFiles = VSSFLAG_REPREPLACE;
    call(replacing.FlagWord());
}

bool TQGTFetchAnswers::AskReplaceWritable(const QString &fileName)
{
    using namespace qgt::vcl;
    if (WritableAnswered)
        return ReplaceWritable;
    const int answer = messageDlg(fileName + QStringLiteral(" is writeable, replace?"), QGTGlobals().ProductName,
                                  mtWarning, mbYes | mbNo | mbNoToAll | mbYesToAll);
    switch (answer) {
    case mrYes:
        ReplaceWritable = true;
        break;
    case mrNo:
        ReplaceWritable = false;
        break;
    case mrNoToAll:
        ReplaceWritable = false;
        WritableAnswered = true;
        break;
    case mrYesToAll:
        ReplaceWritable = true;
        WritableAnswered = true;
        break;
    default:
        // Closed without a choice: the answer given last still holds.
        break;
    }
    return ReplaceWritable;
}

std::shared_ptr<IVSSItem> RequireSsItem(TQGTItem &item)
{
    auto ssItem = item.GetSsItem();
    if (!ssItem)
        throw EQGTException(QStringLiteral("Not in SourceSafe"));
    return ssItem;
}
