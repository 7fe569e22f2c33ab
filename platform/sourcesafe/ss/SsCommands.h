// The SS program: its command table and the entry that main() calls.
//
// Exit codes: 0 success, 1 Diff found differences, 50 login refused,
// 100 any other error (the message goes to stderr). Commands over several
// operands go on after an operand fails and end with 100.
#pragma once

#include "SsContext.h"

#include <QStringList>
#include <functional>
#include <QTextStream>
#include <vector>

namespace qgt::ss {

struct SsCommand {
    const char *name; // as typed, case-insensitive
    int (*run)(SsContext &);
    const char *syntax;   // one line
    const char *summary;  // one line for the command list
    const char *details;  // the switches, for "SS Help <command>" and "-?"
    const char *switches; // the switch letters it takes besides -Y and -I
    int minOperands;      // items or files it needs
    int maxOperands;      // -1: any number
};

const std::vector<SsCommand> &ssCommands();

int runSs(const QStringList &args, QTextStream &out, QTextStream &err);

// Handlers, one per command (in SsFileCommands.cpp, SsProjectCommands.cpp,
// SsHistoryCommand.cpp and SsDiffCommand.cpp).
int ssAdd(SsContext &c);
int ssGet(SsContext &c);
int ssCheckout(SsContext &c);
int ssCheckin(SsContext &c);
int ssMerge(SsContext &c);
int ssUndoCheckout(SsContext &c);
int ssCreate(SsContext &c);
int ssCp(SsContext &c);
int ssWorkfold(SsContext &c);
int ssDir(SsContext &c);
int ssStatus(SsContext &c);
int ssDelete(SsContext &c);
int ssRecover(SsContext &c);
int ssDestroy(SsContext &c);
int ssShare(SsContext &c);
int ssLabel(SsContext &c);
int ssWhoami(SsContext &c);
int ssHistory(SsContext &c);
int ssDiff(SsContext &c);
int ssAnnotate(SsContext &c); // SsAnnotateCommand.cpp

// Runs `action` for every operand; a failing operand is reported on stderr
// ("<operand>: <message>") and the rest go on. Returns 0 or 100.
int forEachOperand(SsContext &c, const QStringList &operands, const std::function<void(const QString &)> &action);

} // namespace qgt::ss
