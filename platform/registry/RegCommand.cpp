#include "RegCommand.h"

#include "HiveStore.h"
#include "RegText.h"
#include "registry/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <map>
#include <optional>

namespace qgt::reg::tool {

using detail::HiveKey;
using detail::HiveStore;
using detail::HiveValue;

namespace {

const QString notFound = QStringLiteral("The system was unable to find the specified registry key or value.");
const QString done = QStringLiteral("The operation completed successfully.");

// Ends a command with "ERROR: <message>" and exit code 1.
struct Failure {
    QString message;
};

struct Options {
    QStringList positional;
    QString valueName; // /v
    QString type;      // /t
    QString data;      // /d
    QStringList given; // every option seen, lower case without its prefix
    bool has(const char *option) const { return given.contains(QLatin1StringView(option)); }
};

struct Io {
    QTextStream &out;
    QTextStream &err;
};

struct Command {
    const char *name;
    int positional;      // how many plain arguments it takes
    const char *allowed; // its options, space separated
    void (*run)(const Options &, Io &);
    const char *usage;
};

[[noreturn]] void syntaxError(const QString &detail)
{
    throw Failure{QStringLiteral("Invalid syntax. %1\nType \"REG /?\" for usage.").arg(detail)};
}

// "/v", "-ve", "/?": a prefix and a short word. Longer texts starting with "/"
// are absolute paths (reg export HKCU\\X /tmp/x.reg), and "-" alone or "-1"
// are data.
bool isOption(const QString &argument)
{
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
        const QString option = argument.mid(1).toLower();
        if (!allowed.contains(option))
            syntaxError(QStringLiteral("\"%1\" is not an option of REG %2.").arg(argument, QLatin1StringView(command.name)));
        if (options.given.contains(option))
            syntaxError(QStringLiteral("\"%1\" is given twice.").arg(argument));
        options.given << option;
        if (QString *target = optionTarget(options, option)) {
            if (i + 1 >= arguments.size())
                syntaxError(QStringLiteral("\"%1\" needs a value.").arg(argument));
            *target = arguments[++i];
        }
    }
    if (options.positional.size() != command.positional)
        syntaxError(QStringLiteral("REG %1 takes %2 argument(s).").arg(QLatin1StringView(command.name)).arg(command.positional));
    const int valueChoices = int(options.has("v")) + int(options.has("ve")) + int(options.has("va"));
    if (valueChoices > 1)
        syntaxError(QStringLiteral("Give only one of /v, /ve and /va."));
    return options;
}

// A KEY argument: root name, then the path below it.
struct KeyArgument {
    Hive hive = Hive::CurrentUser;
    QStringList segments;
    QString text; // as typed, with the long root name
};

KeyArgument parseKey(const QString &text)
{
    const qsizetype separator = text.indexOf(u'\\');
    const QString root = separator < 0 ? text : text.left(separator);
    KeyArgument key;
    try {
        key.hive = hiveFromName(root);
    } catch (const RegistryError &) {
        throw Failure{QStringLiteral("Invalid key name \"%1\": it must start with HKCU, HKLM, "
                                     "HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.").arg(text)};
    }
    key.segments = detail::splitKeyPath(separator < 0 ? QString() : text.mid(separator + 1));
    key.text = key.segments.isEmpty() ? hiveName(key.hive) : hiveName(key.hive) + u'\\' + key.segments.join(u'\\');
    return key;
}

QString typeName(ValueType type)
{
    switch (type) {
    case ValueType::String: return QStringLiteral("REG_SZ");
    case ValueType::Integer: return QStringLiteral("REG_DWORD");
    case ValueType::Binary: return QStringLiteral("REG_BINARY");
    case ValueType::None: break;
    }
    return QStringLiteral("REG_NONE");
}

QString valueLine(const HiveValue &value)
{
    QString data;
    switch (value.type) {
    case ValueType::String: data = value.text; break;
    case ValueType::Integer: data = QStringLiteral("0x%1").arg(quint32(value.number), 0, 16); break;
    case ValueType::Binary: data = QString::fromLatin1(value.bytes.toHex()).toUpper(); break;
    case ValueType::None: break;
    }
    const QString name = value.name.isEmpty() ? QStringLiteral("(Default)") : value.name;
    return QStringLiteral("    %1    %2    %3\n").arg(name, typeName(value.type), data);
}

// Runs `reader` on the key, or fails with "unable to find".
void readKey(const KeyArgument &key, const std::function<void(const HiveKey &)> &reader)
{
    bool found = false;
    HiveStore::instance().read(detail::hiveFilePath(key.hive), key.hive, true, [&](const HiveKey &root) {
        if (const HiveKey *k = root.findPath(key.segments)) {
            found = true;
            reader(*k);
        }
    });
    if (!found)
        throw Failure{notFound};
}

// Name of the selected value: /v name, /ve the unnamed one.
QString selectedValueName(const Options &options)
{
    return options.has("ve") ? QString() : options.valueName;
}

// ---- query ----

void appendKeyBlock(QString &text, const HiveKey &key, const QString &path, bool recurse)
{
    text += path + u'\n';
    for (const HiveValue &value : key.values())
        text += valueLine(value);
    text += u'\n';
    for (const auto &child : key.children()) {
        const QString childPath = path + u'\\' + child->name();
        if (recurse)
            appendKeyBlock(text, *child, childPath, true);
        else
            text += childPath + u'\n';
    }
}

// /v with /s: every key of the tree holding the value, then a count.
int appendValueSearch(QString &text, const HiveKey &key, const QString &path, const QString &name)
{
    int matches = 0;
    if (const HiveValue *value = key.value(name)) {
        text += path + u'\n' + valueLine(*value) + u'\n';
        ++matches;
    }
    for (const auto &child : key.children())
        matches += appendValueSearch(text, *child, path + u'\\' + child->name(), name);
    return matches;
}

void runQuery(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    const bool oneValue = options.has("v") || options.has("ve");
    QString text = QStringLiteral("\n");
    bool valueFound = true;
    readKey(key, [&](const HiveKey &k) {
        if (!oneValue) {
            appendKeyBlock(text, k, key.text, options.has("s"));
            return;
        }
        const QString name = selectedValueName(options);
        if (options.has("s")) {
            const int matches = appendValueSearch(text, k, key.text, name);
            valueFound = matches > 0;
            text += QStringLiteral("End of search: %1 match(es) found.\n").arg(matches);
            return;
        }
        const HiveValue *value = k.value(name);
        valueFound = value != nullptr;
        if (value)
            text += key.text + u'\n' + valueLine(*value) + u'\n';
    });
    if (!valueFound)
        throw Failure{notFound};
    io.out << text;
}

// ---- add ----

qint32 parseDword(const QString &data)
{
    bool ok = false;
    qint64 number = 0;
    if (data.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive))
        number = qint64(data.mid(2).toULongLong(&ok, 16));
    else
        number = data.toLongLong(&ok, 10);
    if (!ok || number < qint64(INT32_MIN) || number > qint64(UINT32_MAX))
        throw Failure{QStringLiteral("Invalid REG_DWORD data \"%1\": give a number from -2147483648 to 4294967295, "
                                     "or 0x0 to 0xffffffff.").arg(data)};
    return qint32(quint32(number));
}

QByteArray parseBinary(const QString &data)
{
    const QByteArray digits = data.toLatin1();
    bool valid = digits.size() % 2 == 0 && data.size() == digits.size();
    for (char c : digits)
        valid = valid && std::isxdigit(static_cast<unsigned char>(c));
    if (!valid)
        throw Failure{QStringLiteral("Invalid REG_BINARY data \"%1\": give an even number of hex digits, "
                                     "like 0A1BFF.").arg(data)};
    return QByteArray::fromHex(digits);
}

HiveValue valueFromOptions(const Options &options)
{
    HiveValue value;
    value.name = selectedValueName(options);
    const QString type = options.has("t") ? options.type.toUpper() : QStringLiteral("REG_SZ");
    if (type == u"REG_SZ") {
        value.type = ValueType::String;
        value.text = options.data;
    } else if (type == u"REG_DWORD") {
        value.type = ValueType::Integer;
        value.number = options.has("d") ? parseDword(options.data) : 0;
    } else if (type == u"REG_BINARY") {
        value.type = ValueType::Binary;
        value.bytes = parseBinary(options.data);
    } else {
        throw Failure{QStringLiteral("Unsupported type \"%1\": use REG_SZ, REG_DWORD or REG_BINARY.").arg(options.type)};
    }
    return value;
}

void runAdd(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    for (const QString &segment : key.segments)
        detail::checkKeyName(segment);
    // Without /v or /ve, /t or /d set the unnamed value, as the Windows tool does.
    const bool setsValue = options.has("v") || options.has("ve") || options.has("t") || options.has("d");
    std::optional<HiveValue> value;
    if (setsValue)
        value = valueFromOptions(options);
    HiveStore::instance().write(detail::hiveFilePath(key.hive), key.hive, [&](HiveKey &root) {
        const bool existed = root.findPath(key.segments) != nullptr;
        HiveKey &k = root.ensurePath(key.segments);
        const bool valueChanged = value && k.setValue(*value);
        return !existed || valueChanged;
    });
    io.out << done << '\n';
}

// ---- delete ----

void runDelete(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    const bool wholeKey = !options.has("v") && !options.has("ve") && !options.has("va");
    if (wholeKey && key.segments.isEmpty())
        throw Failure{QStringLiteral("A whole hive cannot be deleted; name a key below %1.").arg(key.text)};
    bool found = false;
    HiveStore::instance().write(detail::hiveFilePath(key.hive), key.hive, [&](HiveKey &root) {
        if (wholeKey) {
            HiveKey *parent = root.findPath(key.segments.mid(0, key.segments.size() - 1));
            found = parent && parent->removeChild(key.segments.constLast());
            return found;
        }
        HiveKey *k = root.findPath(key.segments);
        found = k != nullptr;
        if (!k)
            return false;
        if (options.has("va"))
            return k->clearValues();
        found = k->removeValue(selectedValueName(options));
        return found;
    });
    if (!found)
        throw Failure{notFound};
    io.out << done << '\n';
}

// ---- export / import ----

void runExport(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    const QString fileName = options.positional[1];
    if (QFileInfo::exists(fileName) && !options.has("y"))
        throw Failure{QStringLiteral("The file \"%1\" already exists; add /y to replace it.").arg(fileName)};
    QString text;
    HiveStore::instance().read(detail::hiveFilePath(key.hive), key.hive, true, [&](const HiveKey &root) {
        // The stored spelling of each name, so the export reads as the registry holds it.
        const HiveKey *k = &root;
        QString path = hiveName(key.hive);
        for (const QString &segment : key.segments) {
            k = k ? k->child(segment) : nullptr;
            if (k)
                path += u'\\' + k->name();
        }
        if (k)
            detail::appendRegText(text, *k, path);
    });
    if (text.isEmpty())
        throw Failure{notFound};
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure{QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString())};
    file.write(detail::regTextHeader() + text.toUtf8());
    if (!file.commit())
        throw Failure{QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString())};
    io.out << done << '\n';
}

struct ImportSection {
    const detail::RegSection *section;
    QStringList segments; // below the hive
};

// Checks every section before anything is written, so a bad file changes nothing.
std::map<Hive, std::vector<ImportSection>> planImport(const std::vector<detail::RegSection> &sections,
                                                      const QString &fileName)
{
    std::map<Hive, std::vector<ImportSection>> plan;
    for (const detail::RegSection &section : sections) {
        QStringList segments = section.path.split(u'\\');
        Hive hive;
        try {
            hive = hiveFromName(segments.takeFirst());
            for (const QString &segment : segments)
                detail::checkKeyName(segment);
        } catch (const RegistryError &error) {
            throw Failure{detail::parseError(fileName, section.line, error.message())};
        }
        if (section.remove && segments.isEmpty())
            throw Failure{detail::parseError(fileName, section.line, QStringLiteral("a whole hive cannot be deleted"))};
        plan[hive].push_back(ImportSection{&section, segments});
    }
    return plan;
}

bool applyImport(HiveKey &root, const std::vector<ImportSection> &sections)
{
    bool changed = false;
    for (const ImportSection &item : sections) {
        if (item.section->remove) {
            HiveKey *parent = root.findPath(item.segments.mid(0, item.segments.size() - 1));
            changed = (parent && parent->removeChild(item.segments.constLast())) || changed;
            continue;
        }
        changed = root.findPath(item.segments) == nullptr || changed;
        HiveKey &key = root.ensurePath(item.segments);
        for (const detail::RegEntry &entry : item.section->entries)
            changed = (entry.remove ? key.removeValue(entry.value.name) : key.setValue(entry.value)) || changed;
    }
    return changed;
}

void runImport(const Options &options, Io &io)
{
    const QString fileName = options.positional[0];
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString())};
    const std::vector<detail::RegSection> sections = detail::parseRegText(file.readAll(), fileName);
    for (const auto &[hive, items] : planImport(sections, fileName))
        HiveStore::instance().write(detail::hiveFilePath(hive), hive,
                                    [&items = items](HiveKey &root) { return applyImport(root, items); });
    io.out << done << '\n';
}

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
        if (arguments.isEmpty() || (arguments.size() == 1 && asksForHelp(arguments))) {
            printUsage(out);
            return arguments.isEmpty() ? 1 : 0;
        }
        const Command *command = findCommand(arguments[0]);
        if (!command)
            syntaxError(QStringLiteral("Unknown operation \"%1\".").arg(arguments[0]));
        const QStringList rest = arguments.mid(1);
        if (asksForHelp(rest)) {
            out << command->usage << '\n';
            return 0;
        }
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
