// Running SourceSafe's command-line program to compare two text files. SS
// writes the difference listing to a file the caller names; the viewer then
// reads it (uDiffListing.h).
//
// The program is started directly with its arguments as a list, never through
// a shell, so file names with blanks or shell characters stay single
// arguments. No user name, password or database goes on the command line: SS
// inherits this process's environment, where the login put SSUSER, SSPWD and
// SSDIR.
#pragma once

#include <QString>
#include <QStringList>

// The arguments after the program itself: Diff <left> <right> -I- [-IW] -Ds
// -O&<listing> -O@<listing>.
QStringList SourceSafeDiffArguments(const QString &leftFile, const QString &rightFile, const QString &listingFile,
                                    bool ignoreWhiteSpace);

// Compares the two files with the SS program of the SourceSafe directory
// setting, waiting at most the shared process limit (8000 ms). Throws
// EQGTException:
//   "Can not run '<SS>' - <system error>"  when SS cannot be started;
//   "Can not run '<SS>' - Possibly wrong password"  for exit code 50, which a
//       run ended at the time limit also gets (SS waits for a password typed
//       at the console when the stored one is wrong);
//   "Can not run '<SS>' (100)"  for exit code 100.
// Every other exit code is success, whether or not the files differ.
void RunSourceSafeDiff(const QString &leftFile, const QString &rightFile, const QString &listingFile,
                       bool ignoreWhiteSpace);

// The same with the program and the time limit given: what RunSourceSafeDiff
// does once it has looked them up.
void RunSourceSafeDiffWith(const QString &ssExe, int waitMs, const QString &leftFile, const QString &rightFile,
                           const QString &listingFile, bool ignoreWhiteSpace);

// Runs SS with `args` the same way (no shell, inherited login, empty input,
// the same time limit and the same three errors) and returns what it wrote
// to its standard output; its error output goes to `errors` when given.
// For exit code 100 the message is "Can not run '<SS>' (100)" followed, when
// SS said why, by a blank and its first line of error output.
QByteArray RunSourceSafeWith(const QString &ssExe, int waitMs, const QStringList &args, QByteArray *errors = nullptr);
