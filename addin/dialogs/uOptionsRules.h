// The decisions of the options dialog that need no window: the value tables
// of SourceSafe's file-handling flags, the normal forms the dialog gives to
// typed file types and masks, and the examples shown under its lists. The
// dialog (uFrmOptions) and its associate editor (uFrmAssociate) call these;
// nothing here throws.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One list of the "Files" page: its choices and the flag value stored for
// each, in the order shown. Choice 0 is always "Default" with value 0.
struct TFlagChoices {
    QStringList Captions;
    QList<int> Values;

    // The choice a stored value shows: its own, or "Default" (0) for a value
    // outside the table.
    int IndexOf(int storedValue) const;
    // The value stored for a choice; 0 for an index outside the table.
    int ValueAt(int index) const;
};

const TFlagChoices &UnchangedFilesChoices(); // "Check in &unchanged files:"
const TFlagChoices &CompareFilesChoices();   // "&Compare files by:"
const TFlagChoices &ReplaceFilesChoices();   // "&Replace writeable files:"
const TFlagChoices &SetTimeFilesChoices();   // "Set &Date/Time on local files:"

// The read-only box: ticked only for 2; ticked stores 2, unticked 1.
constexpr int kUseReadOnlyOn = 2;
constexpr int kUseReadOnlyOff = 1;

// A main file type as typed ("PAS", " .Pas ") in its stored form (".pas"):
// trimmed, a leading "." added when missing, lower-cased. Empty stays empty.
QString NormalizeMainType(const QString &typed);
// A companion mask as typed (".DFM") in its stored form ("*.dfm"): trimmed,
// a leading "*" added when it holds none, lower-cased.
QString NormalizeCompanionMask(const QString &typed);
// A never-check-in mask as typed: a leading "*" added when it starts with
// "." (".tmp" -> "*.tmp"); anything else stays as typed ("Form?.tmp").
QString NormalizeDontCheckInMask(const QString &typed);

// The name a main type is shown with: "Form1" + type ("Form1.pas"); empty
// without a type.
QString MainTypeExample(const QString &mainType);
// The file a never-check-in mask stands for: its first "*" replaced by
// "Form1" and every "?" by "p" ("*.~?" -> "Form1.~p").
QString DontCheckInExample(const QString &mask);
