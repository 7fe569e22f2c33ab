// TFlags: the file-handling options of one operation; the bitwise OR of the
// fields is the flag word passed to SourceSafe's file operations. The first
// five come from the options settings; the last two are set by the dialogs
// of one operation only.
#pragma once

#include <QtGlobal>

class TFlags {
public:
    virtual ~TFlags() = default;

    qint32 UseReadOnly = 0;
    qint32 UnchangedFiles = 0;
    qint32 CompareFiles = 0;
    qint32 ReplaceFiles = 0;
    qint32 SetTimeFiles = 0;
    qint32 CheckOutMode = 0;   // multiple check-outs allowed or not
    qint32 KeepCheckedOut = 0; // check in and keep checked out, or not

    qint32 FlagWord() const
    {
        return UseReadOnly | UnchangedFiles | CompareFiles | ReplaceFiles | SetTimeFiles | CheckOutMode
               | KeepCheckedOut;
    }

    virtual bool AnyFlagSet() const
    {
        return UseReadOnly || UnchangedFiles || CompareFiles || ReplaceFiles || SetTimeFiles || CheckOutMode
               || KeepCheckedOut;
    }
};
