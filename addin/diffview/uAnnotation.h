// Who last changed each line of a SourceSafe file: SS Annotate is run on the
// item and its answer read into lines. The answer's lines read
//   "<version> <user> <yyyy-MM-dd HH:mm> | <text>"
// (user names hold no '|', so the first '|' ends the heading).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

struct TAnnotateLine {
    int Number = 0;  // 1-based line number in the file
    int Version = 0; // the version that last changed the line
    QString User;
    QDateTime Date;
    QString Text; // every TAB replaced by two blanks, as in the viewer
};

// The arguments after the program: Annotate <item> [-V<version>] (version 0:
// the latest).
QStringList SourceSafeAnnotateArguments(const QString &itemPath, int version);

// Reads SS Annotate's answer. Throws EQGTException naming the line when a
// line does not have that shape.
std::vector<TAnnotateLine> ParseAnnotation(const QByteArray &output);

// Runs SS Annotate through the SS program of the SourceSafe directory
// setting (the login inherited, as for SS Diff) and reads its answer.
// Annotating many versions takes longer than a comparison, so the wait is
// longer. Throws EQGTException with the texts of RunSourceSafeDiff.
std::vector<TAnnotateLine> RunSourceSafeAnnotate(const QString &itemPath, int version);

// The same with the program and the time limit given.
std::vector<TAnnotateLine> RunSourceSafeAnnotateWith(const QString &ssExe, int waitMs, const QString &itemPath,
                                                     int version);
