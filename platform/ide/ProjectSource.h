// Reading and editing the project files of the two IDEs, on their text:
// - Delphi (".dpr" programs and libraries, ".dpk" packages): the units of the
//   project are the entries of the "uses" clause (of "contains" in a package)
//   that name their file with "in '...'"; a "{FormName}" comment after an
//   entry says the unit has a form, stored beside it as ".dfm".
// - C++Builder 3 (".bpr", a make file): the units are the object files of
//   OBJFILES (each made from the ".cpp" of the same name), the forms are the
//   ".dfm" files of RESDEPEN.
// Paths in the files are relative to the project's folder and use "\", as
// the IDEs write them; the lists here hold absolute native paths.
// Pure text functions: no file access except where noted. Errors: none; text
// that does not hold a clause gives an empty list.
#pragma once

#include <QString>
#include <QVector>

namespace qgt::ide {

struct ProjectEntry {
    QString unitName; // as written ("Unit1"); the file's base name for C++Builder
    QString fileName; // absolute path of the unit's source
    QString formName; // "Form1" when the unit has a form, else empty
    QString formFile; // absolute path of the form file, else empty
};

namespace delphi {
QVector<ProjectEntry> parse(const QString &text, const QString &projectDir);
// The text with `fileName` added to the clause (unchanged when already there).
QString addUnit(const QString &text, const QString &projectDir, const QString &fileName, const QString &formName);
// The text without the entry for `fileName` (unchanged when not there).
QString removeUnit(const QString &text, const QString &projectDir, const QString &fileName);
} // namespace delphi

namespace cbuilder {
QVector<ProjectEntry> parse(const QString &text, const QString &projectDir);
// Reads the form name of each form unit from the project's ".cpp" source
// (USEFORM("Unit1.cpp", Form1)) when that file exists; fills formName.
void readFormNames(QVector<ProjectEntry> &entries, const QString &projectSourceFile);
QString addUnit(const QString &text, const QString &projectDir, const QString &fileName, bool hasForm);
QString removeUnit(const QString &text, const QString &projectDir, const QString &fileName);
} // namespace cbuilder

// "sub\Unit1.pas" relative to `dir` -> absolute native path, and back.
QString absoluteFromProject(const QString &projectDir, const QString &relative);
QString relativeForProject(const QString &projectDir, const QString &absolute);
bool sameFile(const QString &a, const QString &b); // cleaned, letter case ignored

} // namespace qgt::ide
