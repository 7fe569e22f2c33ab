// Diff: compares two text files line by line and reports the differences in
// SourceSafe's format (or the Unix diff format). See DiffListing.h for the
// report's shape, which the add-in's difference viewer reads back.
#include "SsCommands.h"

#include "DiffListing.h"
#include "Guard.h"
#include "ProjectDiff.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace qgt::ss {

namespace {

using qgt::ssdiff::DiffHunk;
using qgt::ssdiff::TextLines;

// One side of the comparison: a local file, or a SourceSafe file fetched
// into a temporary folder.
struct DiffSide {
    QString name; // as the heading shows it
    QString path; // the file to read
};

// Fetches one SourceSafe operand into `temp` and returns its heading name and local path. A -V
// version is appended only when the operand has no ";" of its own: "$/p/u.pas" with -V3 becomes
// "$/p/u.pas;3", while "$/p/u.pas;2" is kept as given.
DiffSide fetchedSide(SsContext &c, const QString &operand, QTemporaryDir &temp, int index)
{
    QString path = c.absolutePath(operand);
    if (c.options.has(QLatin1Char('V')) && !path.contains(QLatin1Char(';')))
        path += QLatin1Char(';') + c.options.value(QLatin1Char('V'));
    auto item = c.database().LookUpItem(path);
    if (item->ItemKind() != VSSITEM_FILE)
        throw SsFailure(SsExitError, QStringLiteral("%1 is a project; Diff compares files").arg(path));
    // The 1_ or 2_ prefix keeps the two sides apart when both name files with the same short name.
    QString local = QDir(temp.path()).filePath(QString::number(index) + QLatin1Char('_') + item->ShortName());
    // The fetch replaces any earlier file at that path and leaves the copy writable.
    item->FetchFile(local, VSSFLAG_REPREPLACE | VSSFLAG_USERRONO);
    return {path, local};
}

// Reads one side as lines. A missing file and any exception from the reader both end the command
// with SsExitError and a message.
TextLines readSide(const DiffSide &side)
{
    if (!QFile::exists(side.path))
        throw SsFailure(SsExitError, QStringLiteral("%1 is not an existing filename or project").arg(side.name));
    try {
        return TextLines::fromFile(QFile::encodeName(side.path).toStdString());
    } catch (const std::exception &e) {
        throw SsFailure(SsExitError, QString::fromUtf8(e.what()));
    }
}

// Sends the report to every file named by -O, to standard output when none is named, or nowhere
// when -O- or -O&- appears.
void writeReport(SsContext &c, const std::string &report)
{
    // Every -O switch counts, not only the last one: the add-in names the
    // listing file with both -O& and -O@.
    QStringList files;
    bool suppressed = false;
    for (const QString &arg : c.options.rawValues(QLatin1Char('O'))) {
        // One suppressing switch wins over any file names given alongside it.
        if (arg == QLatin1String("-") || arg == QLatin1String("&-")) {
            suppressed = true;
            continue;
        }
        QString file = arg;
        // The @ and & prefixes are dropped and duplicates removed, so the viewer's "-O&x -O@x"
        // writes x only once.
        if (file.startsWith(QLatin1Char('@')) || file.startsWith(QLatin1Char('&')))
            file = file.mid(1);
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    if (suppressed)
        return;
    if (files.isEmpty()) {
        // The text stream is flushed first so earlier output stays in order. The report's bytes
        // then go to the device as they are, without passing through the stream's encoding.
        c.out.flush();
        if (QIODevice *device = c.out.device())
            device->write(report.data(), qint64(report.size()));
        else
            c.out << QString::fromUtf8(report.data(), qsizetype(report.size()));
        return;
    }
    // Files are written in order; the first one that fails stops the command and the files after
    // it are not written.
    for (const QString &file : files) {
        try {
            qgt::ssdiff::writeTextFile(QFile::encodeName(file).toStdString(), report);
        } catch (const std::exception &e) {
            throw SsFailure(SsExitError, QString::fromUtf8(e.what()));
        }
    }
}

// A project against its working folder (-GL: against that folder), in
// SourceSafe's project-difference form: for each project a heading, then the
// files only in the folder, only in the project, and those that differ.
int diffProject(SsContext &c, IVSSItem &project)
{
    // -GL names the folder relative to the current directory. Without it the project's working
    // folder is used, and the current directory when the project has none.
    const QString g = c.options.localFolder();
    QString folder = g.isEmpty() ? project.WorkingFilePath() : QDir::current().absoluteFilePath(g);
    if (folder.isEmpty())
        folder = QDir::currentPath();
    const ItemRef ref = resolve(*c.session().db, project.ItemPath(), false);
    const auto differences =
        guard([&] { return diffProjectWithFolder(c.session(), ref, folder, c.options.isOn(QLatin1Char('R'))); });
    bool any = false;
    QString report;
    // A heading is followed by its names, two blanks in, and a blank line. An empty list prints
    // nothing, not even its heading.
    auto section = [&](const char *title, const QStringList &names) {
        if (names.isEmpty())
            return;
        report += QLatin1String(title) + u'\n';
        for (const QString &name : names)
            report += QStringLiteral("  ") + printableName(name) + u'\n';
        report += u'\n';
    };
    for (const FolderDifference &d : differences) {
        report += QStringLiteral("Diffing: %1\nAgainst: %2\n\n").arg(d.project, QDir::toNativeSeparators(d.folder));
        section("Local files not in the current project:", d.localOnly);
        section("SourceSafe files not in the current folder:", d.projectOnly);
        section("SourceSafe files different from local files:", d.different);
        // `any` becomes true at the first project with a difference and stays true.
        any = any || !d.isEmpty();
    }
    // Without -B the full report is written; with -B just one line for the whole operand.
    if (!c.options.isOn(QLatin1Char('B')))
        writeReport(c, report.toStdString());
    else
        writeReport(c, any ? QStringLiteral("%1 and %2 are different\n")
                                 .arg(project.ItemPath(), QDir::toNativeSeparators(folder))
                                 .toStdString()
                           : std::string("No differences.\n"));
    return any ? SsExitDiffer : SsExitOk;
}

} // namespace

// One operand is a SourceSafe file compared with its local copy, or a project compared with a
// folder. Two operands are compared side by side, each read from SourceSafe when it starts with
// "$" and from disk otherwise.
int ssDiff(SsContext &c)
{
    const QStringList ops = c.options.operands();
    if (ops.isEmpty() || ops.size() > 2)
        throw SsFailure(SsExitError, QStringLiteral("Diff: name one SourceSafe file, or two files to compare"));
    // A project is compared with a folder only when there is one operand and no -V. With -V the
    // operand goes through fetchedSide, which refuses projects.
    if (ops.size() == 1 && !c.options.has(QLatin1Char('V'))) {
        if (auto item = c.database().LookUpItem(c.absolutePath(ops[0])); item->ItemKind() == VSSITEM_PROJECT)
            return diffProject(c, *item);
    }

    QTemporaryDir temp;
    DiffSide left, right;
    if (ops.size() == 1) {
        // A SourceSafe file against its local copy.
        left = fetchedSide(c, ops[0], temp, 1);
        // The local side is the file's local path, shown in the heading with native separators.
        const QString local = c.localPathOf(*c.database().LookUpItem(c.absolutePath(ops[0])));
        right = {QDir::toNativeSeparators(local), local};
    } else {
        // A local operand is used as typed, both as its heading name and as the path to read.
        left = ops[0].startsWith(QLatin1Char('$')) ? fetchedSide(c, ops[0], temp, 1) : DiffSide{ops[0], ops[0]};
        right = ops[1].startsWith(QLatin1Char('$')) ? fetchedSide(c, ops[1], temp, 2) : DiffSide{ops[1], ops[1]};
    }

    // Both sides are read before anything is compared, so a missing file ends the command before
    // any report is written.
    const TextLines leftLines = readSide(left);
    const TextLines rightLines = readSide(right);
    qgt::ssdiff::DiffOptions diffOptions;
    diffOptions.ignoreWhiteSpace = c.options.ignores(QLatin1Char('W'));
    diffOptions.ignoreCase = c.options.ignores(QLatin1Char('C'));
    const std::vector<DiffHunk> hunks = qgt::ssdiff::diffLines(leftLines.lines(), rightLines.lines(), diffOptions);

    std::string report;
    if (c.options.isOn(QLatin1Char('B'))) {
        report = hunks.empty()
                     ? "No differences.\n"
                     : QString(left.name + QStringLiteral(" and ") + right.name + QStringLiteral(" are different\n"))
                           .toStdString();
    } else {
        // A -D value starting with U in either case, such as -DU, selects the Unix format;
        // anything else, such as the viewer's -Ds, selects SourceSafe's format.
        const auto format = c.options.value(QLatin1Char('D')).startsWith(QLatin1Char('U'), Qt::CaseInsensitive)
                                ? qgt::ssdiff::ListingFormat::Unix
                                : qgt::ssdiff::ListingFormat::SourceSafe;
        report = qgt::ssdiff::formatListing(
            {left.name.toStdString(), right.name.toStdString(), &leftLines, &rightLines, &hunks}, format);
    }
    writeReport(c, report);
    // The exit code depends only on whether any hunk was found, even with -B or when output is
    // suppressed.
    return hunks.empty() ? SsExitOk : SsExitDiffer;
}

} // namespace qgt::ss
