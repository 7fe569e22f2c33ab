/*
 * Test support for the update checker. A local HTTP server runs as a python3 child process over
 * the site folder; the first line it prints is its port, and the lines after it are taken as
 * requests. There are minisign key pairs, made once per program. Helpers restamp the fixture
 * library's version section with objcopy, and publish through the publisher's script.
 * UpdateFixture gives each test its own install, program and site folders under root and its own
 * TMPDIR, and holds the RecordingResponder through which answers are queued and messages read. A
 * test builds an installation with installAddin and a site with publish, makeBuild and resign,
 * then calls runChecker, which runs TUpdateChecker::Run in this process with setup(). runProgram
 * instead starts a copy of the real QGTUpd made by prepareProgram.
 */
#include "UpdateTestSupport.h"

#include "registry/Registry.h"
#include "crypt.h"
#include "win/FileNames.h"
#include "win/PrivateTemp.h"
#include "win/VersionString.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

namespace qgt::updtest {

namespace {

QString sourceRoot() { return QStringLiteral(QGT_SOURCE_ROOT); }

// An ASSERT failure returns only from this helper and marks the test as failed. A non-zero exit
// prints the command and its merged output. The process gets 10 s to start and 60 s to finish.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString() << " does not start";
    ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString() << " does not end";
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(u' ').toStdString() << ":\n"
                                     << process.readAll().toStdString();
}

} // namespace

// ---------------------------------------------------------------------------

UpdateServer::UpdateServer(const QString &folder)
{
    // The server gets the site folder and a lifetime of 120.
    m_process.start(QStringLiteral("python3"), {sourceRoot() + QStringLiteral("/updater/UpdateTestServer.py"), folder,
                                                QStringLiteral("--lifetime"), QStringLiteral("120")});
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("python3 does not start");
    // It waits for a whole line, and throws if any 10 s pass without new output.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000))
            throw std::runtime_error("the test server does not answer");
    }
    // A first line that is not a number gives port 0.
    m_port = m_process.readLine().trimmed().toInt();
}

UpdateServer::~UpdateServer()
{
    // The server's stdin is closed and it gets 5 s to end on its own before it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString UpdateServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + path;
}

QStringList UpdateServer::requests()
{
    // waitForReadyRead(0) takes in any output already waiting without blocking. m_requests keeps
    // growing across calls, so the list covers every request since the server started.
    m_process.waitForReadyRead(0);
    while (m_process.canReadLine())
        m_requests << QString::fromUtf8(m_process.readLine().trimmed());
    return m_requests;
}

// ---------------------------------------------------------------------------

WindowWatcher::WindowWatcher() { qApp->installEventFilter(this); }
WindowWatcher::~WindowWatcher() { qApp->removeEventFilter(this); }

bool WindowWatcher::eventFilter(QObject *object, QEvent *event)
{
    // Every top-level widget shown is recorded by object name, in order, and passed to onShow if
    // set. Returning false lets the event go on unchanged.
    if (event->type() == QEvent::Show && object->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(object);
        if (widget->isWindow()) {
            shown << widget->objectName();
            if (onShow)
                onShow(widget);
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

PublisherKey PublisherKey::make(const QString &folder)
{
    // -W makes a secret key without a password, so signing needs no input. The old files are
    // removed first, so the pair is always new.
    QDir().mkpath(folder);
    PublisherKey key;
    key.secretKeyFile = folder + QStringLiteral("/publisher.key");
    const QString publicFile = folder + QStringLiteral("/publisher.pub");
    QFile::remove(key.secretKeyFile);
    QFile::remove(publicFile);
    QProcess process;
    process.start(QStringLiteral("minisign"), {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                                               publicFile, QStringLiteral("-s"), key.secretKeyFile});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error("minisign (Debian package minisign) cannot make a key pair");
    QFile pub(publicFile);
    if (!pub.open(QIODevice::ReadOnly))
        throw std::runtime_error("minisign wrote no public key");
    key.publicKeyText = QString::fromUtf8(pub.readAll());
    return key;
}

const PublisherKey &PublisherKey::main()
{
    // The folder and the key are function-local statics, made on the first call and kept until the
    // program ends. main() and other() each hold a separate pair.
    static QTemporaryDir folder;
    static const PublisherKey key = make(folder.path());
    return key;
}

const PublisherKey &PublisherKey::other()
{
    static QTemporaryDir folder;
    static const PublisherKey key = make(folder.path());
    return key;
}

// ---------------------------------------------------------------------------

void editIni(const QString &path, const QString &key, const QString &value)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines are split on CRLF. Every line starting with "key=" is replaced by the new value, or
    // dropped when the value is null. editIni(ini, "Size_1", QString()) removes the line, while an
    // empty but non-null value leaves "Size_1=".
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    file.close();
    QStringList edited;
    for (const QString &line : lines) {
        if (line.startsWith(key + QLatin1Char('='))) {
            if (!value.isNull())
                edited << key + QLatin1Char('=') + value;
        } else {
            edited << line;
        }
    }
    UpdateFixture::writeFile(path, edited.join(QStringLiteral("\r\n")).toUtf8());
}

QString fixtureLibrary()
{
    return qgt::win::joinPath(qgt::test::binDir(), qgt::win::libraryFileName(QStringLiteral("qgt_versionfixture")));
}

QString restamped(const QString &library, const QString &version, const QString &folder)
{
    QDir().mkpath(folder);
    // The copy is always named VssD3.so, whatever the source library is called.
    const QString copy = folder + QStringLiteral("/VssD3.so");
    QFile::remove(copy);
    QFile::copy(library, copy);
    const QString stamp = folder + QStringLiteral("/.version");
    UpdateFixture::writeFile(stamp, version.toUtf8() + QByteArray(1, '\0'));
    run(QStringLiteral("objcopy"), {QStringLiteral("--update-section"), QStringLiteral(".qgt_version=") + stamp, copy});
    // The stamp file is removed, so the folder holds only the library and whatever the caller
    // adds.
    QFile::remove(stamp);
    return copy;
}

// ---------------------------------------------------------------------------

UpdateFixture::UpdateFixture()
{
    // The keys live for the whole program: made before TMPDIR points at
    // this test's folder, which goes with the test.
    publicKey = PublisherKey::main().publicKeyText;
    // The other key is also made now, before TMPDIR is changed below.
    PublisherKey::other();
    previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    installFolder = root.filePath(QStringLiteral("install"));
    programFolder = root.filePath(QStringLiteral("program"));
    siteFolder = root.filePath(QStringLiteral("site"));
    QDir().mkpath(installFolder);
    QDir().mkpath(programFolder);
    QDir().mkpath(siteFolder);
    // The server starts once the site folder exists.
    server = std::make_unique<UpdateServer>(siteFolder);
    ui = std::make_unique<qgt::test::RecordingResponder>();
}

UpdateFixture::~UpdateFixture()
{
    // The responder and the server go before TMPDIR is restored.
    ui.reset();
    server.reset();
    qputenv("TMPDIR", previousTmp);
}

void UpdateFixture::installAddin(const QString &version, const QStringList &otherFiles)
{
    restamped(fixtureLibrary(), version, installFolder);
    for (const QString &name : otherFiles)
        writeFile(installed(name), "installed " + name.toUtf8());
    qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"), true));
    reg.writeString(QStringLiteral("DllName"), installed(QStringLiteral("VssD3.so")));
    reg.writeString(QStringLiteral("Path"), installFolder);
    reg.closeKey();
}

QString UpdateFixture::makeBuild(const QString &version, const QList<std::pair<QString, QByteArray>> &otherFiles)
{
    const QString folder = root.filePath(QStringLiteral("build-") + version);
    restamped(fixtureLibrary(), version, folder);
    for (const auto &[name, content] : otherFiles)
        writeFile(folder + QLatin1Char('/') + name, content);
    return folder;
}

void UpdateFixture::publish(const QString &folder, const QStringList &files, const QStringList &extraArguments,
                            const QString &urlPrefix)
{
    QStringList arguments{QStringLiteral("--ide"),     QStringLiteral("Delphi\\3.0"),
                          QStringLiteral("--url"),     server->url(urlPrefix + folder + QLatin1Char('/')),
                          QStringLiteral("--key"),     PublisherKey::main().secretKeyFile,
                          QStringLiteral("--out"),     site(folder),
                          QStringLiteral("--szdd"),    qgt::test::programPath(QStringLiteral("qgt-szdd")),
                          QStringLiteral("--dat"),     programFolder + QStringLiteral("/QGTUpd.dat"),
                          QStringLiteral("--dat-key"), QString::number(QGT_UPDATE_DAT_KEY)};
    // Extra arguments come before the files. With no files, the script still writes a description,
    // as the "no file" channel case uses.
    arguments += extraArguments;
    arguments += files;
    run(sourceRoot() + QStringLiteral("/tools/publish-update"), arguments);
}

void UpdateFixture::resign(const QString &file, const QString &serverName, const QString &build,
                           const PublisherKey &key, const QString &ideKey)
{
    run(QStringLiteral("minisign"),
        {QStringLiteral("-S"), QStringLiteral("-s"), key.secretKeyFile, QStringLiteral("-m"), file,
         QStringLiteral("-x"), file + QStringLiteral(".minisig"), QStringLiteral("-t"),
         UpdateTrustedComment(serverName, build, ideKey)});
}

void UpdateFixture::writeDat(const QString &address)
{
    // The address is scrambled with the same QGT_UPDATE_DAT_KEY that setup() passes as DatKey.
    writeFile(programFolder + QStringLiteral("/QGTUpd.dat"),
              qgt::crypt::ScrambleWithKey(address.toUtf8(), quint16(QGT_UPDATE_DAT_KEY)));
}

void UpdateFixture::publishThreeFiles(const QString &urlPrefix)
{
    installAddin(QStringLiteral("1.4.0.7"), {QStringLiteral("Syntax.Ini"), QStringLiteral("Quill.html")});
    const QString build = makeBuild(QStringLiteral("1.4.0.8"), {{QStringLiteral("Syntax.Ini"), "[Pascal]\r\nnew"},
                                                                {QStringLiteral("Quill.html"), "<p>new manual"}});
    publish(QStringLiteral("d3"),
            {build + QStringLiteral("/VssD3.so"), build + QStringLiteral("/Syntax.Ini"),
             build + QStringLiteral("/Quill.html")},
            {}, urlPrefix);
}

void UpdateFixture::expectNothingInstalledChanged()
{
    EXPECT_EQ(qgt::win::fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Syntax.Ini"))), QStringLiteral("installed Syntax.Ini"));
    EXPECT_EQ(fileText(installed(QStringLiteral("Quill.html"))), QStringLiteral("installed Quill.html"));
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("VssD3old.so"))));
}

TUpdaterSetup UpdateFixture::setup() const
{
    TUpdaterSetup s;
    s.ProgramFolder = programFolder;
    s.PublicKey = publicKey;
    s.DatKey = quint16(QGT_UPDATE_DAT_KEY);
    // The command line is as if the program lay in the program folder and had been given the IDE
    // key and process id "0".
    s.CommandLine = {programFolder + QStringLiteral("/QGTUpd"), QStringLiteral("Delphi\\3.0"), QStringLiteral("0")};
    // "true" as the text viewer names a command that exits at once, without showing anything.
    s.TextViewer = QStringLiteral("true");
    return s;
}

int UpdateFixture::runChecker(const QStringList &arguments) { return TUpdateChecker::Run(arguments, setup()); }

QString UpdateFixture::prepareProgram(bool withKey)
{
    const QString program = programFolder + QStringLiteral("/QGTUpd");
    QFile::remove(program);
    EXPECT_TRUE(QFile::copy(qgt::test::programPath(QStringLiteral("QGTUpd")), program));
    if (withKey) {
        const QString key = root.filePath(QStringLiteral("key"));
        // The embedded key is the last line of the public key file, ended by a NUL.
        writeFile(key, publicKey.trimmed().split(u'\n').last().toUtf8() + QByteArray(1, '\0'));
        run(QStringLiteral("objcopy"),
            {QStringLiteral("--update-section"), QStringLiteral(".qgt_update_key=") + key, program});
    }
    return program;
}

ProgramRun UpdateFixture::runProgram(const QString &program, const QStringList &arguments, const QByteArray &answers,
                                     const QProcessEnvironment &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A null QByteArray sets no answers variable. An empty but non-null one still writes an empty
    // file and names it.
    if (!answers.isNull()) {
        const QString file = root.filePath(QStringLiteral("answers.txt"));
        writeFile(file, answers);
        env.insert(QStringLiteral("QGT_UPDATE_ANSWERS"), file);
    }
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), qgt::test::binDir()); // its libraries stay in the build
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(extra);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProgramRun result;
    // After 120 s the program is killed and the test fails.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "QGTUpd did not finish";
    }
    // A crash gives -1. Only standard output is kept.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

QString UpdateFixture::installed(const QString &name) const { return installFolder + QLatin1Char('/') + name; }
QString UpdateFixture::site(const QString &path) const { return siteFolder + QLatin1Char('/') + path; }

QString UpdateFixture::fileText(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void UpdateFixture::writeFile(const QString &path, const QByteArray &content)
{
    // Missing parent folders are made first, and an existing file is truncated.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

bool UpdateFixture::privateTempIsEmpty() const
{
    // The private folder is qgt-<effective uid> under the test's TMPDIR. Hidden entries count too,
    // and a folder that does not exist counts as empty.
    const QDir privateFolder(tmp.path() + QStringLiteral("/qgt-%1").arg(::geteuid()));
    return privateFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

} // namespace qgt::updtest
