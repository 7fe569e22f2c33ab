// Pieces shared by the commands of the `reg` tool (RegCommand.h): parsed
// options, the KEY argument, the Windows tool's output lines and its errors.
#pragma once

#include "HiveKey.h"

#include <QTextStream>
#include <functional>

namespace qgt::reg::tool {

// The Windows tool's own texts.
extern const QString notFoundText; // "The system was unable to find ..."
extern const QString doneText;     // "The operation completed successfully."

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

// A KEY argument: root name, then the path below it.
struct KeyArgument {
    Hive hive = Hive::CurrentUser;
    QStringList segments;
    QString text; // as typed, with the long root name
};

KeyArgument parseKey(const QString &text);         // Failure for an unknown root
QString typeName(ValueType type);                  // "REG_SZ", ...
QString valueLine(const detail::HiveValue &value); // "    Name    REG_SZ    data\n"
// The value /v names, or the unnamed one for /ve.
QString selectedValueName(const Options &options);
// Runs `reader` on the key (re-read if its file changed), or fails with notFoundText.
void readKey(const KeyArgument &key, const std::function<void(const detail::HiveKey &)> &reader);

// The commands.
void runQuery(const Options &options, Io &io);
void runAdd(const Options &options, Io &io);
void runDelete(const Options &options, Io &io);
void runExport(const Options &options, Io &io);
void runImport(const Options &options, Io &io);

} // namespace qgt::reg::tool
