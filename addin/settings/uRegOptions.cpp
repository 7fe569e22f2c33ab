/*
 * Maps each add-in option to one value of the Options section, each with its own default: switches
 * as booleans, file-handling modes and shortcuts as integers, program names and masks as strings.
 * ReadFlags and WriteFlags move the five file-handling integers together as a TFlags. The update
 * check compares a stored day number with today's, both counted by DayNumber.
 */
#include "uRegOptions.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"

namespace {

const QString UseReadOnlyName = QStringLiteral("UseReadOnly");
const QString UnchangedFilesName = QStringLiteral("UnchangedFiles");
const QString CompareFilesName = QStringLiteral("CompareFiles");
const QString ReplaceFilesName = QStringLiteral("ReplaceFiles");
const QString SetTimeFilesName = QStringLiteral("SetTimeFiles");
const QString CheckEveryName = QStringLiteral("CheckEvery");
const QString LastCheckName = QStringLiteral("LastCheck");

} // namespace

TRegOptions::TRegOptions() : TReg("TRegOptions") {}

// Whole days since the fixed base date in the call, negative before it; the day after the base
// gives 1. LastCheck is stored in this unit.
int TRegOptions::DayNumber(const QDate &date) { return int(QDate(1899, 12, 30).daysTo(date)); }

// Only indexes 0 to 3 have a value, "ShortCut0" to "ShortCut3". Any other index throws
// EQGTException before the registry is touched, for reads and writes alike.
QString TRegOptions::ShortCutName(int index)
{
    if (index < 0 || index > 3)
        throw EQGTException(QStringLiteral("There is no shortcut setting number %1").arg(index));
    return QStringLiteral("ShortCut") + QString::number(index);
}

// These value names come from QGTGlobals rather than from the constants at the top of this file.
bool TRegOptions::ReadSyncOnOpen() { return Registry->ReadBool(QGTGlobals().SyncOnOpenValue, false); }
void TRegOptions::WriteSyncOnOpen(bool value) { Registry->WriteBool(QGTGlobals().SyncOnOpenValue, value); }
bool TRegOptions::ReadSyncOnClose() { return Registry->ReadBool(QGTGlobals().SyncOnCloseValue, false); }
void TRegOptions::WriteSyncOnClose(bool value) { Registry->WriteBool(QGTGlobals().SyncOnCloseValue, value); }

QString TRegOptions::ReadTextViewer()
{
    return Registry->ReadString(QGTGlobals().TextViewerValue, QStringLiteral("Notepad.exe"));
}

void TRegOptions::WriteTextViewer(const QString &program)
{
    Registry->WriteString(QGTGlobals().TextViewerValue, program);
}

QString TRegOptions::ReadDiffViewer() { return Registry->ReadString(QGTGlobals().DiffViewerValue, QString()); }
void TRegOptions::WriteDiffViewer(const QString &program)
{
    Registry->WriteString(QGTGlobals().DiffViewerValue, program);
}

int TRegOptions::ReadShortCut(int index) { return Registry->ReadInteger(ShortCutName(index), 0); }
void TRegOptions::WriteShortCut(int index, int shortCut) { Registry->WriteInteger(ShortCutName(index), shortCut); }

// UseReadOnly defaults to 2, whereas the other four file modes default to 0.
int TRegOptions::ReadUseReadOnly() { return Registry->ReadInteger(UseReadOnlyName, 2); }
void TRegOptions::WriteUseReadOnly(int value) { Registry->WriteInteger(UseReadOnlyName, value); }
int TRegOptions::ReadUnchangedFiles() { return Registry->ReadInteger(UnchangedFilesName, 0); }
void TRegOptions::WriteUnchangedFiles(int value) { Registry->WriteInteger(UnchangedFilesName, value); }
int TRegOptions::ReadCompareFiles() { return Registry->ReadInteger(CompareFilesName, 0); }
void TRegOptions::WriteCompareFiles(int value) { Registry->WriteInteger(CompareFilesName, value); }
int TRegOptions::ReadReplaceFiles() { return Registry->ReadInteger(ReplaceFilesName, 0); }
void TRegOptions::WriteReplaceFiles(int value) { Registry->WriteInteger(ReplaceFilesName, value); }
int TRegOptions::ReadSetTimeFiles() { return Registry->ReadInteger(SetTimeFilesName, 0); }
void TRegOptions::WriteSetTimeFiles(int value) { Registry->WriteInteger(SetTimeFilesName, value); }

bool TRegOptions::ReadShowHints() { return Registry->ReadBool(QStringLiteral("ShowHints"), true); }
void TRegOptions::WriteShowHints(bool value) { Registry->WriteBool(QStringLiteral("ShowHints"), value); }
bool TRegOptions::ReadUseEI() { return Registry->ReadBool(QStringLiteral("UseEI"), true); }
void TRegOptions::WriteUseEI(bool value) { Registry->WriteBool(QStringLiteral("UseEI"), value); }

bool TRegOptions::UpdateCheckDue() { return UpdateCheckDueOn(QDate::currentDate()); }

// A CheckEvery of zero or less turns the check off. Otherwise it is due once that many days have
// passed: with CheckEvery 7 and LastCheck 45000, day 45006 is not due and day 45007 is. A
// LastCheck never written reads as 0, so for a present-day date the first check is due at once.
// The difference is taken in qint64 so it cannot overflow.
bool TRegOptions::UpdateCheckDueOn(const QDate &today)
{
    const int every = ReadCheckEvery();
    if (every <= 0)
        return false;
    return qint64(DayNumber(today)) - ReadLastCheck() >= every;
}

int TRegOptions::ReadCheckEvery() { return Registry->ReadInteger(CheckEveryName, 0); }
void TRegOptions::WriteCheckEvery(int days) { Registry->WriteInteger(CheckEveryName, days); }
bool TRegOptions::ReadPopupComment() { return Registry->ReadBool(QStringLiteral("PopupComment"), false); }
void TRegOptions::WritePopupComment(bool value) { Registry->WriteBool(QStringLiteral("PopupComment"), value); }
bool TRegOptions::ReadAutoCheckComment() { return Registry->ReadBool(QStringLiteral("AutoCheckComment"), false); }
void TRegOptions::WriteAutoCheckComment(bool value) { Registry->WriteBool(QStringLiteral("AutoCheckComment"), value); }
QString TRegOptions::ReadDontCheckIn() { return Registry->ReadString(QStringLiteral("DontCheckIn"), QString()); }
void TRegOptions::WriteDontCheckIn(const QString &masks)
{
    Registry->WriteString(QStringLiteral("DontCheckIn"), masks);
}

TFlags TRegOptions::ReadFlags()
{
    TFlags flags;
    flags.UseReadOnly = ReadUseReadOnly();
    flags.UnchangedFiles = ReadUnchangedFiles();
    flags.CompareFiles = ReadCompareFiles();
    flags.ReplaceFiles = ReadReplaceFiles();
    flags.SetTimeFiles = ReadSetTimeFiles();
    return flags;
}

// The five values are written one at a time; if one write throws, those before it stay stored.
void TRegOptions::WriteFlags(const TFlags &flags)
{
    WriteUseReadOnly(flags.UseReadOnly);
    WriteUnchangedFiles(flags.UnchangedFiles);
    WriteCompareFiles(flags.CompareFiles);
    WriteReplaceFiles(flags.ReplaceFiles);
    WriteSetTimeFiles(flags.SetTimeFiles);
}

int TRegOptions::ReadLastCheck() { return Registry->ReadInteger(LastCheckName, 0); }
// WriteLastCheck stamps today's day number, while WriteLastCheckDay stores any given number, the
// counterpart of testing a chosen day with UpdateCheckDueOn.
void TRegOptions::WriteLastCheck() { WriteLastCheckDay(DayNumber(QDate::currentDate())); }
void TRegOptions::WriteLastCheckDay(int dayNumber) { Registry->WriteInteger(LastCheckName, dayNumber); }
