// The history a check of SS Annotate compares against git blame: random
// versions of a text file by several users, checked in to a SourceSafe
// database and committed to a git repository alike, and what git blame says
// about the newest one. Used by the annotate tests and the benchmark.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace annotatecheck {

struct Version {
    QString user;
    QByteArray text;
};

// `count` versions of a file of about `lines` lines, each by one of `users`
// chosen at random and changing, inserting or deleting a few short runs of
// lines. Most lines are unique; a few ("begin", "end;", blank) repeat, as
// in source code. The same seed gives the same history.
std::vector<Version> randomHistory(unsigned seed, int count, int lines, const QStringList &users);

// Creates each user of `versions` (empty password) in the database behind
// `iniPath`, then adds the first version as `ssPath` (directly in "$/") and
// checks in every later one as its user, through `workFolder`.
void checkInHistory(const QString &iniPath, const QString &adminPassword, const QString &ssName,
                    const QString &workFolder, const std::vector<Version> &versions);

// Commits the versions as file `name` into a new git repository in `folder`,
// each by its user (git fast-import); returns the commit ids, oldest first.
QStringList commitHistory(const QString &folder, const QString &name, const std::vector<Version> &versions);

// The arguments of git blame on `name` in the porcelain form blameOrigins reads.
QStringList gitBlameArguments(const QString &name);

// For every line of git blame's porcelain answer, the index in `commits` of
// the commit it names.
std::vector<int> blameOrigins(const QByteArray &porcelain, const QStringList &commits);

} // namespace annotatecheck
