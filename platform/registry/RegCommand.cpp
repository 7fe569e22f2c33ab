/*
 * Dispatches the reg tool: runReg picks a Command from a fixed table by case-insensitive name,
 * answers /? with usage, parses the remaining arguments against that command's allowed options and
 * hands the resulting Options to its run function. Failures travel as exceptions up to runReg,
 * which prints them as "ERROR: ..." on err and returns 1; success returns 0. An option is "/" or
 * "-" followed by a short case-insensitive word, may appear once, and v, t and d take the next
 * argument as their value.
 */
#include "RegCommand.h"

#include "RegToolCommon.h"
#include "registry/Registry.h"

namespace qgt::reg::tool {

namespace {

struct Command {
    const char *name;
    // Checked against the exact count of non-option arguments after parsing.
    int positional;      // how many plain arguments it takes
    // Lower-case names without the prefix, compared with the lower-cased option.
    const char *allowed; // its options, space separated
    void (*run)(const Options &, Io &);
    const char *usage;
};

[[noreturn]] void syntaxError(const QString &detail)
{
    throw Failure{QStringLiteral("Invalid syntax. %1\nType \"REG /?\" for usage.").arg(detail)};
}

// "/v", "-ve", "/?": a prefix and a short word. Longer texts starting with "/"
// are absolute paths (reg export HKCU\X /tmp/x.reg), and "-" alone or "-1"
// are data.
bool isOption(const QString &argument)
{
    // The length limit of 2 or 3 lets "/ve" be an option while "/tmp" stays a path; the letter
    // check keeps "-1" as data.
    if (argument.size() < 2 || argument.size() > 3 || !(argument.startsWith(u'/') || argument.startsWith(u'-')))
        return false;
    for (QChar c : QStringView(argument).mid(1))
        if (!c.isLetter() && c != u'?')
            return false;
    return true;
}

// Options that take the next argument as their value.
QString *optionTarget(Options &options, const QString &option)
{
    if (option == u"v")
        return &options.valueName;
    if (option == u"t")
        return &options.type;
    if (option == u"d")
        return &options.data;
    return nullptr;
}

Options parseOptions(const QStringList &arguments, const Command &command)
{
    const QStringList allowed = QString::fromLatin1(command.allowed).split(u' ', Qt::SkipEmptyParts);
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!isOption(argument)) {
            options.positional << argument;
            continue;
        }
        // Lower-cased, so "/V", "-v" and "/v" all select the same option.
        const QString option = argument.mid(1).toLower();
        if (!allowed.contains(option))
            syntaxError(
                QStringLiteral("\"%1\" is not an option of REG %2.").arg(argument, QLatin1StringView(command.name)));
        // Duplicates are caught after normalising, so "/v" and "-V" together also fail.
        if (options.given.contains(option))
            syntaxError(QStringLiteral("\"%1\" is given twice.").arg(argument));
        options.given << option;
        if (QString *target = optionTarget(options, option)) {
            if (i + 1 >= arguments.size())
                syntaxError(QStringLiteral("\"%1\" needs a value.").arg(argument));
            *target = arguments[++i];
        }
    }
    // Counted after all options are consumed, so option values never count as positional
    // arguments.
    if (options.positional.size() != command.positional)
        syntaxError(QStringLiteral("REG %1 takes %2 argument(s).")
                        .arg(QLatin1StringView(command.name))
                        .arg(command.positional));
    // Commands that do not allow va never reach this with it, since the allowed list already
    // rejected it.
    const int valueChoices = int(options.has("v")) + int(options.has("ve")) + int(options.has("va"));
    if (valueChoices > 1)
        syntaxError(QStringLiteral("Give only one of /v, /ve and /va."));
    return options;
}

// The usage text serves both the full listing and "REG <operation> /?".
const Command commands[] = {
    {"QUERY", 1, "v ve s ?", runQuery,
     "REG QUERY KeyName [/v ValueName | /ve] [/s]\n"
     "  Lists the values and sub-keys of a key; /v or /ve show one value,\n"
     "  /s goes through all sub-keys."},
    {"ADD", 1, "v ve t d f ?", runAdd,
     "REG ADD KeyName [/v ValueName | /ve] [/t REG_SZ|REG_DWORD|REG_BINARY] [/d Data] [/f]\n"
     "  Creates the key and sets a value; an existing value is overwritten."},
    {"DELETE", 1, "v ve va f ?", runDelete,
     "REG DELETE KeyName [/v ValueName | /ve | /va] [/f]\n"
     "  Deletes the key with all its sub-keys, or one value (/v, /ve), or all\n"
     "  values of the key (/va)."},
    {"EXPORT", 2, "y ?", runExport,
     "REG EXPORT KeyName FileName [/y]\n"
     "  Writes the key and its sub-keys to a REGEDIT4 file; /y replaces an\n"
     "  existing file."},
    {"IMPORT", 1, "?", runImport,
     "REG IMPORT FileName\n"
     "  Applies a REGEDIT4 file; [-Key] lines delete keys, \"Name\"=- deletes values."},
};

void printUsage(QTextStream &out)
{
    out << "REG Operation [Parameter List]\n\n"
           "  Operation  QUERY | ADD | DELETE | EXPORT | IMPORT\n\n"
           "KeyName starts with HKCU, HKLM, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.\n\n";
    for (const Command &command : commands)
        out << command.usage << "\n\n";
    out << "Exit code 0 means success, 1 failure.\n";
}

const Command *findCommand(const QString &name)
{
    for (const Command &command : commands)
        if (name.compare(QLatin1StringView(command.name), Qt::CaseInsensitive) == 0)
            return &command;
    return nullptr;
}

bool asksForHelp(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("/?")) || arguments.contains(QStringLiteral("-?"));
}

} // namespace

int runReg(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Io io{out, err};
    try {
        // No arguments prints usage but fails with 1; a lone "/?" prints it and succeeds.
        if (arguments.isEmpty() || (arguments.size() == 1 && asksForHelp(arguments))) {
            printUsage(out);
            return arguments.isEmpty() ? 1 : 0;
        }
        const Command *command = findCommand(arguments[0]);
        if (!command)
            syntaxError(QStringLiteral("Unknown operation \"%1\".").arg(arguments[0]));
        const QStringList rest = arguments.mid(1);
        // Help anywhere after the operation wins before option parsing, so "reg add HKCU /q /?"
        // prints usage instead of rejecting /q.
        if (asksForHelp(rest)) {
            out << command->usage << '\n';
            return 0;
        }
        // parseOptions throws through syntaxError before `run` starts, so a syntax error never
        // reaches the registry.
        command->run(parseOptions(rest, *command), io);
        return 0;
    } catch (const Failure &failure) {
        err << "ERROR: " << failure.message << '\n';
    } catch (const RegistryError &error) {
        err << "ERROR: " << error.message() << '\n';
    } catch (const std::exception &error) {
        err << "ERROR: " << error.what() << '\n';
    }
    return 1;
}

} // namespace qgt::reg::tool
