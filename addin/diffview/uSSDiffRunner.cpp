#include "uSSDiffRunner.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"

#include <QProcess>

namespace {

// The exit code SS gives when it cannot log in; a run stopped at the time
// limit is reported the same way.
constexpr int kExitLoginFailed = 50;
constexpr int kExitError = 100;

QString cannotRun(const QString &ssExe) { return QStringLiteral("Can not run '") + ssExe + QLatin1Char('\''); }

// Runs SS and turns its exit into success or the three failures; keeps its
// output where asked to.
void runSs(const QString &ssExe, int waitMs, const QStringList &args, QByteArray *output, QByteArray *errors)
{
    QProcess process;
    // SS gets nothing to read: a program waiting for a typed password sees
    // the end of its input instead of hanging on ours.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    if (!output && !errors)
        process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(ssExe);
    process.setArguments(args);
    process.start(output || errors ? QIODevice::ReadOnly : QIODevice::NotOpen);
    if (!process.waitForStarted(waitMs))
        throw EQGTException(cannotRun(ssExe) + QStringLiteral(" - ") + process.errorString());

    int exitCode = kExitLoginFailed;
    if (process.waitForFinished(waitMs)) {
        // A crashed SS has no exit code and wrote no usable listing: a
        // failure, not the success an unknown code would count as.
        if (process.exitStatus() == QProcess::CrashExit)
            throw EQGTException(cannotRun(ssExe) + QStringLiteral(" - ") + process.errorString());
        exitCode = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished(-1);
    }
    const QByteArray said = output || errors ? process.readAllStandardError() : QByteArray();
    if (errors)
        *errors = said;
    if (exitCode == kExitLoginFailed)
        throw EQGTException(cannotRun(ssExe) + QStringLiteral(" - Possibly wrong password"));
    if (exitCode == kExitError) {
        QString why = QString::fromUtf8(said.left(said.indexOf('\n'))).trimmed();
        throw EQGTException(cannotRun(ssExe) + QStringLiteral(" (100)")
                            + (output && !why.isEmpty() ? QLatin1Char(' ') + why : QString()));
    }
    if (output)
        *output = process.readAllStandardOutput();
}

} // namespace

QStringList SourceSafeDiffArguments(const QString &leftFile, const QString &rightFile, const QString &listingFile,
                                    bool ignoreWhiteSpace)
{
    QStringList args{QStringLiteral("Diff"), leftFile, rightFile, QStringLiteral("-I-")};
    if (ignoreWhiteSpace)
        args << QStringLiteral("-IW");
    args << QStringLiteral("-Ds") << QStringLiteral("-O&") + listingFile << QStringLiteral("-O@") + listingFile;
    return args;
}

void RunSourceSafeDiffWith(const QString &ssExe, int waitMs, const QString &leftFile, const QString &rightFile,
                           const QString &listingFile, bool ignoreWhiteSpace)
{
    runSs(ssExe, waitMs, SourceSafeDiffArguments(leftFile, rightFile, listingFile, ignoreWhiteSpace), nullptr, nullptr);
}

QByteArray RunSourceSafeWith(const QString &ssExe, int waitMs, const QStringList &args, QByteArray *errors)
{
    QByteArray output;
    runSs(ssExe, waitMs, args, &output, errors);
    return output;
}

void RunSourceSafeDiff(const QString &leftFile, const QString &rightFile, const QString &listingFile,
                       bool ignoreWhiteSpace)
{
    const QString ssExe = QGTRegFactory().CreateSourceSafeSettings()->SourceSafeExe();
    RunSourceSafeDiffWith(ssExe, QGTGlobals().ProcessWaitMs, leftFile, rightFile, listingFile, ignoreWhiteSpace);
}
