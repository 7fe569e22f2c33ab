// What every SS command works with: its switches and operands, the output
// streams and, once logged in, the database session.
#pragma once

#include "SsOptions.h"

#include "SSAuto.h"

#include "Session.h"

#include <QTextStream>
#include <memory>
#include <stdexcept>

namespace qgt::ss {

constexpr int SsExitOk = 0;
constexpr int SsExitDiffer = 1;       // Diff: the files differ
constexpr int SsExitLoginFailed = 50; // unknown user or wrong password
constexpr int SsExitError = 100;      // anything else

// Ends a command with an exit code; the message (if any) goes to stderr.
class SsFailure : public std::runtime_error {
public:
    SsFailure(int exitCode, const QString &message)
        : std::runtime_error(message.toStdString()), m_exitCode(exitCode), m_message(message)
    {
    }
    int exitCode() const { return m_exitCode; }
    QString message() const { return m_message; }

private:
    int m_exitCode;
    QString m_message;
};

struct SsContext {
    SsContext(SsOptions opts, QTextStream &o, QTextStream &e) : options(std::move(opts)), out(o), err(e) {}

    SsOptions options;
    QTextStream &out;
    QTextStream &err;

    // Logs in on first use (see SsLogin.h) and keeps the session.
    IVSSDatabase &database();
    // The engine's session behind database(), for batching writes.
    Session &session();

    // "$/a/b" stays; "b" is taken relative to the current project.
    QString absolutePath(const QString &operand);
    std::shared_ptr<IVSSItem> item(const QString &operand, bool includeDeleted = false);
    // Operands, or the current project when there are none.
    QStringList operandsOrCurrentProject();
    // Where a file's local copy lives: -GL folder, else the working folder
    // set for its project, else the current directory.
    QString localPathOf(IVSSItem &file);

    // A yes/no question: answered by -I-Y (yes), -I-N or -I- (no), else
    // asked on the terminal; no when nobody can answer (input is not a
    // terminal).
    bool mayAsk() const;
    bool confirm(const QString &question);

private:
    std::shared_ptr<IVSSDatabase> m_db;
};

} // namespace qgt::ss
