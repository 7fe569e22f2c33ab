/*
 * Reads and edits the unit lists of the two project formats as plain text. For Delphi3 projects a
 * small scanner finds the uses clause, or contains in a package, and records each entry's unit
 * name, path and form comment together with their character offsets, which addUnit and removeUnit
 * use to splice the text. For CBuilder3 projects units come from the OBJFILES and RESDEPEN
 * variables, each rewritten as one line, and readFormNames fills form names from USEFORM lines in
 * a separate source file. Paths in project text are relative with backslashes; paths in
 * ProjectEntry are absolute with slashes.
 */
#include "ProjectSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qgt::ide {

// Backslashes become slashes before resolving, so "Units\Main.pas" under /p gives
// /p/Units/Main.pas; cleanPath folds "." and ".." segments.
QString absoluteFromProject(const QString &projectDir, const QString &relative)
{
    QString path = relative;
    path.replace(u'\\', u'/');
    return QDir::cleanPath(QDir(projectDir).absoluteFilePath(path));
}

QString relativeForProject(const QString &projectDir, const QString &absolute)
{
    // Inverse of absoluteFromProject: /p/Units/Main.pas with projectDir /p gives "Units\Main.pas",
    // the form written into project text.
    QString path = QDir(projectDir).relativeFilePath(absolute);
    path.replace(u'/', u'\\');
    return path;
}

bool sameFile(const QString &a, const QString &b)
{
    // Compares cleaned paths case-insensitively on every platform, so "/p/A.pas" and "/p/./a.PAS"
    // count as one file.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

namespace delphi {

namespace {

// Scans Pascal source, skipping comments and string literals where asked.
class Scanner {
public:
    explicit Scanner(const QString &text) : t(text) {}

    bool atEnd() const { return pos >= t.size(); }

    // Skips blanks and comments other than "{Name}" comments, which the
    // caller wants to see. Returns false at the end.
    void skipBlanks(bool keepBraceComments)
    {
        // A '{' is left for the caller only when keepBraceComments is set and it is not a "{$"
        // directive, so directives are always skipped. An unclosed comment runs to the end of the
        // text.
        while (pos < t.size()) {
            const QChar c = t[pos];
            if (c.isSpace()) {
                ++pos;
            } else if (c == u'{' && !(keepBraceComments && !isDirective())) {
                const qsizetype end = t.indexOf(u'}', pos);
                pos = end < 0 ? t.size() : end + 1;
            } else if (c == u'(' && peek(1) == u'*') {
                const qsizetype end = t.indexOf(u"*)", pos + 2);
                pos = end < 0 ? t.size() : end + 2;
            } else if (c == u'/' && peek(1) == u'/') {
                const qsizetype end = t.indexOf(u'\n', pos);
                pos = end < 0 ? t.size() : end + 1;
            } else {
                return;
            }
        }
    }

    QString identifier()
    {
        const qsizetype start = pos;
        // Dots are taken into the name, so a dotted unit name reads as one identifier.
        while (pos < t.size() && (t[pos].isLetterOrNumber() || t[pos] == u'_' || t[pos] == u'.'))
            ++pos;
        return t.mid(start, pos - start);
    }

    // A literal 'text' with '' for a quote; the position is on the quote.
    QString stringLiteral()
    {
        // Doubled quotes collapse to one, so 'it''s' yields it's; a missing closing quote reads to
        // the end of the text.
        QString value;
        ++pos;
        while (pos < t.size()) {
            if (t[pos] == u'\'') {
                if (peek(1) == u'\'') {
                    value += u'\'';
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += t[pos++];
        }
        return value;
    }

    // The caller must be on '{'; returns the text between the braces and moves past '}'.
    QString braceComment()
    {
        const qsizetype end = t.indexOf(u'}', pos);
        const qsizetype stop = end < 0 ? t.size() : end;
        const QString body = t.mid(pos + 1, stop - pos - 1);
        pos = end < 0 ? t.size() : end + 1;
        return body;
    }

    // Both return a null QChar past the end, which equals none of the characters the callers test
    // for.
    QChar current() const { return pos < t.size() ? t[pos] : QChar(); }
    QChar peek(int ahead) const { return pos + ahead < t.size() ? t[pos + ahead] : QChar(); }
    bool isDirective() const { return peek(1) == u'$'; }

    const QString &t;
    qsizetype pos = 0;
};

// Offsets point into the scanned text, so they hold only for that same string; addUnit and
// removeUnit splice with them.
struct Clause {
    qsizetype keywordStart = -1; // start of "uses"/"contains"
    qsizetype end = -1;          // position of the closing ";"
    struct Entry {
        ProjectEntry entry;
        qsizetype start = 0; // first character of the unit name
        qsizetype end = 0;   // after the entry (and its form comment)
    };
    QVector<Entry> entries;
};

// Finds the clause that lists the project's units: "contains" in a package,
// otherwise the first "uses".
Clause findClause(const QString &text, const QString &projectDir)
{
    // Only the first identifier decides package versus program, so in a package any "uses" is
    // passed over until "contains". Strings are consumed whole so words inside them are never
    // taken as keywords.
    Clause clause;
    Scanner s(text);
    bool isPackage = false;
    bool first = true;
    while (!s.atEnd()) {
        s.skipBlanks(false);
        if (s.atEnd())
            break;
        const QChar c = s.current();
        if (c == u'\'') {
            s.stringLiteral();
            continue;
        }
        if (!(c.isLetter() || c == u'_')) {
            ++s.pos;
            continue;
        }
        const qsizetype start = s.pos;
        const QString word = s.identifier().toLower();
        if (first) {
            isPackage = word == u"package";
            first = false;
        }
        const bool wanted = isPackage ? word == u"contains" : word == u"uses";
        if (!wanted)
            continue;
        clause.keywordStart = start;
        break;
    }
    // No keyword leaves keywordStart at -1, which addUnit takes as the cue to create a clause.
    if (clause.keywordStart < 0)
        return clause;

    // Entries: Name [in 'path'] [{Form}] separated by ",", ended by ";".
    Clause::Entry current;
    bool haveEntry = false;
    // Only an entry that got a unit name is appended; a stray comma just resets.
    auto finishEntry = [&]() {
        if (haveEntry)
            clause.entries.append(current);
        current = Clause::Entry();
        haveEntry = false;
    };
    while (!s.atEnd()) {
        s.skipBlanks(true);
        const QChar c = s.current();
        // The clause ends at the first ';'. If the text ends first, end stays -1 and the pending
        // entry is never appended.
        if (c == u';') {
            finishEntry();
            clause.end = s.pos;
            break;
        }
        if (c == u',') {
            finishEntry();
            ++s.pos;
        } else if (c == u'{') {
            // Only the part before ':' is kept, so {MainForm: TForm} gives "MainForm"; a comment
            // before any name, or an empty one, is ignored.
            QString form = s.braceComment().trimmed();
            form = form.section(u':', 0, 0).trimmed();
            if (haveEntry && !form.isEmpty()) {
                current.entry.formName = form;
                current.end = s.pos;
            }
        } else if (c == u'\'') {
            // The quoted path is resolved against projectDir here, so fileName is absolute from
            // now on.
            const QString path = s.stringLiteral();
            if (haveEntry) {
                current.entry.fileName = absoluteFromProject(projectDir, path);
                current.end = s.pos;
            }
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = s.pos;
            const QString word = s.identifier();
            // After a name, "in" and any later word are passed over, since haveEntry is already
            // set.
            if (haveEntry && word.compare(u"in", Qt::CaseInsensitive) == 0)
                continue;
            if (!haveEntry) {
                haveEntry = true;
                current.start = start;
                current.end = s.pos;
                current.entry.unitName = word;
            }
        } else {
            ++s.pos;
        }
    }
    // A form file is derived only for entries with both a form comment and an 'in' path:
    // Units\Main.pas with {MainForm} gives /p/Units/Main.dfm.
    for (Clause::Entry &e : clause.entries) {
        if (!e.entry.formName.isEmpty() && !e.entry.fileName.isEmpty()) {
            QFileInfo info(e.entry.fileName);
            e.entry.formFile = info.dir().filePath(info.completeBaseName() + u".dfm"_qs);
        }
    }
    return clause;
}

QString entryText(const QString &projectDir, const QString &fileName, const QString &formName)
{
    // Quotes in the path are doubled to survive as a literal. The unit name is the file's base
    // name, so /p/Units/Main.pas gives: Main in 'Units\Main.pas' {MainForm}.
    QString path = relativeForProject(projectDir, fileName);
    path.replace(u"'"_qs, u"''"_qs);
    QString text = QFileInfo(fileName).completeBaseName() + u" in '"_qs + path + u"'"_qs;
    if (!formName.isEmpty())
        text += u" {"_qs + formName + u"}"_qs;
    return text;
}

} // namespace

QVector<ProjectEntry> parse(const QString &text, const QString &projectDir)
{
    QVector<ProjectEntry> result;
    // Entries without an 'in' path have no file name and are dropped.
    for (const Clause::Entry &e : findClause(text, projectDir).entries)
        if (!e.entry.fileName.isEmpty())
            result.append(e.entry);
    return result;
}

QString addUnit(const QString &text, const QString &projectDir, const QString &fileName, const QString &formName)
{
    const Clause clause = findClause(text, projectDir);
    // A file already listed returns the text unchanged.
    for (const Clause::Entry &e : clause.entries)
        if (!e.entry.fileName.isEmpty() && sameFile(e.entry.fileName, fileName))
            return text;
    const QString entry = entryText(projectDir, fileName, formName);
    QString result = text;
    // The new entry goes after the last entry's end, past any form comment, or right before ';' in
    // an empty clause.
    if (clause.keywordStart >= 0 && clause.end >= 0) {
        const QString separator = clause.entries.isEmpty() ? u"\n  "_qs : u",\n  "_qs;
        qsizetype at = clause.entries.isEmpty() ? clause.end : clause.entries.last().end;
        result.insert(at, separator + entry);
        return result;
    }
    // No clause yet: one goes right after the heading ("program X;").
    const qsizetype heading = text.indexOf(u';');
    const qsizetype at = heading < 0 ? text.size() : heading + 1;
    result.insert(at, u"\n\nuses\n  "_qs + entry + u";"_qs);
    return result;
}

QString removeUnit(const QString &text, const QString &projectDir, const QString &fileName)
{
    const Clause clause = findClause(text, projectDir);
    const auto &entries = clause.entries;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].entry.fileName.isEmpty() || !sameFile(entries[i].entry.fileName, fileName))
            continue;
        QString result = text;
        // Removing from the previous entry's end takes this entry with the comma before it: in "A,
        // B;" removing B leaves "A;". The first of several entries is removed up to the next
        // name's start, taking its own comma. A sole entry takes the whole clause, keyword and ';'
        // included.
        if (i > 0)
            result.remove(entries[i - 1].end, entries[i].end - entries[i - 1].end);
        else if (entries.size() > 1)
            result.remove(entries[0].start, entries[1].start - entries[0].start);
        else
            result.remove(clause.keywordStart, clause.end + 1 - clause.keywordStart);
        return result;
    }
    // A file not in the clause leaves the text unchanged.
    return text;
}

} // namespace delphi

namespace cbuilder {

namespace {

struct Variable {
    // start and end bound exactly the text replaceVariable swaps out, continuation lines included.
    qsizetype start = -1; // start of the line "NAME = ..."
    qsizetype end = -1;   // end of its last continuation line (before "\n")
    QStringList values;
};

Variable findVariable(const QString &text, const QString &name)
{
    Variable v;
    // Matches NAME= only at a line start after blanks, letter case ignored; only the first match
    // is used.
    const QRegularExpression re(u"^[ \\t]*"_qs + QRegularExpression::escape(name) + u"[ \\t]*="_qs,
                                QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return v;
    v.start = m.capturedStart();
    qsizetype pos = m.capturedEnd();
    QString value;
    for (;;) {
        qsizetype eol = text.indexOf(u'\n', pos);
        if (eol < 0)
            eol = text.size();
        QString line = text.mid(pos, eol - pos);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A trailing backslash continues the value on the next line, so "A.obj \" followed by
        // "B.obj" yields A.obj and B.obj.
        const bool continued = line.trimmed().endsWith(u'\\');
        if (continued)
            line = line.trimmed().chopped(1);
        value += u' ' + line;
        pos = eol;
        if (!continued || eol >= text.size())
            break;
        ++pos;
    }
    // end stays on the '\n' (or the text end) of the last line, so replacing keeps that line
    // break.
    v.end = pos;
    v.values = value.simplified().split(u' ', Qt::SkipEmptyParts);
    return v;
}

QString replaceVariable(const QString &text, const QString &name, const QStringList &values)
{
    const Variable v = findVariable(text, name);
    // The values are written on one line without continuations, whatever the original layout.
    const QString line = name + u" = "_qs + values.join(u' ');
    QString result = text;
    // A missing variable is appended at the end, after a newline is added if the text lacks one.
    if (v.start < 0) {
        if (!result.isEmpty() && !result.endsWith(u'\n'))
            result += u'\n';
        return result + line + u'\n';
    }
    result.replace(v.start, v.end - v.start, line);
    return result;
}

QString sourceFor(const QString &projectDir, const QString &objectFile)
{
    // Looks beside the object file for .cpp, .c, then .pas on disk; if none exists it assumes
    // .cpp, so Units\Main.obj under /p gives /p/Units/Main.cpp.
    const QString object = absoluteFromProject(projectDir, objectFile);
    const QFileInfo info(object);
    const QString base = info.dir().filePath(info.completeBaseName());
    for (const char *ext : {".cpp", ".c", ".pas"})
        if (QFileInfo::exists(base + QLatin1String(ext)))
            return base + QLatin1String(ext);
    return base + u".cpp"_qs;
}

QString withSuffix(const QString &relative, const QString &suffix)
{
    // A dot counts as an extension only after the last backslash: "Units\Main.cpp" with ".obj"
    // gives "Units\Main.obj", while "Dir.x\Main" just gains the suffix.
    const qsizetype dot = relative.lastIndexOf(u'.');
    const qsizetype slash = relative.lastIndexOf(u'\\');
    return (dot > slash ? relative.left(dot) : relative) + suffix;
}

} // namespace

QVector<ProjectEntry> parse(const QString &text, const QString &projectDir)
{
    QVector<ProjectEntry> result;
    const QStringList forms = findVariable(text, u"RESDEPEN"_qs).values;
    for (const QString &object : findVariable(text, u"OBJFILES"_qs).values) {
        // Only .obj entries count as units; other OBJFILES entries are skipped.
        if (!object.endsWith(u".obj", Qt::CaseInsensitive))
            continue;
        ProjectEntry entry;
        entry.fileName = sourceFor(projectDir, object);
        entry.unitName = QFileInfo(entry.fileName).completeBaseName();
        const QString form = withSuffix(object, u".dfm"_qs);
        // A form file is set only if RESDEPEN lists the object's name with .dfm, compared in
        // relative project-text form before resolving.
        for (const QString &candidate : forms)
            if (candidate.compare(form, Qt::CaseInsensitive) == 0)
                entry.formFile = absoluteFromProject(projectDir, candidate);
        result.append(entry);
    }
    return result;
}

void readFormNames(QVector<ProjectEntry> &entries, const QString &projectSourceFile)
{
    QFile file(projectSourceFile);
    // A file that cannot be opened leaves the entries as they are.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString source = QString::fromLocal8Bit(file.readAll());
    static const QRegularExpression re(uR"re(USEFORM\s*\(\s*"([^"]*)"\s*,\s*(\w+)\s*\))re"_qs);
    const QString dir = QFileInfo(projectSourceFile).absolutePath();
    for (auto it = re.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Each USEFORM("path", Name) is resolved against the source file's folder and names the
        // form of every entry whose file matches.
        const QString unit = absoluteFromProject(dir, m.captured(1));
        for (ProjectEntry &entry : entries)
            if (sameFile(entry.fileName, unit))
                entry.formName = m.captured(2);
    }
}

QString addUnit(const QString &text, const QString &projectDir, const QString &fileName, bool hasForm)
{
    const QString relative = relativeForProject(projectDir, fileName);
    // The unit is keyed by its object name, so /p/Units/Main.cpp becomes Units\Main.obj; if that
    // is already listed, the text comes back untouched, RESDEPEN included.
    const QString object = withSuffix(relative, u".obj"_qs);
    QStringList objects = findVariable(text, u"OBJFILES"_qs).values;
    for (const QString &o : objects)
        if (o.compare(object, Qt::CaseInsensitive) == 0)
            return text;
    objects.append(object);
    QString result = replaceVariable(text, u"OBJFILES"_qs, objects);
    if (hasForm) {
        // RESDEPEN is looked up in the rewritten result, since the OBJFILES rewrite may have
        // shifted offsets in the text.
        QStringList forms = findVariable(result, u"RESDEPEN"_qs).values;
        forms.append(withSuffix(relative, u".dfm"_qs));
        result = replaceVariable(result, u"RESDEPEN"_qs, forms);
    }
    return result;
}

QString removeUnit(const QString &text, const QString &projectDir, const QString &fileName)
{
    const QString relative = relativeForProject(projectDir, fileName);
    const QString object = withSuffix(relative, u".obj"_qs);
    const QString form = withSuffix(relative, u".dfm"_qs);
    QStringList objects = findVariable(text, u"OBJFILES"_qs).values;
    const qsizetype before = objects.size();
    objects.removeIf([&](const QString &o) { return o.compare(object, Qt::CaseInsensitive) == 0; });
    // No matching object means the unit is not in the project, and nothing changes.
    if (objects.size() == before)
        return text;
    QString result = replaceVariable(text, u"OBJFILES"_qs, objects);
    const Variable forms = findVariable(result, u"RESDEPEN"_qs);
    // RESDEPEN is rewritten only if present; the unit's .dfm name is dropped from it whether
    // listed or not.
    if (forms.start >= 0) {
        QStringList values = forms.values;
        values.removeIf([&](const QString &f) { return f.compare(form, Qt::CaseInsensitive) == 0; });
        result = replaceVariable(result, u"RESDEPEN"_qs, values);
    }
    return result;
}

} // namespace cbuilder

} // namespace qgt::ide
