#include "uQGTExecute.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "SSAuto.h"
#include "sourcesafe/uQGTAssert.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/Exception.h"
#include "vcl/Hourglass.h"
#include "vcl/Ui.h"

#include <QFileInfo>

#include <exception>

namespace {

// The text a user reads for a failure: the product's and SourceSafe's own
// messages as they stand, anything else by what it says of itself.
QString MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const qgt::vcl::Exception &e) {
        return e.message();
    } catch (const EVSSAutomationError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

QString TQGTExecute::ErrorMessage(std::exception_ptr error) { return MessageOf(error); }

// --- TQGTExecute -------------------------------------------------------------

TQGTExecute::TQGTExecute() : Flags(std::make_unique<TFlags>(QGTRegFactory().CreateOptionsSettings()->ReadFlags())) {}

TQGTExecute::~TQGTExecute() = default;

void TQGTExecute::AssignFiles(TQGTItems *items) { Files = items; }

void TQGTExecute::AfterEachFile() {}

TFlags &TQGTExecute::GetFlags() { return *Flags; }

void TQGTExecute::BeforeRun() {}

void TQGTExecute::Execute(const QString &comment, const TFlags *flags)
{
    QGTAssert(Log != nullptr, QStringLiteral("An operation runs with a log"), "uQGTExecute");
    qgt::vcl::HourglassGuard hourglass;
    const TFlags &runFlags = flags ? *flags : *Flags;

    Log->BeginRun();
    BeforeRun();

    bool anyFailed = false;
    const int count = Files ? Files->ItemCount() : 0;
    for (int index = 0; index < count; ++index) {
        TQGTItem *item = Files->ItemAt(index);
        // The name is taken before the action, which may change what the
        // item knows of itself.
        const QString name = item ? item->GetLocalName() : QString();
        try {
            ExecuteOne(index, comment, runFlags);
            Log->AddOutcome(name + QStringLiteral(" - OK"), false);
        } catch (...) {
            Log->AddOutcome(name + QStringLiteral(" - ") + ErrorMessage(std::current_exception()), true);
            anyFailed = true;
        }
        AfterEachFile();
        Log->BringToFront();
    }

    Log->EndRun(anyFailed);
}

// --- TQGTExecuteAndReload ------------------------------------------------------

TQGTExecuteAndReload::TQGTExecuteAndReload() : ReloadList(QGTFactory().CreateItems()) {}

TQGTExecuteAndReload::~TQGTExecuteAndReload()
{
    // A derived operation with its own reload rule has emptied the queue in
    // its own destructor already; whatever is left goes the default way.
    ReloadQueued(true);
}

void TQGTExecuteAndReload::AfterEachFile() { ReloadQueued(true); }

void TQGTExecuteAndReload::ReloadQueued(bool makeWritable) noexcept
{
    if (!ReloadList)
        return;
    for (int index = ReloadList->ItemCount() - 1; index >= 0; --index) {
        try {
            ReloadOne(*ReloadList->ItemAt(index), makeWritable);
            ReloadList->DeleteItem(index);
        } catch (...) {
            // The entry stays queued: the next file's turn tries it again.
            ReportReloadFailure(std::current_exception());
        }
    }
}

void TQGTExecuteAndReload::ReloadOne(TQGTItem &item, bool makeWritable)
{
    // The IDE only answers "not reloaded" for a file that vanished (an undo
    // that deleted the local copy); the user is told, and the file stays
    // queued in case it comes back.
    const QString name = item.GetLocalName();
    if (!QFileInfo(name).isFile())
        throw EQGTException(QStringLiteral("Cannot open file ") + name);
    item.ReloadInIde(makeWritable);
}

void TQGTExecuteAndReload::ReportReloadFailure(std::exception_ptr error) noexcept
{
    try {
        qgt::vcl::messageBox(ErrorMessage(error), QGTGlobals().ProductName, qgt::vcl::MB_ICONSTOP);
    } catch (...) {
        // Nothing more can be said about a failed reload when even the
        // message box fails; the entry stays queued regardless.
    }
}
