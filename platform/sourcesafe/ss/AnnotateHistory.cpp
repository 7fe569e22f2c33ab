/*
 * Builds what a test compares SS Annotate with git blame on. randomHistory grows a text by random
 * edits from a seeded generator; checkInHistory replays those versions into a SourceSafe database,
 * one session per user, and commitHistory feeds the same versions to git fast-import and reads
 * each commit id back from its marks file. blameOrigins then turns git blame's porcelain output
 * for the newest version into, per line, the index of the version git credits it to. Child
 * processes run through run, which throws on any failure.
 */
#include "AnnotateHistory.h"

#include "SSAuto.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace annotatecheck {

namespace {

// Sixteen words, combined two at a time with a number, so that most generated lines differ from
// one another.
const char *const kWords[] = {"alpha",   "Result", "Count",  "Items", "Owner", "Value", "Index", "Name",
                              "Caption", "Width",  "Height", "Left",  "Top",   "Next",  "Data",  "Text"};

QByteArray randomLine(std::mt19937 &rng)
{
    // Out of 100: 0–1 give "begin", 2–3 "end;", 4–5 a blank line, so about 6% of lines repeat and
    // the rest are assignments.
    const int kind = int(rng() % 100);
    if (kind < 2)
        return "begin";
    if (kind < 4)
        return "end;";
    if (kind < 6)
        return "";
    const auto word = [&] { return QByteArray(kWords[rng() % std::size(kWords)]); };
    // The number ranges over 0 to 999999, so two assignment lines come out alike only rarely.
    return "  " + word() + " := " + word() + " + " + QByteArray::number(int(rng() % 1000000)) + ";";
}

void run(const QString &program, const QStringList &args, const QString &folder, const QByteArray &input = {})
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    // Ten seconds to start and five minutes to finish; a crash, a timeout or a nonzero exit code
    // all throw, carrying the command line and what the program wrote to standard error.
    if (!p.waitForStarted(10000))
        throw std::runtime_error(program.toStdString() + " does not start");
    if (!input.isEmpty())
        p.write(input);
    // Closing stdin even when nothing was written gives the program end of input instead of
    // leaving it waiting for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QString(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
                                         + QString::fromUtf8(p.readAllStandardError()))
                                     .toStdString());
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure, as does a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

std::vector<Version> randomHistory(unsigned seed, int count, int lines, const QStringList &users)
{
    std::mt19937 rng(seed);
    std::vector<QByteArray> text;
    for (int i = 0; i < lines; ++i)
        text.push_back(randomLine(rng));
    std::vector<Version> versions;
    auto add = [&] {
        QByteArray bytes;
        for (const QByteArray &line : text)
            bytes += line + '\n';
        // The user is drawn after the text is built; `users` must not be empty, as the draw takes
        // the remainder by its size.
        versions.push_back({users[int(rng() % unsigned(users.size()))], bytes});
    };
    add();
    for (int v = 1; v < count; ++v) {
        const int edits = 1 + int(rng() % 5);
        for (int e = 0; e < edits; ++e) {
            // On an empty text the position is 0: a change or delete there touches nothing, and
            // only an insert adds lines.
            const int at = text.empty() ? 0 : int(rng() % text.size());
            const int run = 1 + int(rng() % 3);
            switch (rng() % 3) {
            case 0: // change
                for (int k = at; k < std::min<int>(at + run, int(text.size())); ++k)
                    text[size_t(k)] = randomLine(rng);
                break;
            case 1: // insert
                for (int k = 0; k < run; ++k)
                    text.insert(text.begin() + at, randomLine(rng));
                break;
            default: // delete
                text.erase(text.begin() + at, text.begin() + std::min<int>(at + run, int(text.size())));
                break;
            }
        }
        add();
    }
    return versions;
}

void checkInHistory(const QString &iniPath, const QString &adminPassword, const QString &ssName,
                    const QString &workFolder, const std::vector<Version> &versions)
{
    auto admin = CreateVSSDatabaseObject();
    admin->OpenDatabase(iniPath, QStringLiteral("Admin"), adminPassword);
    std::map<QString, std::shared_ptr<IVSSDatabase>> sessions;
    for (const Version &v : versions) {
        if (sessions.count(v.user))
            continue;
        // Users are looked up ignoring case but kept in the map under their exact spelling, so
        // each user must be spelled alike in every version.
        if (!admin->UserNames().contains(v.user, Qt::CaseInsensitive))
            admin->AddUser(v.user, QString(), false);
        auto db = CreateVSSDatabaseObject();
        db->OpenDatabase(iniPath, v.user, QString());
        sessions[v.user] = db;
    }
    const QString local = QDir(workFolder).filePath(ssName);
    for (size_t i = 0; i < versions.size(); ++i) {
        IVSSDatabase &db = *sessions[versions[i].user];
        if (i == 0) {
            writeBytes(local, versions[i].text);
            // The first version is added directly in "$/"; every later one is checked out, its
            // bytes replaced in the working file and checked in by its own user's session, so each
            // SourceSafe version has the same author as its git commit.
            db.LookUpItem(QStringLiteral("$/"))->AddWorkingFile(local, QString(), VSSFLAG_BINTEXT);
            continue;
        }
        auto item = db.LookUpItem(QStringLiteral("$/") + ssName);
        item->CheckOutFile(QString(), local, VSSFLAG_GETNO);
        writeBytes(local, versions[i].text);
        item->CheckInFile(QString(), local, VSSFLAG_UPDUPDATE);
    }
}

QStringList commitHistory(const QString &folder, const QString &name, const std::vector<Version> &versions)
{
    QDir().mkpath(folder);
    run(QStringLiteral("git"),
        {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}, folder);
    QByteArray stream;
    for (size_t i = 0; i < versions.size(); ++i) {
        const QByteArray user = versions[i].user.toUtf8();
        // Commit times are one minute apart in version order, so the commits' time order matches
        // the history's.
        const QByteArray when = QByteArray::number(1700000000 + qint64(i) * 60) + " +0000";
        // Mark i + 1 labels version i; the marks file is mapped back to indexes this way below.
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(qint64(i) + 1) + "\n";
        stream += "author " + user + " <" + user + "@example.org> " + when + "\n";
        stream += "committer " + user + " <" + user + "@example.org> " + when + "\n";
        const QByteArray message = "version " + QByteArray::number(qint64(i) + 1) + "\n";
        stream += "data " + QByteArray::number(message.size()) + "\n" + message;
        stream += "M 100644 inline " + name.toUtf8() + "\n";
        // A data header counts bytes, which is what QByteArray::size gives; the newline after the
        // payload is the optional one fast-import allows.
        stream += "data " + QByteArray::number(versions[i].text.size()) + "\n" + versions[i].text + "\n";
    }
    stream += "done\n";
    const QString marks = QDir(folder).filePath(QStringLiteral(".git/qgt-marks"));
    run(QStringLiteral("git"),
        {QStringLiteral("fast-import"), QStringLiteral("--quiet"), QStringLiteral("--done"),
         QStringLiteral("--export-marks=") + marks},
        folder, stream);
    QFile f(marks);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("git fast-import wrote no marks");
    // Starts with one empty id per version; a version whose mark is absent keeps its empty id.
    QStringList commits(qsizetype(versions.size()));
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0].startsWith(':'))
            commits[parts[0].mid(1).toInt() - 1] = QString::fromLatin1(parts[1]);
    }
    return commits;
}

QStringList gitBlameArguments(const QString &name)
{
    // "--" keeps the file name from being taken as a revision.
    return {QStringLiteral("blame"), QStringLiteral("--porcelain"), QStringLiteral("HEAD"), QStringLiteral("--"), name};
}

std::vector<int> blameOrigins(const QByteArray &porcelain, const QStringList &commits)
{
    QHash<QByteArray, int> indexOf;
    for (int i = 0; i < commits.size(); ++i)
        indexOf.insert(commits[i].toLatin1(), i);
    // Each line: a heading "<sha> <orig> <final> [<count>]", headers the first
    // time a commit appears, then the line itself after a TAB.
    std::vector<int> origins;
    // -1 stays the origin for lines whose commit is not among `commits`.
    int current = -1;
    for (const QByteArray &line : porcelain.split('\n')) {
        if (line.startsWith('\t')) {
            // Each TAB line is one line of the file, credited to the commit of the heading before
            // it.
            origins.push_back(current);
            continue;
        }
        const qsizetype blank = line.indexOf(' ');
        // A heading starts with a 40-character commit id followed by a blank; header lines have
        // shorter keys and leave `current` unchanged.
        if (blank == 40 && indexOf.contains(line.left(40)))
            current = indexOf.value(line.left(40));
    }
    return origins;
}

} // namespace annotatecheck
