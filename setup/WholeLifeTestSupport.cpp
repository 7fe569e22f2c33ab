/*
 * Drives the real programs for the whole-life test. The constructor makes the publisher's key pair
 * with minisign and starts a Python web server on the site folder, whose first output line must be
 * its port. run wraps every program in bash, which merges standard error into standard output and
 * waits until every holder of that pipe has closed it. Around run sit helpers that act as the
 * publisher (stamp the key, publish, sign) and as the user (Setup, the IDE host), each with an
 * answers file. m_runs numbers the script and answer files so every run keeps its own. The
 * destructor closes the server's input and kills it if it has not ended within five seconds.
 */
#include "WholeLifeTestSupport.h"

#include "win/VersionString.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace qgt::setup::test {

// Fields in the order of Ide: archive, library, entry, personality, key, channel, kind code,
// default folder name.
const Ide Delphi3{"Quillgate-Delphi3", "VssD3.so", "QGTD3.so", "delphi3",
                  "Delphi\\3.0",       "d3",       "13",       "Quillgate Delphi 3"};
const Ide CBuilder3{"Quillgate-CBuilder3", "VssB3.so", "QGTB3.so", "cbuilder3",
                    "C++Builder\\3.0",     "cb3",      "23",       "Quillgate C++ Builder 3"};

namespace {

QString sourceRoot() { return QStringLiteral(QGT_SOURCE_ROOT); }

} // namespace

WholeLifeFixture::WholeLifeFixture()
{
    // The publisher's key pair, made the way the README says.
    keyFile = places.path(u"publisher/publisher.key"_qs);
    QDir().mkpath(places.path(u"publisher"_qs));
    QProcess minisign;
    // -G makes a key pair, and -W leaves the secret key without a password, so later signing needs
    // no typed input.
    minisign.start(u"minisign"_qs,
                   {u"-G"_qs, u"-W"_qs, u"-p"_qs, places.path(u"publisher/publisher.pub"_qs), u"-s"_qs, keyFile});
    // A failure is recorded, but construction goes on, and later signing then fails its own
    // assertion.
    if (!minisign.waitForFinished(30000) || minisign.exitCode() != 0)
        ADD_FAILURE() << "minisign cannot make a key pair";

    QDir().mkpath(places.path(u"site"_qs));
    m_server.start(u"python3"_qs, {sourceRoot() + u"/updater/UpdateTestServer.py"_qs, places.path(u"site"_qs),
                                   u"--lifetime"_qs, u"900"_qs});
    // Waits for the server's first full line. Each pass allows ten more seconds for data. If the
    // start failed or nothing came, readLine returns empty, toInt gives 0 and the failure is
    // reported.
    if (m_server.waitForStarted(10000))
        while (!m_server.canReadLine() && m_server.waitForReadyRead(10000)) {
        }
    m_port = m_server.readLine().trimmed().toInt();
    if (m_port == 0)
        ADD_FAILURE() << "the test server does not answer";
}

WholeLifeFixture::~WholeLifeFixture()
{
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

ProgramRun WholeLifeFixture::run(const QString &program, const QStringList &arguments, const QString &workingFolder,
                                 const QProcessEnvironment &extra)
{
    // The pipe ends when the last program holding it ends: the program and
    // whatever it started that writes there too.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder);
    // "$@" runs the program with its arguments, and the extra "bash" becomes $0. 2>&1 | cat merges
    // both streams into one pipe. pipefail makes the pipeline's status the program's rather than
    // cat's. Because cat ends only when every writer has closed the pipe, the wait also covers
    // programs the program started.
    process.start(u"bash"_qs,
                  QStringList{u"-c"_qs, u"set -o pipefail; \"$@\" 2>&1 | cat"_qs, u"bash"_qs, program} + arguments);
    ProgramRun result;
    // Four minutes, twice the limit of the end-to-end tests. On timeout the process is killed and
    // waited for, and the output read so far is still returned.
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

QString WholeLifeFixture::unpack(const Ide &ide)
{
    // Extracts into downloads/<archive>. The returned folder is the one of the same name inside
    // it, where the archive's top folder is expected.
    const QString into = places.path(u"downloads/"_qs + QLatin1String(ide.archive));
    QDir().mkpath(into);
    const ProgramRun tar = run(
        u"tar"_qs, {u"xzf"_qs, QStringLiteral(QGT_DIST_DIR) + u'/' + QLatin1String(ide.archive) + u".tar.gz"_qs}, into);
    EXPECT_EQ(tar.exitCode, 0) << tar.out.toStdString();
    return into + u'/' + QLatin1String(ide.archive);
}

void WholeLifeFixture::stampPublisherKey(const QString &distribution)
{
    QFile pub(places.path(u"publisher/publisher.pub"_qs));
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    // A minisign public key file ends with the key line, after its comment line. Only that last
    // line is kept and written with a terminating NUL byte.
    const QByteArray keyLine = pub.readAll().trimmed().split('\n').last();
    writeFile(places.path(u"publisher/key-section"_qs), keyLine + QByteArray(1, '\0'));
    // objcopy replaces the .qgt_update_key section of the distribution's QGTUpd with the key line.
    const ProgramRun objcopy =
        run(u"objcopy"_qs,
            {u"--update-section"_qs, u".qgt_update_key="_qs + places.path(u"publisher/key-section"_qs),
             distribution + u"/QGTUpd"_qs},
            places.root());
    ASSERT_EQ(objcopy.exitCode, 0) << objcopy.out.toStdString();
}

QString WholeLifeFixture::channel(const Ide &ide) const
{
    return places.path(u"site/"_qs + QLatin1String(ide.channel));
}

QString WholeLifeFixture::url(const QString &path) const
{
    // The port is the one the server printed. It is 0 when the server never answered.
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + path;
}

void WholeLifeFixture::publish(const Ide &ide, const QStringList &files, const QStringList &extra, const QString &dat)
{
    // Each IDE publishes to its own channel folder and to the matching URL ending in '/'. qgt-szdd
    // is passed as the compressor.
    QStringList arguments{
        u"--ide"_qs, QLatin1String(ide.key), u"--url"_qs,  url(QLatin1String(ide.channel) + u'/'), u"--key"_qs, keyFile,
        u"--out"_qs, channel(ide),           u"--szdd"_qs, qgt::test::programPath(u"qgt-szdd"_qs)};
    if (!dat.isEmpty())
        arguments << u"--dat"_qs << dat;
    // Optional flags come first, then `extra`, then the files to publish.
    const ProgramRun publisher =
        run(sourceRoot() + u"/tools/publish-update"_qs, arguments + extra + files, places.root());
    ASSERT_EQ(publisher.exitCode, 0) << publisher.out.toStdString();
}

void WholeLifeFixture::sign(const QString &file, const QString &trustedComment)
{
    // -x names the signature file, so an existing .minisig beside the file is replaced. -t sets
    // the trusted comment that is signed along with the file.
    const ProgramRun minisign =
        run(u"minisign"_qs,
            {u"-S"_qs, u"-s"_qs, keyFile, u"-m"_qs, file, u"-x"_qs, file + u".minisig"_qs, u"-t"_qs, trustedComment},
            places.root());
    ASSERT_EQ(minisign.exitCode, 0) << minisign.out.toStdString();
}

ProgramRun WholeLifeFixture::host(const Ide &ide, const QString &script, const QString &updateAnswers,
                                  const QProcessEnvironment &extra)
{
    // The script and its answers file share one run number, e.g. host-3.txt and
    // update-answers-3.txt.
    const QString scriptFile = places.path(u"scripts/host-%1.txt"_qs.arg(++m_runs));
    writeFile(scriptFile, script.toUtf8());
    const QString answersFile = places.path(u"scripts/update-answers-%1.txt"_qs.arg(m_runs));
    writeFile(answersFile, updateAnswers.toUtf8());
    // The environment starts empty, and run merges it over the system's. SSUSER and SSDIR send the
    // add-in to the test's database as Admin.
    QProcessEnvironment env;
    env.insert(u"SSUSER"_qs, u"Admin"_qs); // the automatic login's account
    env.insert(u"SSDIR"_qs, database());
    env.insert(u"QGT_UPDATE_ANSWERS"_qs, answersFile);
    env.insert(extra);
    return run(qgt::test::programPath(u"ide-host"_qs),
               {u"--personality"_qs, QLatin1String(ide.personality), u"--script"_qs, scriptFile}, places.root(), env);
}

ProgramRun WholeLifeFixture::setup(const QString &distribution, const QString &answers)
{
    // Setup starts in the distribution folder, and its answers come through QGT_SETUP_ANSWERS.
    const QString answersFile = places.path(u"scripts/setup-answers-%1.txt"_qs.arg(++m_runs));
    writeFile(answersFile, answers.toUtf8());
    QProcessEnvironment env;
    env.insert(u"QGT_SETUP_ANSWERS"_qs, answersFile);
    return run(distribution + u"/Setup"_qs, {}, distribution, env);
}

QString WholeLifeFixture::installFolder(const Ide &ide) const
{
    // The default folder Setup chooses when only OK is clicked.
    return places.programFiles() + u'/' + QLatin1String(ide.folderName);
}

QString WholeLifeFixture::installed(const Ide &ide, const QString &name) const
{
    return installFolder(ide) + u'/' + name;
}

QString versionOf(const QString &library) { return win::fileVersionString(library); }

// Hex SHA-256 of the file's content. An unreadable or missing file gives an empty array, so two
// missing files compare equal.
QByteArray hashOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

} // namespace qgt::setup::test
