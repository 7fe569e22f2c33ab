// SS, ssadmin and mkss against careless command lines and damaged
// databases, through the real programs: a mistyped command changes nothing,
// a recursive Get goes on after a failed file, and no damage makes a
// program hand out wrong bytes as good, write outside its target or crash.
#include "SsTestDatabase.h"

#include "BlobStore.h"
#include "SqliteDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <map>

namespace {

// The defaults describe a run that never finished: program() returns them unchanged after a
// timeout, so such a run reads as crashed with exit code -1.
struct ProgramRun {
    bool crashed = true;
    int exitCode = -1;
    QString out;
    QString err;
};

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies a folder tree (test data is read-only and must stay unchanged).
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (QFileInfo(path).isDir()) {
            QDir().mkpath(target);
        } else {
            // Copies are made owner read/write so a test can overwrite them even though the source
            // files are read-only.
            QFile::copy(path, target);
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

// Every file below `folder` with its path relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and system files are included so that leftover temporary files are seen. The list is
    // sorted and holds relative paths, which makes it comparable between calls.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class SsSafety : public SsTestDatabase {
protected:
    ProgramRun program(const QString &name, const QStringList &args, const QProcessEnvironment &env = {})
    {
        QProcess p;
        // An empty env falls back to the fixture's environment. Standard input is the null device,
        // so a prompt can never wait on input.
        p.setProcessEnvironment(env.isEmpty() ? environment() : env);
        p.setWorkingDirectory(work());
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(qgt::test::programPath(name), args);
        ProgramRun r;
        // Allows 10 s to start and 120 s to finish. On timeout the failure is recorded, the
        // process is killed and reaped, and the defaults are returned.
        if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
            ADD_FAILURE() << name.toStdString() << " did not finish: " << args.join(' ').toStdString();
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.crashed = p.exitStatus() != QProcess::NormalExit;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString ok(const QStringList &args)
    {
        // Runs SS through the fixture, expects exit code 0 (printing stderr if not) and returns
        // stdout.
        const SsRun r = ss(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.out;
    }

    // $/proj with two files and a sub-project, a label, user joe, one file
    // checked out; `contents` maps each file's path below $/proj to its bytes.
    void makeProject()
    {
        // Order matters. The first CP and Workfold let local paths under proj/ map to $/proj. CP
        // to $/proj/lib makes strings.pas land there. The final CP back to $/proj lets "Checkout
        // unit1.pas" resolve as $/proj/unit1.pas. unit2.pas holds over 3000 bytes.
        ok({"Create", "$/proj"});
        ok({"CP", "$/proj"});
        ok({"Workfold", work("proj")});
        contents = {{"unit1.pas", "unit unit1;\nend.\n"},
                    {"unit2.pas", QByteArray("unit unit2;\n") + QByteArray(3000, 'x') + "\nend.\n"},
                    {"lib/strings.pas", "unit strings;\nend.\n"}};
        writeFile(work("proj/unit1.pas"), contents["unit1.pas"]);
        writeFile(work("proj/unit2.pas"), contents["unit2.pas"]);
        ok({"Add", "proj/unit1.pas", "proj/unit2.pas", "-CFirst"});
        ok({"Create", "$/proj/lib"});
        ok({"CP", "$/proj/lib"});
        writeFile(work("proj/lib/strings.pas"), contents["lib/strings.pas"]);
        ok({"Add", "proj/lib/strings.pas"});
        ok({"CP", "$/proj"});
        ok({"Label", "$/proj", "-LRelease1"});
        EXPECT_EQ(program("ssadmin", {"adduser", "joe", "joes-secret"}).exitCode, 0);
        ok({"Checkout", "unit1.pas"});
    }

    // What a person sees of the database: the tree with check-outs, and
    // histories.
    QString picture()
    {
        // Tree with holders, both histories and every checkout, concatenated so that one string
        // comparison covers them all.
        return ss({"Dir", "$/", "-R", "-E"}).out + ss({"History", "$/proj"}).out
               + ss({"History", "$/proj/unit1.pas"}).out + ss({"Status", "$/", "-R"}).out;
    }

    std::map<QString, QByteArray> contents;
};

TEST_F(SsSafety, MistypedCommandLinesAreRefusedAndChangeNothing)
{
    makeProject();
    const QString before = picture();
    // The raw database bytes are compared as well, so a change that no listing shows is still
    // caught.
    const QByteArray dataBefore = bytesOf(QDir(m_databaseFolder).filePath("data/vss.db"));
    struct Case {
        const char *program;
        QStringList args;
        const char *message;
    } cases[] = {
        {"SS", {"Checkout"}, "Checkout: name the item"},
        {"SS", {"Checkin"}, "Checkin: name the item"},
        {"SS", {"Undocheckout"}, "Undocheckout: name the item"},
        {"SS", {"Delete"}, "Delete: name the item"},
        {"SS", {"Recover"}, "Recover: name the item"},
        {"SS", {"Destroy", "-I-Y"}, "Destroy: name the item"},
        {"SS", {"Share"}, "Share: name the item"},
        {"SS", {"Add"}, "Add: name the item"},
        {"SS", {"Create"}, "Create: name the item"},
        {"SS", {"Get", "$/proj", "-Q"}, "Invalid option for Get: -Q"},
        {"SS", {"Delete", "$/proj/unit2.pas", "-K"}, "Invalid option for Delete: -K"},
        {"SS", {"Destroy", "$/proj/unit2.pas", "-I-Y", "-R"}, "Invalid option for Destroy: -R"},
        {"SS", {"Checkin", "unit1.pas", "-M"}, "Invalid option for Checkin: -M"},
        {"SS", {"Label", "$/proj", "-LTwo", "-K"}, "Invalid option for Label: -K"},
        {"SS", {"Share", "$/proj/unit2.pas", "-R"}, "Invalid option for Share: -R"},
        {"SS", {"Checkout", "unit2.pas", "-Gfoo"}, "Invalid option for Checkout: -Gfoo"},
        {"SS", {"Dir", "-Zq"}, "Invalid option: -Zq"},
        {"SS", {"Whoami", "extra"}, "Whoami: unexpected argument \"extra\""},
        {"SS", {"CP", "$/proj", "$/proj/lib"}, "CP: unexpected argument \"$/proj/lib\""},
        {"SS", {"Workfold", "$/proj", "a", "b"}, "Workfold: unexpected argument \"b\""},
        {"ssadmin", {"password", "joe"}, "password needs 2 argument(s)"},
        {"ssadmin", {"password"}, "password needs 2 argument(s)"},
        {"ssadmin", {"password", "joe", "new", "extra"}, "unexpected argument \"extra\" for password"},
        {"ssadmin", {"deluser", "joe", "-force"}, "unknown option \"-force\" for deluser"},
        {"ssadmin", {"users", "everyone"}, "unexpected argument \"everyone\" for users"},
        {"ssadmin", {"multicheckout", "on", "now"}, "unexpected argument \"now\" for multicheckout"},
        {"ssadmin", {"check", "--repair"}, "unknown option \"--repair\" for check"},
        {"ssadmin", {"frobnicate"}, "unknown command \"frobnicate\""},
        {"mkss", {work("newdb"), "-force"}, "unknown option \"-force\""},
        {"mkss", {"-force"}, "unknown option \"-force\""},
        {"mkss", {work("one"), work("two")}, "give exactly one folder"},
        {"mkss", {work("newdb"), "-name"}, "-name needs a name"},
    };
    for (const Case &c : cases) {
        const QString line = QString::fromLatin1(c.program) + ' ' + c.args.join(' ');
        SCOPED_TRACE(line.toStdString());
        const ProgramRun r = program(QString::fromLatin1(c.program), c.args);
        EXPECT_FALSE(r.crashed);
        // Every refused line must end normally with exit code 100 and name its reason on stderr.
        EXPECT_EQ(r.exitCode, 100);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(picture(), before);
    EXPECT_TRUE(bytesOf(QDir(m_databaseFolder).filePath("data/vss.db")) == dataBefore);
    // mkss must not create any folder it was given, not even one named "-force".
    EXPECT_FALSE(QFileInfo::exists(work("newdb")));
    EXPECT_FALSE(QFileInfo::exists(work("-force")));
    EXPECT_FALSE(QFileInfo::exists(work("one")));
    // joe's password is the one he had.
    QProcessEnvironment joe = environment();
    // Logging in as joe with his original password shows that the refused ssadmin password lines
    // left it unchanged.
    joe.insert("SSUSER", "joe");
    joe.insert("SSPWD", "joes-secret");
    EXPECT_EQ(ss({"Whoami", "-I-"}, joe).exitCode, 0);
}

TEST_F(SsSafety, ARecursiveGetGoesOnAfterAFileThatCanNotBeWrittenAndEndsWith100)
{
    ok({"Create", "$/many"});
    ok({"CP", "$/many"});
    ok({"Create", "$/many/sub"});
    QStringList names;
    // Zero-padded to two digits, so the names run from file00.txt to file39.txt.
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("file%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        writeFile(work("src/" + name), "content of " + name.toUtf8() + "\n");
        names << name;
    }
    QStringList addArgs{"Add"};
    for (const QString &name : names)
        addArgs << "src/" + name;
    // All 40 files go into $/many in one Add. deep.txt is then added to $/many/sub after the CP.
    ok(addArgs);
    ok({"CP", "$/many/sub"});
    writeFile(work("src/deep.txt"), "deep\n");
    ok({"Add", "src/deep.txt"});

    // A folder stands where file17.txt must go: it can not be written.
    const QString target = work("target");
    // A non-empty folder named like the file cannot be replaced by it, so exactly that one write
    // fails.
    QDir().mkpath(target + "/file17.txt/in the way");
    const SsRun r = ss({"Get", "$/many", "-R", "-GL" + target, "-I-"});
    EXPECT_EQ(r.exitCode, 100) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(target + "/file17.txt") + ": ")) << r.err.toStdString();
    // A single stderr line means only the blocked file was reported, and every other write
    // succeeded.
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    for (const QString &name : names) {
        if (name == "file17.txt")
            continue;
        EXPECT_EQ(bytesOf(target + "/" + name), "content of " + name.toUtf8() + "\n") << name.toStdString();
    }
    // deep.txt arriving under target/sub shows the recursion went on into the sub-project after
    // the failure.
    EXPECT_EQ(bytesOf(target + "/sub/deep.txt"), QByteArray("deep\n"));
    EXPECT_TRUE(QFileInfo(target + "/file17.txt").isDir());
    // Names containing ".~ss" are temporary files, and none may be left behind.
    EXPECT_TRUE(filesBelow(target).filter(".~ss").isEmpty());
}

// A damaged copy of a database: run what a user runs, and check that no
// program crashed, wrote outside its target, handed out bytes that are not a
// stored version's own, or changed a file it could not open.
class DamagedDatabases : public SsSafety {
protected:
    struct Outcome {
        QStringList problems;
    };

    // The hashes of every content the pristine database holds.
    QSet<QByteArray> storedHashes(const QString &dataFile)
    {
        QSet<QByteArray> hashes;
        qgt::ss::Connection c(dataFile, false);
        // Hashes of every stored content in the undamaged database. Any bytes a program writes out
        // must hash to one of these.
        auto q = c.query("SELECT hash FROM contents");
        while (q->step())
            hashes.insert(q->blob(0));
        return hashes;
    }

    // Runs the commands against the database folder `db` (a damaged copy)
    // inside `caseFolder`; `expected` maps a got file's path below $/proj to
    // its right bytes where known; `goodHashes` are the hashes of the stored
    // versions' right bytes.
    void exercise(const QString &caseFolder, const QString &db, const QString &password,
                  const std::map<QString, QByteArray> &expected, const QSet<QByteArray> &goodHashes)
    {
        const QProcessEnvironment env = environmentFor(db, password);
        const QString target = caseFolder + "/target";
        const QString reference = caseFolder + "/reference.pas";
        // The reference file is copied before the snapshot, so it counts as pre-existing and not
        // as written.
        QFile::copy(work("proj/unit2.pas"), reference);
        const QStringList outsideBefore = filesBelow(caseFolder);
        const QString dataFile = db + "/data/vss.db";
        const QList<QStringList> commands = {
            {"Dir", "$/", "-R", "-E", "-I-"},
            {"Get", "$/", "-R", "-GL" + target, "-I-", "-GWR"},
            {"History", "$/proj/unit1.pas", "-I-"},
            {"Diff", "$/proj/unit2.pas", reference, "-I-"},
            {"Checkout", "$/proj/unit2.pas", "-GL" + caseFolder + "/co", "-I-"},
        };
        for (const QStringList &command : commands) {
            SCOPED_TRACE(command.join(' ').toStdString());
            // Snapshot taken per command, so a failed open is checked against the bytes just
            // before that command.
            const QByteArray dataBefore = bytesOf(dataFile);
            const ProgramRun r = program("SS", command, env);
            EXPECT_FALSE(r.crashed) << r.err.left(2000).toStdString();
            // 50: a damaged password hash refuses the login.
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1 || r.exitCode == 50 || r.exitCode == 100) << r.exitCode;
            // A database that could not be opened is left exactly as it was.
            const bool openFailed = r.err.contains("does not hold a readable SourceSafe database");
            EXPECT_TRUE(!openFailed || (bytesOf(dataFile) == dataBefore && r.exitCode == 100));
            // Diff against the right bytes never finds a difference: the
            // stored version is handed out right or not at all.
            EXPECT_FALSE(command[0] == "Diff" && expected.count("unit2.pas") && r.exitCode == 1);
        }
        // The integrity check must also end without a crash, with one of the allowed codes.
        const ProgramRun check = program("ssadmin", {"check"}, env);
        EXPECT_FALSE(check.crashed) << check.err.left(2000).toStdString();
        EXPECT_TRUE(check.exitCode == 0 || check.exitCode == 50 || check.exitCode == 100) << check.exitCode;

        // Whatever was written lies inside the target folders, holds the
        // right bytes, and no temporary file was left.
        QStringList written, got;
        for (const QString &file : filesBelow(caseFolder))
            if (!outsideBefore.contains(file))
                written << file;
        for (const QString &file : written) {
            // Writes under db/ are accepted as the database's own files. Only target/ and co/
            // files are checked as handed-out content.
            const bool inside = file.startsWith("target/") || file.startsWith("co/") || file.startsWith("db/");
            EXPECT_TRUE(inside) << "written outside the target: " << file.toStdString();
            if (file.startsWith("target/") || file.startsWith("co/"))
                got << file;
        }
        for (const QString &file : got) {
            EXPECT_FALSE(QFileInfo(file).fileName().startsWith(".~ss")) << file.toStdString();
            // Maps a got file to its path below $/proj: "target/proj/unit1.pas" gives "unit1.pas"
            // and "co/unit2.pas" gives "unit2.pas". Any other path gives an empty key that
            // expected lacks, so only the hash check applies.
            const QString asProject = file.startsWith("target/proj/") ? file.mid(QString("target/proj/").size())
                                      : file.startsWith("co/")        ? file.mid(3)
                                                                      : QString();
            const auto wanted = expected.find(asProject);
            const QByteArray bytes = bytesOf(caseFolder + "/" + file);
            EXPECT_TRUE(wanted == expected.end() || bytes == wanted->second) << "wrong bytes in " << file.toStdString();
            EXPECT_TRUE(goodHashes.contains(qgt::ss::hashFile(caseFolder + "/" + file)))
                << "bytes that are no stored version in " << file.toStdString();
        }
        const QString parent = QFileInfo(caseFolder).absolutePath();
        // No file of this name may appear one or two levels above the case folder, outside every
        // target.
        EXPECT_FALSE(QFileInfo::exists(parent + "/QGTESCAPE1"));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(parent).absolutePath() + "/QGTESCAPE1"));
    }

    QProcessEnvironment environmentFor(const QString &db, const QString &password) const
    {
        QProcessEnvironment env = environment();
        // SSDIR points the programs at the damaged copy, and SSPWD supplies the password for the
        // login.
        env.insert("SSDIR", db);
        env.insert("SSPWD", password);
        return env;
    }
};

TEST_F(DamagedDatabases, NoDamageMakesAProgramHandOutWrongBytesWriteOutsideOrCrash)
{
    makeProject();
    ok({"Undocheckout", "unit1.pas"});
    const QString pristine = m_databaseFolder;
    const QString pristineData = pristine + "/data/vss.db";
    const QSet<QByteArray> good = storedHashes(pristineData);
    const QByteArray data = bytesOf(pristineData);
    // With no -wal file the data file holds the whole database, so its raw bytes can be damaged
    // directly.
    ASSERT_FALSE(QFileInfo::exists(pristineData + "-wal")) << "the database was not checkpointed";
    // The SQLite header keeps the page size as a big-endian 16-bit value at offset 16: bytes 0x10
    // 0x00 give 4096.
    const int pageSize = (uchar(data[16]) << 8) | uchar(data[17]);
    ASSERT_GT(pageSize, 0);

    struct Case {
        QString name;
        std::function<QByteArray(QByteArray)> damage;
    };
    // Cut to half, to the first page only, and to 7 bytes short, which leaves a partial last page.
    std::vector<Case> cases = {
        {"truncated to half", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"truncated to one page", [&](QByteArray b) { return b.left(pageSize); }},
        {"truncated by a few bytes", [](QByteArray b) { return b.left(b.size() - 7); }},
    };
    // A flipped byte in the stored chunk of unit2.pas.
    {
        qgt::ss::Connection c(pristineData, false);
        auto q = c.query("SELECT k.data FROM entries e JOIN versions v ON v.item = e.item "
                         "JOIN content_chunks cc ON cc.content = v.content JOIN chunks k ON k.id = cc.chunk "
                         "WHERE e.name = 'unit2.pas'");
        ASSERT_TRUE(q->step());
        const QByteArray chunk = q->blob(0);
        // The first occurrence of the chunk in the raw file. The test needs it stored contiguously
        // to flip a byte inside it.
        const qsizetype at = data.indexOf(chunk);
        ASSERT_GE(at, 0) << "the chunk is stored whole in one page";
        cases.push_back({"a flipped byte in a stored chunk", [at, chunk](QByteArray b) {
                             const qsizetype i = at + chunk.size() / 2;
                             b[i] = char(b[i] ^ 0x04);
                             return b;
                         }});
    }
    // In each page a byte near its end, where a page keeps its cells (in the
    // first page, the header of the schema table's page).
    for (qsizetype page = 0; page < data.size() / pageSize; ++page) {
        // With pageSize 4096, page index 1 flips byte 4096 + 4032 = 8128. Page 0 uses offset 103,
        // just past the 100-byte file header. [=] gives each lambda its own page.
        const int offset = page == 0 ? 103 : pageSize - 64;
        cases.push_back(
            {QStringLiteral("a flipped byte at %1 in page %2").arg(offset).arg(page + 1), [=](QByteArray b) {
                 const qsizetype i = page * pageSize + offset;
                 b[i] = char(b[i] ^ 0x5a);
                 return b;
             }});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name.toStdString());
        const QString caseFolder = work(QStringLiteral("case%1").arg(i));
        // Each case gets a fresh copy of the undamaged tree in its own caseN folder before its
        // data file is overwritten.
        copyTree(pristine, caseFolder + "/db");
        const QString copy = caseFolder + "/db/data/vss.db";
        {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The damage function takes its bytes by value, so `data` stays undamaged for the next
            // case.
            f.write(c.damage(data));
        }
        exercise(caseFolder, caseFolder + "/db", m_adminPassword, contents, good);
    }
}

TEST_F(DamagedDatabases, TheDamagedDatabasesFoundInTheFieldAreRefusedSafely)
{
    makeProject();
    // Damaged databases found in the field (copied before use; never changed).
    const QDir damaged(qgt::test::testDataDir() + "/damaged");
    ASSERT_TRUE(damaged.exists()) << "test data missing: " << damaged.path().toStdString();
    // Each db-* folder is one case, and at least one must exist.
    const QStringList folders = damaged.entryList({"db-*"}, QDir::Dirs);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString &name : folders) {
        SCOPED_TRACE(name.toStdString());
        const QString caseFolder = work("field/" + name);
        copyTree(damaged.filePath(name), caseFolder + "/db");
        QSet<QByteArray> good;
        {
            // Good hashes come from the damaged copy itself because no undamaged version exists.
            // Expected bytes are empty, so only the hash check applies.
            qgt::ss::Connection c(caseFolder + "/db/data/vss.db", false);
            auto q = c.query("SELECT c.hash FROM contents c");
            while (q->step())
                good.insert(q->blob(0));
        }
        // Their Admin has an empty password.
        exercise(caseFolder, caseFolder + "/db", QString(), {}, good);
        const ProgramRun check = program("ssadmin", {"check"}, environmentFor(caseFolder + "/db", QString()));
        // Beyond surviving the commands, ssadmin check must report these databases as having
        // problems with exit code 100.
        EXPECT_EQ(check.exitCode, 100) << check.out.toStdString() << check.err.toStdString();
        EXPECT_TRUE(check.out.contains("The database has problems")) << check.out.toStdString();
    }
}

} // namespace
