// TRegOptions: the user's options (RegKey\Options): synchronisation, viewers,
// shortcuts, SourceSafe file-handling flags, hints, editor integration, update
// checks, comment dialogs and the never-check-in masks.
#pragma once

#include "uFlags.h"
#include "uReg.h"

#include <QDate>

class TRegOptions : public TReg {
public:
    TRegOptions();

    virtual bool ReadSyncOnOpen(); // "SyncOnOpen", false
    virtual void WriteSyncOnOpen(bool value);
    virtual bool ReadSyncOnClose(); // "SynOnClose", false
    virtual void WriteSyncOnClose(bool value);
    virtual QString ReadTextViewer(); // "AsciiViewer", "Notepad.exe"
    virtual void WriteTextViewer(const QString &program);
    virtual QString ReadDiffViewer(); // "DifferenceViewer", empty
    virtual void WriteDiffViewer(const QString &program);
    // "ShortCut0".."ShortCut3": Get Latest, Check In, Check Out, Undo Check
    // Out; 16-bit shortcut codes, 0 none.
    virtual int ReadShortCut(int index);
    virtual void WriteShortCut(int index, int shortCut);
    virtual int ReadUseReadOnly(); // "UseReadOnly", 2
    virtual void WriteUseReadOnly(int value);
    virtual int ReadUnchangedFiles(); // "UnchangedFiles", 0
    virtual void WriteUnchangedFiles(int value);
    virtual int ReadCompareFiles(); // "CompareFiles", 0
    virtual void WriteCompareFiles(int value);
    virtual int ReadReplaceFiles(); // "ReplaceFiles", 0
    virtual void WriteReplaceFiles(int value);
    virtual int ReadSetTimeFiles(); // "SetTimeFiles", 0
    virtual void WriteSetTimeFiles(int value);
    virtual bool ReadShowHints(); // "ShowHints", true
    virtual void WriteShowHints(bool value);
    virtual bool ReadUseEI(); // "UseEI", true
    virtual void WriteUseEI(bool value);
    // True when "CheckEvery" > 0 and at least that many whole days have passed
    // since "LastCheck".
    virtual bool UpdateCheckDue();
    virtual int ReadCheckEvery(); // "CheckEvery", 0 (never)
    virtual void WriteCheckEvery(int days);
    virtual bool ReadPopupComment(); // "PopupComment", false
    virtual void WritePopupComment(bool value);
    virtual bool ReadAutoCheckComment(); // "AutoCheckComment", false
    virtual void WriteAutoCheckComment(bool value);
    virtual QString ReadDontCheckIn(); // "DontCheckIn", masks one per line
    virtual void WriteDontCheckIn(const QString &masks);
    virtual TFlags ReadFlags();
    virtual void WriteFlags(const TFlags &flags); // the first five fields
    virtual int ReadLastCheck();                  // "LastCheck", day number, 0
    virtual void WriteLastCheck();                // today

    bool UpdateCheckDueOn(const QDate &today);
    void WriteLastCheckDay(int dayNumber);

    // Days since 30 December 1899, the day numbers dates are stored as.
    static int DayNumber(const QDate &date);

private:
    static QString ShortCutName(int index);
};
