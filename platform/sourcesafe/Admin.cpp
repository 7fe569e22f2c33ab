/*
 * Implements the mkss and ssadmin command-line tools, plus the helpers that record databases in
 * the LocalMachine registry hive. runMkss takes its options out of the argument list, creates a
 * folder or server database, registers it and can make it current; if registration throws, it
 * deletes the new folder. runSsAdmin reads the database from -s or SSDIR and the login from -y or
 * Admin plus SSPWD, then finds the command in a static table and checks its arguments with
 * argumentProblem. Unless the command opts out, it opens the database, then runs the command on an
 * AdminContext. Exceptions become messages on err and exit codes.
 */
#include "ssengine/Admin.h"

#include "AutoDatabase.h"
#include "Copy.h"
#include "ssengine/DatabaseFolder.h"
#include "Errors.h"
#include "Integrity.h"
#include "Session.h"
#include "registry/Registry.h"
#include "win/ComServer.h"
#include "win/Environment.h"
#include "win/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>

namespace qgt::ss {

namespace {

// Parent key for the "Databases" subkey, the current-database strings and SCCServerPath, all
// written to the LocalMachine hive.
const QString SourceSafeKey = QStringLiteral("Software\\Microsoft\\SourceSafe");

// Automation errors carry their own message; any other exception falls back to what(), decoded as
// local 8-bit text.
QString errorText(const std::exception &e)
{
    if (auto a = dynamic_cast<const EVSSAutomationError *>(&e))
        return a->message();
    return QString::fromLocal8Bit(e.what());
}

// Takes "-name value" / "-namevalue" options out of args.
QString takeOption(QStringList &args, const QString &name, bool *present = nullptr)
{
    // Only an exact, case-insensitive match of "-" plus name is taken, and only the first one. It
    // and the following argument are removed, so {"-name","Db","x"} returns "Db" and leaves {"x"}.
    // When the option is last, the value is empty but *present is still set.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].compare(QLatin1Char('-') + name, Qt::CaseInsensitive) == 0) {
            QString value = i + 1 < args.size() ? args[i + 1] : QString();
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
            if (present)
                *present = true;
            return value;
        }
    }
    return {};
}

// Removes only the first case-insensitive match, so a repeated switch stays in args and later
// counts as an unknown option.
bool takeSwitch(QStringList &args, const QString &name)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].compare(QLatin1Char('-') + name, Qt::CaseInsensitive) == 0) {
            args.removeAt(i);
            return true;
        }
    }
    return false;
}

const char *MkssHelp = "mkss - create a SourceSafe database\n"
                       "usage: mkss <folder> [--server <address>] [-name <name>] [-password <Admin password>]\n"
                       "            [-current]\n"
                       "  Creates <folder>/srcsafe.ini and its data with the user Admin (empty\n"
                       "  password unless given), registers it as <name> (default: the folder's\n"
                       "  name) and, with -current, makes it SourceSafe's current database.\n"
                       "  <folder> must not exist or be empty; the database is built beside it\n"
                       "  and moved into place at the end, so a failed run leaves nothing behind.\n"
                       "File modes: the database is for one team group. Its folders are created\n"
                       "  with mode 2770 (group-writable; set-group-id, so new files belong to the\n"
                       "  folder's group) and its files with 0660, whatever your umask: the\n"
                       "  password hashes and every stored version are closed to other users.\n"
                       "  To share it, give the folder to the team's group (chgrp -R <group>).\n"
                       "A team on several machines: --server postgresql://host[:port]/dbname keeps\n"
                       "  the data in that PostgreSQL database (which must exist and hold no\n"
                       "  SourceSafe data yet); srcsafe.ini then names the server. The password is\n"
                       "  never part of the address: libpq reads it from ~/.pgpass or PGPASSWORD.\n";

const char *AdminHelp =
    "ssadmin - administer a SourceSafe database\n"
    "usage: ssadmin [-s <database folder or srcsafe.ini>] [-y Admin[,password]] <command> [arguments]\n"
    "  The database defaults to $SSDIR, the password to $SSPWD.\n"
    "commands:\n"
    "  users                          list the users\n"
    "  adduser <name> [password] [-readonly]\n"
    "  deluser <name>\n"
    "  password <name> <new password>  (-- before a password that starts with \"-\")\n"
    "  multicheckout [on|off]         show or set whether several users may check out a file\n"
    "  check                          verify the database and every stored version\n"
    "  copy <from> <to>               copy every item, version, label, share and user of the database\n"
    "                                 <from> into <to>, a new one made by mkss (either store: the\n"
    "                                 folder's own file or a server); the login must be Admin's in both\n"
    "  register [folder]              register the SourceSafe programs in <folder> (default: ssadmin's\n"
    "                                 own): its SSAPI server and SCCServerPath; needs no database\n";

// db is empty for commands that open no database. args holds what follows the command name, minus
// one "--", with known switches still in it. user and password are passed on so copy can log in to
// both databases.
struct AdminContext {
    std::shared_ptr<IVSSDatabase> db;
    QStringList args;
    QTextStream &out;
    QString user;
    QString password;
};

// Copies one database into another, new one (see Copy.h).
int copyBetweenDatabases(AdminContext &c)
{
    // Both databases are opened with the one login, and each must be Admin's before anything is
    // copied.
    const auto from = Session::open(c.args.value(0), c.user, c.password);
    const auto to = Session::open(c.args.value(1), c.user, c.password);
    from->requireAdmin();
    to->requireAdmin();
    // Comparing QFileInfo objects rather than strings lets two spellings of one srcsafe.ini count
    // as the same file.
    if (QFileInfo(from->location.iniPath) == QFileInfo(to->location.iniPath))
        fail(ESS_GENERIC, QStringLiteral("A database can not be copied into itself"));
    c.out << "Copying " << QDir::toNativeSeparators(from->location.folder) << " to "
          << QDir::toNativeSeparators(to->location.folder) << '\n';
    // Each progress step is flushed at once, so it shows while a long copy is still running.
    copyDatabase(*from->db, *to->db, [&](const QString &step) { c.out << "  " << step << '\n' << Qt::flush; });
    c.out << "Copied\n";
    return ExitOk;
}

struct AdminCommand {
    const char *name;
    // minArgs and maxArgs count only values, after argumentProblem has skipped the options and the
    // "--".
    int minArgs;
    int maxArgs;
    std::function<int(AdminContext &)> run;
    bool opensDatabase = true; // false: runs without a database (db stays empty)
    const char *switches = ""; // the "-word" options it takes, space-separated
};

// Registers an installed copy of the stand-in: the automation server of
// `folder` (through its own DllRegisterServer, as regsvr32 would) and the
// folder as SourceSafe's program folder, which clients find through
// "SCCServerPath" (the path of the integration library in that folder).
int registerInstallation(AdminContext &c)
{
    // The folder becomes absolute and cleaned; it defaults to the folder of the running
    // executable.
    const QString folder = QDir::cleanPath(
        QFileInfo(c.args.isEmpty() ? QCoreApplication::applicationDirPath() : c.args.value(0)).absoluteFilePath());
    const QString server = qgt::win::joinPath(folder, qgt::win::libraryFileName(QStringLiteral("SSAPI")));
    // Checking that the file exists first means a missing library gives ESS_FILE_MISSING, not the
    // generic error for a file that fails to register.
    if (!QFileInfo(server).isFile())
        fail(ESS_FILE_MISSING, QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(server)));
    if (!qgt::win::registerServerLibrary(server))
        fail(ESS_GENERIC, QStringLiteral("%1 is not a server library").arg(QDir::toNativeSeparators(server)));
    // SCCServerPath is written only after the server library has registered.
    setSourceSafeFolder(folder);
    c.out << "Registered " << QDir::toNativeSeparators(server) << '\n';
    return ExitOk;
}

const std::vector<AdminCommand> &adminCommands()
{
    // Built once on first use; commands are matched against the lowercased name the user typed.
    static const std::vector<AdminCommand> table = {
        {"users", 0, 0,
         [](AdminContext &c) {
             for (const QString &name : c.db->UserNames())
                 c.out << name << '\n';
             return ExitOk;
         }},
        {"adduser", 1, 2,
         [](AdminContext &c) {
             // The switch is removed before the values are read, so value(1) is the password, or
             // empty when none was given.
             const bool readOnly = takeSwitch(c.args, QStringLiteral("readonly"));
             c.db->AddUser(c.args.value(0), c.args.value(1), readOnly);
             c.out << "User " << c.args.value(0) << " added\n";
             return ExitOk;
         },
         true, "readonly"},
        {"deluser", 1, 1,
         [](AdminContext &c) {
             c.db->DeleteUser(c.args.value(0));
             c.out << "User " << c.args.value(0) << " deleted\n";
             return ExitOk;
         }},
        {"password", 2, 2,
         [](AdminContext &c) {
             c.db->SetUserPassword(c.args.value(0), c.args.value(1));
             c.out << "Password of " << c.args.value(0) << " changed\n";
             return ExitOk;
         }},
        {"multicheckout", 0, 1,
         [](AdminContext &c) {
             // on and off match in any case; any other word exits with an error and changes
             // nothing. The setting is reported both when it is only read and after it is changed.
             if (!c.args.isEmpty()) {
                 const QString v = c.args.value(0).toLower();
                 if (v != u"on" && v != u"off") {
                     c.out << "multicheckout takes on or off\n";
                     return ExitError;
                 }
                 c.db->SetAllowMultipleCheckouts(v == u"on");
             }
             c.out << "Multiple checkouts: " << (c.db->AllowMultipleCheckouts() ? "on" : "off") << '\n';
             return ExitOk;
         }},
        {"check", 0, 0,
         [](AdminContext &c) {
             // Uses the session behind the opened object; any problem listed makes the exit code
             // an error.
             const QStringList problems = checkIntegrity(*sessionOf(c.db)->db);
             for (const QString &p : problems)
                 c.out << p << '\n';
             c.out << (problems.isEmpty() ? "The database is sound\n" : "The database has problems\n");
             return problems.isEmpty() ? ExitOk : ExitError;
         }},
        {"register", 0, 1, registerInstallation, false},
        {"copy", 2, 2, copyBetweenDatabases, false},
    };
    return table;
}

// Refuses arguments a command does not take: an option it does not know
// (after "--" every argument is a value, for a password that starts with
// "-"), too few or too many values. Options it knows are left in `args`.
QString argumentProblem(const AdminCommand &command, QStringList &args)
{
    // Example for adduser with {"bob","--","-pw"}: "--" ends the options, so the values are
    // {"bob","-pw"}, which is within 1..2. A lone "-" counts as a value, and so does a second
    // "--".
    const QStringList known = QString::fromLatin1(command.switches).split(u' ', Qt::SkipEmptyParts);
    QStringList values;
    bool optionsEnd = false;
    for (const QString &arg : args) {
        if (!optionsEnd && arg == u"--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && arg.size() > 1 && arg.startsWith(u'-')) {
            if (!known.contains(arg.mid(1), Qt::CaseInsensitive))
                return QStringLiteral("unknown option \"%1\" for %2").arg(arg, QLatin1String(command.name));
            continue;
        }
        values.append(arg);
    }
    if (values.size() < command.minArgs)
        return QStringLiteral("%1 needs %2 argument(s)").arg(QLatin1String(command.name)).arg(command.minArgs);
    // Reports the first surplus value, the one at index maxArgs.
    if (values.size() > command.maxArgs)
        return QStringLiteral("unexpected argument \"%1\" for %2")
            .arg(values.at(command.maxArgs), QLatin1String(command.name));
    // Only the first "--" is removed, so the commands see the values in their original order.
    args.removeOne(QStringLiteral("--"));
    return {};
}

} // namespace

// openKey with create true makes the Databases key and its parents if they are missing. The folder
// is stored with native separators under the given name.
void registerDatabase(const QString &name, const QString &folder)
{
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    reg.openKey(SourceSafeKey + QStringLiteral("\\Databases"), true);
    reg.writeString(name, QDir::toNativeSeparators(folder));
}

// Both entries are set to the same folder.
void makeCurrentDatabase(const QString &folder)
{
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    reg.openKey(SourceSafeKey, true);
    reg.writeString(QStringLiteral("Current Database"), QDir::toNativeSeparators(folder));
    reg.writeString(QStringLiteral("API Current Database"), QDir::toNativeSeparators(folder));
}

// The stored value is the full path of the SSSCC library, using the platform's library file name,
// inside the given folder.
void setSourceSafeFolder(const QString &folder)
{
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    reg.openKey(SourceSafeKey, true);
    reg.writeString(
        QStringLiteral("SCCServerPath"),
        qgt::win::joinPath(QDir::toNativeSeparators(folder), qgt::win::libraryFileName(QStringLiteral("SSSCC"))));
}

int runMkss(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    // With no arguments at all, the help is printed and the run still fails; an explicit help
    // request succeeds.
    if (args.isEmpty() || args.contains(QStringLiteral("-?")) || args.contains(QStringLiteral("--help"))) {
        out << MkssHelp;
        return args.isEmpty() ? ExitError : ExitOk;
    }
    try {
        bool hasName = false, hasPassword = false;
        // All known options are removed first, so what remains should be exactly the folder.
        QString name = takeOption(args, QStringLiteral("name"), &hasName);
        const QString password = takeOption(args, QStringLiteral("password"), &hasPassword);
        const bool current = takeSwitch(args, QStringLiteral("current"));
        bool hasServer = false;
        // Passing "-server" as the name matches "--server"; the single-dash form is tried only if
        // the double-dash one is absent.
        QString server = takeOption(args, QStringLiteral("-server"), &hasServer);
        if (!hasServer)
            server = takeOption(args, QStringLiteral("server"), &hasServer);
        // The option being present with a blank value is an error, distinct from the option being
        // left out.
        if (hasServer && server.trimmed().isEmpty()) {
            err << "mkss: --server needs an address (postgresql://host[:port]/dbname)\n" << MkssHelp;
            return ExitError;
        }
        if (hasName && name.trimmed().isEmpty()) {
            err << "mkss: -name needs a name\n" << MkssHelp;
            return ExitError;
        }
        // A remaining argument longer than one character that starts with "-" is unknown; a lone
        // "-" is taken as the folder.
        for (const QString &arg : args) {
            if (arg.size() > 1 && arg.startsWith(u'-')) {
                err << "mkss: unknown option \"" << arg << "\"\n" << MkssHelp;
                return ExitError;
            }
        }
        if (args.size() != 1) {
            err << "mkss: give exactly one folder\n" << MkssHelp;
            return ExitError;
        }
        const QString folder = QDir::cleanPath(QFileInfo(args[0]).absoluteFilePath());
        const DatabaseLocation loc =
            hasServer ? createServerDatabase(folder, server.trimmed(), password) : createDatabase(folder, password);
        // With no -name, the name comes from the created location.
        if (name.isEmpty())
            name = loc.name;
        // Registration runs only after creation succeeds. If it throws, the folder is removed and
        // the error is rethrown to the outer handler.
        try {
            registerDatabase(name, loc.folder);
            if (current)
                makeCurrentDatabase(loc.folder);
        } catch (...) {
            // Not registered: the new database goes again, so a retry works.
            QDir(loc.folder).removeRecursively();
            throw;
        }
        out << "Created database " << name << " in " << QDir::toNativeSeparators(loc.folder) << '\n';
        return ExitOk;
    } catch (const std::exception &e) {
        err << "mkss: " << errorText(e) << '\n';
        return ExitError;
    }
}

int runSsAdmin(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    if (args.isEmpty() || args.contains(QStringLiteral("-?")) || args.contains(QStringLiteral("--help"))) {
        out << AdminHelp;
        return args.isEmpty() ? ExitError : ExitOk;
    }
    bool hasS = false, hasY = false;
    // A given -s wins even with an empty value; only its absence falls back to SSDIR.
    QString database = takeOption(args, QStringLiteral("s"), &hasS);
    if (!hasS)
        database = qgt::win::environmentVariable(QStringLiteral("SSDIR"));
    const QString credentials = takeOption(args, QStringLiteral("y"), &hasY);
    QString user = QStringLiteral("Admin");
    QString password = qgt::win::environmentVariable(QStringLiteral("SSPWD"));
    // Everything after the first comma is the password, so "-y Admin,a,b" gives the password
    // "a,b". Without a comma, the SSPWD password stays.
    if (hasY) {
        user = credentials.section(u',', 0, 0);
        if (credentials.contains(u','))
            password = credentials.section(u',', 1);
    }
    // No command name leaves an empty string, which matches no row and is reported as an unknown
    // command.
    const QString commandName = args.isEmpty() ? QString() : args.takeFirst().toLower();
    const auto &table = adminCommands();
    auto command = std::find_if(table.begin(), table.end(),
                                [&](const AdminCommand &c) { return commandName == QLatin1String(c.name); });
    if (command == table.end()) {
        err << "ssadmin: unknown command \"" << commandName << "\"\n" << AdminHelp;
        return ExitError;
    }
    // Arguments are checked before any database is opened, so a typo never triggers a login.
    if (const QString problem = argumentProblem(*command, args); !problem.isEmpty()) {
        err << "ssadmin: " << problem << '\n' << AdminHelp;
        return ExitError;
    }
    std::shared_ptr<IVSSDatabase> db;
    if (command->opensDatabase) {
        db = createDatabaseObject();
        try {
            db->OpenDatabase(database, user, password);
        } catch (const EVSSAutomationError &e) {
            err << "ssadmin: " << e.message() << '\n';
            // A bad login and a DISP_E_OVERFLOW code both give ExitLoginFailed; every other open
            // error gives ExitError.
            return e.code() == ESS_BAD_LOGIN || e.code() == DISP_E_OVERFLOW ? ExitLoginFailed : ExitError;
        }
    }
    try {
        // The context takes the args as left by argumentProblem; for commands that open nothing,
        // db stays empty.
        AdminContext context{db, args, out, user, password};
        return command->run(context);
    } catch (const std::exception &e) {
        err << "ssadmin: " << errorText(e) << '\n';
        return ExitError;
    }
}

} // namespace qgt::ss
