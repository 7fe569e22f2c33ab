/*
 * Turns an SS command line into one handler call and an exit code. runSs handles help requests
 * first. It then finds the command by name, ignoring case and accepting two long aliases, and
 * parses the switches with SsOptions. Switches, -G forms or operand counts that the command's
 * table entry does not allow are refused before any SsContext exists, so nothing logs in. Only
 * then is the handler run, and SsFailure, EVSSAutomationError and other std::exception are turned
 * into a message on err and an exit code. The table drives lookup, both kinds of help and the
 * checks; forEachOperand lets handlers carry on past a failing operand.
 */
#include "SsCommands.h"

#include <stdexcept>

namespace qgt::ss {

namespace {

// Printed as it stands ahead of the command list that printGeneralHelp appends, which is why it
// ends with "Commands:". The exit codes it lists are the SsExit constants in SsContext.h.
const char *const GeneralHelp = "SS - SourceSafe command line\n"
                                "\n"
                                "Usage: SS <command> [operands] [switches]\n"
                                "\n"
                                "Switches are a dash, a letter and a value written together, for example\n"
                                "-C\"fixed the loop\", -Yjoe,secret or -GLc:/work. Items are SourceSafe paths\n"
                                "($/Project/Unit1.pas) or names relative to the current project (see CP).\n"
                                "\n"
                                "The database is the folder named by SSDIR (holding srcsafe.ini), else the\n"
                                "current database registered by mkss. The user and password come from -Y,\n"
                                "else from SSUSER and SSPWD, else the login name with an empty password.\n"
                                "\n"
                                "Switches every command accepts:\n"
                                "  -Yuser[,password]  log in as this user\n"
                                "  -I-                never ask for input (-I-Y / -I-N answer questions yes / no)\n"
                                "  -? or --help       explain the command\n"
                                "\n"
                                "Exit codes: 0 success, 1 Diff found differences, 50 login refused,\n"
                                "100 any other error.\n"
                                "\n"
                                "Commands:\n";

const SsCommand Table[] = {
    {"Add", ssAdd, "SS Add <local file or folder>... [-C<comment>] [-B|-B-] [-R]", "add files to the current project",
     "  A folder becomes a subproject of the same name (made when missing)\n"
     "  holding the folder's files.\n"
     "  -C<comment>  comment for the new files (-C- none)\n"
     "  -B / -B-     store as binary / as text (default: detect)\n"
     "  -R           a folder's subfolders too, each a subproject\n",
     "CBR", 1, -1},
    {"Annotate", ssAnnotate, "SS Annotate <file> [-V<version>]", "show who last changed each line of a file",
     "  Each line: version, user, date and time, \"|\" and the line's text.\n"
     "  -V<version>  annotate that version (a number, or L<label>; default: the latest)\n",
     "V", 1, 1},
    {"Checkin", ssCheckin, "SS Checkin <item>... [-C<comment>] [-K] [-GL<folder>] [-R] [-MR]",
     "check in checked-out files",
     "  -C<comment>  comment for the new version\n"
     "  -K           keep the files checked out\n"
     "  -GL<folder>  the local copies are in this folder (default: working folder;\n"
     "               for a project, where each file was checked out to)\n"
     "  -R           a project's subprojects too (a project's files that are\n"
     "               checked out to you are checked in)\n"
     "  -MR          the conflicts of the last merge are resolved in the file:\n"
     "               check it in as it is now\n"
     "  When a newer version was checked in since your check-out, Checkin asks\n"
     "  whether to merge its changes into your file (-I-Y merges; -I-N, -I- or\n"
     "  no terminal refuse the check-in). A merge without conflicts is checked in.\n"
     "  Conflicts are written into the file as blocks (see SS Help Merge),\n"
     "  nothing is checked in and the exit code is 100: resolve them, then check\n"
     "  in with -MR. Binary files are never merged.\n",
     "CKGRM", 1, -1},
    {"Checkout", ssCheckout, "SS Checkout <item>... [-C<comment>] [-GL<folder>] [-G-] [-M] [-R]",
     "check out files for editing",
     "  -C<comment>  check-out comment\n"
     "  -GL<folder>  put the local copies in this folder (default: working folder)\n"
     "  -G-          do not get the file, only check it out\n"
     "  -GWR         replace a writable local copy\n"
     "  -M           allow others to check the file out too (if the database allows)\n"
     "  -R           a project's subprojects too (a project stands for its files)\n",
     "CGMR", 1, -1},
    {"CP", ssCp, "SS CP [<project>]", "set (or show) the current project", "", "", 0, 1},
    {"Create", ssCreate, "SS Create <project> [-C<comment>]", "create a project", "  -C<comment>  comment\n", "C", 1,
     -1},
    {"Delete", ssDelete, "SS Delete <item>...", "delete items (they can be recovered)", "", "", 1, -1},
    {"Destroy", ssDestroy, "SS Destroy <item>... [-I-Y]", "destroy items permanently",
     "  asks for confirmation; -I-Y confirms, -I- or -I-N declines\n", "", 1, -1},
    {"Diff", ssDiff, "SS Diff <left> [<right>] [-IW] [-IC] [-DS|-DU] [-B] [-O&<file>] [-O@<file>] [-V<version>] [-R]",
     "show the differences between two files, or a project and a folder",
     "  Each side is a local file or a SourceSafe file ($/P/f.pas, -V for a version).\n"
     "  With one operand the SourceSafe file is compared with its local copy.\n"
     "  -IW          ignore white space: blanks, tabs, form feeds and vertical tabs\n"
     "               are left out before lines are compared\n"
     "  -IC          ignore case\n"
     "  -DS          SourceSafe format (default): \"<n> Change:\" / \"To:\",\n"
     "               \"<n> Del:\" (left line numbers) and \"<n> Ins:\" (right line numbers)\n"
     "  -DU          Unix diff format\n"
     "  -B           brief: only say whether the files differ\n"
     "  -O@<file>    write the report to <file> (replacing it) instead of the screen;\n"
     "  -O&<file>    the same (both may name the same file)\n"
     "  Exit code 0 when the files are the same, 1 when they differ.\n"
     "  Two local files are compared without logging in to the database.\n"
     "  A project is compared with its working folder (-GL<folder>: with that\n"
     "  folder): files only in the folder, only in the project, and different;\n"
     "  -R compares its subprojects with the subfolders of their names too.\n",
     "DBOVRG", 0, -1},
    {"Dir", ssDir, "SS Dir [<project>...] [-R] [-E] [-F-]", "list the contents of a project",
     "  -R   include subprojects\n"
     "  -E   show who has files checked out\n"
     "  -F-  list projects only\n",
     "REF", 0, -1},
    {"Get", ssGet, "SS Get <item>... [-R] [-GL<folder>] [-GWR|-GWS] [-W] [-V<version>]",
     "get read-only copies of files or projects",
     "  -R           get subprojects too\n"
     "  -GL<folder>  into this folder (default: working folder, else current folder)\n"
     "  -GWR / -GWS  replace / skip writable local copies (default: refuse)\n"
     "  -W           leave the copies writable\n"
     "  -V<version>  that version (a number, or L<label>)\n",
     "RGWV", 0, -1},
    {"History", ssHistory, "SS History <item> [-#<count>] [-L-]", "show the history of a file or project",
     "  -#<count>  show only the newest <count> entries\n"
     "  -L-        leave labels out\n",
     "#L", 0, -1},
    {"Label", ssLabel, "SS Label <item> -L<label> [-C<comment>]", "put a label on the current version",
     "  -L<label>    the label\n  -C<comment>  label comment\n", "LC", 0, -1},
    {"Merge", ssMerge, "SS Merge <item>... [-GL<folder>] [-R]",
     "merge the versions checked in since your check-out into your files",
     "  Brings the changes of the versions checked in since you checked a file\n"
     "  out into its working file, without checking it in, so you can look\n"
     "  first; the check-out then counts from the latest version. Where both\n"
     "  changed the same lines, the file gets a conflict block:\n"
     "    <<<<<<< yours\n"
     "    your lines\n"
     "    ||||||| version 3      (the version you checked out)\n"
     "    its lines\n"
     "    =======\n"
     "    the lines of the latest version\n"
     "    >>>>>>> version 5\n"
     "  and the command ends with exit code 100. No client checks the file in\n"
     "  until the conflicts are resolved: edit the blocks away, then check in\n"
     "  with SS Checkin -MR. Binary files are never merged.\n"
     "  -GL<folder>  the local copies are in this folder (default: working folder;\n"
     "               for a project, where each file was checked out to)\n"
     "  -R           a project's subprojects too\n",
     "GR", 1, -1},
    {"Recover", ssRecover, "SS Recover <item>...", "recover deleted items", "", "", 1, -1},
    {"Share", ssShare, "SS Share <item>... [-C<comment>]", "share files into the current project",
     "  -C<comment>  comment\n", "C", 1, -1},
    {"Status", ssStatus, "SS Status [<item>...] [-R] [-U[<user>]]", "list checked-out files",
     "  -R          include subprojects\n"
     "  -U[<user>]  only files checked out by you (or by <user>)\n",
     "RU", 0, -1},
    {"Undocheckout", ssUndoCheckout, "SS Undocheckout <item>... [-G-] [-GL<folder>] [-R]",
     "undo check-outs, restoring the local copies",
     "  -G-  leave the local copy as it is\n"
     "  -R   a project's subprojects too (a project's files that are checked out\n"
     "       to you are undone)\n",
     "GR", 1, -1},
    {"Whoami", ssWhoami, "SS Whoami", "show the logged-in user", "", "", 0, 0},
    {"Workfold", ssWorkfold, "SS Workfold [<project>] [<folder>]", "set (or show) a project's working folder",
     "  With a folder only, sets the current project's working folder.\n", "", 0, 2},
};

// The table is searched first, ignoring case, so "checkout" finds Checkout. Prefixes are not
// matched, so "Check" finds nothing. A null result is reported by runSs as an unknown command, or
// gives the general help after Help.
const SsCommand *findCommand(const QString &name)
{
    for (const SsCommand &c : ssCommands())
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    // The long names reach their entries through a recursive lookup of the short name, so the
    // alias shares the Diff and Dir entries and their help.
    if (name.compare(QLatin1String("Difference"), Qt::CaseInsensitive) == 0)
        return findCommand(QStringLiteral("Diff"));
    if (name.compare(QLatin1String("Directory"), Qt::CaseInsensitive) == 0)
        return findCommand(QStringLiteral("Dir"));
    return nullptr;
}

// Entries are listed in table order. Each name is padded to 14 columns; the longest,
// "Undocheckout", has 12 characters, so every summary starts in the same column.
void printGeneralHelp(QTextStream &out)
{
    out << GeneralHelp;
    for (const SsCommand &c : ssCommands())
        out << "  " << QString::fromLatin1(c.name).leftJustified(14) << c.summary << '\n';
    out << "\nSS Help <command> or SS <command> -? explains one command.\n";
}

void printCommandHelp(QTextStream &out, const SsCommand &c)
{
    out << c.syntax << "\n\n" << c.summary << "\n";
    // Commands whose details are "" (CP, Delete, Recover, Whoami) get only the syntax and summary,
    // without an extra blank line.
    if (*c.details)
        out << "\n" << c.details;
    out << "  -Yuser[,password], -I-: see SS Help\n";
}

// A -G switch is "-G-", "-GWR", "-GWS" or "-GL<folder>".
bool isKnownGetForm(const QString &value)
{
    // The value is what follows the G. "-" means -G-, "WR" and "WS" may be in any case, and an L
    // needs at least one more character. A bare -GL (value "L", size 1) and -GWX are therefore
    // refused.
    return value == QLatin1String("-") || value.compare(QLatin1String("WR"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("WS"), Qt::CaseInsensitive) == 0
           || (value.size() > 1 && value.startsWith(QLatin1Char('L'), Qt::CaseInsensitive));
}

// Refuses, before anything is opened, a command line the command does not
// understand: a switch it does not take, a missing item, an extra argument.
// A mistyped command must change nothing.
QString commandLineProblem(const SsCommand &command, const SsOptions &options)
{
    const QString allowed = QLatin1String(command.switches) + QLatin1String("YI");
    for (const auto &[letter, value] : options.switches()) {
        if (!allowed.contains(letter))
            return QStringLiteral("Invalid option for %1: -%2%3").arg(QLatin1String(command.name), letter, value);
        if (letter == QLatin1Char('G') && !isKnownGetForm(value))
            return QStringLiteral("Invalid option for %1: -G%2").arg(QLatin1String(command.name), value);
    }
    // An operand count below the minimum names the syntax line, so "SS Add" with no files shows
    // how Add is used.
    const qsizetype count = options.operands().size();
    if (count < command.minOperands)
        return QStringLiteral("%1: name the item to work on (%2)")
            .arg(QLatin1String(command.name), QLatin1String(command.syntax));
    // The operand at index maxOperands is the first extra one. For Annotate (at most 1), "SS
    // Annotate a b" names "b"; for Whoami (at most 0), the first operand is named.
    if (command.maxOperands >= 0 && count > command.maxOperands)
        return QStringLiteral("%1: unexpected argument \"%2\" (%3)")
            .arg(QLatin1String(command.name), options.operands().at(command.maxOperands),
                 QLatin1String(command.syntax));
    // An empty string means the command line is acceptable; runSs tests it with isEmpty.
    return {};
}

// A handler that returns normally gives its own exit code. SsFailure derives from
// std::runtime_error, so its clause must stay ahead of the std::exception one, or its exit code
// would be lost and 100 used. An SsFailure with an empty message ends the command without writing
// anything.
int run(const SsCommand &command, SsContext &context)
{
    try {
        return command.run(context);
    } catch (const SsFailure &f) {
        if (!f.message().isEmpty())
            context.err << f.message() << '\n';
        return f.exitCode();
    } catch (const EVSSAutomationError &e) {
        context.err << e.message() << '\n';
        return SsExitError;
    } catch (const std::exception &e) {
        context.err << QString::fromUtf8(e.what()) << '\n';
        return SsExitError;
    }
}

} // namespace

// The function-local static is built from Table once, on first call, and lives until the program
// ends. That keeps the pointers returned by findCommand valid.
const std::vector<SsCommand> &ssCommands()
{
    static const std::vector<SsCommand> commands(std::begin(Table), std::end(Table));
    return commands;
}

// Only EVSSAutomationError is caught for each operand. An SsFailure or any other exception leaves
// the loop at once and is handled by run, so the remaining operands are skipped. A later success
// does not reset result to 0. An empty list returns 0 without calling action.
int forEachOperand(SsContext &c, const QStringList &operands, const std::function<void(const QString &)> &action)
{
    int result = SsExitOk;
    for (const QString &operand : operands) {
        try {
            action(operand);
        } catch (const EVSSAutomationError &e) {
            c.err << operand << ": " << e.message() << '\n';
            result = SsExitError;
        }
    }
    return result;
}

int runSs(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // With no arguments the general help is printed but the exit code is 100. "Help Dir" and "-?
    // Dir" explain Dir. An unknown name after Help falls back to the general help, with exit code
    // 0.
    if (args.isEmpty() || args[0] == QLatin1String("-?") || args[0] == QLatin1String("--help")
        || args[0].compare(QLatin1String("Help"), Qt::CaseInsensitive) == 0) {
        const SsCommand *about = args.size() > 1 ? findCommand(args[1]) : nullptr;
        if (about)
            printCommandHelp(out, *about);
        else
            printGeneralHelp(out);
        return args.isEmpty() ? SsExitError : SsExitOk;
    }
    const SsCommand *command = findCommand(args[0]);
    if (!command) {
        err << "Unknown command: " << args[0] << "\nSS Help lists the commands.\n";
        return SsExitError;
    }
    // Parse errors are reported here, before the switch and operand checks and before any login.
    SsOptions options;
    try {
        options = SsOptions::parse(args.mid(1));
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\nSS Help " << command->name << " lists its switches.\n";
        return SsExitError;
    }
    // Help wins over the checks below, so "SS Add -?" explains Add even though Add otherwise needs
    // an operand.
    if (options.helpRequested()) {
        printCommandHelp(out, *command);
        return SsExitOk;
    }
    if (const QString problem = commandLineProblem(*command, options); !problem.isEmpty()) {
        err << problem << "\nSS Help " << command->name << " explains the command.\n";
        return SsExitError;
    }
    // The context is created only after every check, so refused or help-only command lines never
    // log in; database() logs in on first use.
    SsContext context{options, out, err};
    const int code = run(*command, context);
    // Both streams belong to the caller and may be buffered, so they are flushed to get all output
    // out before the exit code is handed back.
    out.flush();
    err.flush();
    return code;
}

} // namespace qgt::ss
