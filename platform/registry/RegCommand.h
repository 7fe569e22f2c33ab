// The `reg` command-line tool, in the manner of the Windows program of that
// name, over the product's registry:
//
//   reg query  <KEY> [/v <name> | /ve] [/s]
//   reg add    <KEY> [/v <name> | /ve] [/t REG_SZ|REG_DWORD|REG_BINARY] [/d <data>] [/f]
//   reg delete <KEY> [/v <name> | /ve | /va] [/f]
//   reg export <KEY> <file> [/y]
//   reg import <file>
//
// KEY starts with HKCU, HKLM, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
// Options are case-insensitive and may start with "/" or "-".
//
// The tool never asks questions (it may run without a terminal): `add` over an
// existing value overwrites it and `delete` deletes, with or without /f, which
// is accepted for scripts written for the Windows tool. `export` does not
// replace an existing file unless /y is given, since losing a file silently is
// worse than failing. REG_DWORD data may be decimal (also negative, stored as
// its 32-bit pattern) or 0x-prefixed hex; REG_BINARY data is hex digits.
//
// Results: 0 on success, 1 on any error, with "ERROR: <reason>" on `err`.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace qgt::reg::tool {

int runReg(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace qgt::reg::tool
