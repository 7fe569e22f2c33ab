/*
 * Implements SsContext: a login made on first use and kept in m_db, paths taken relative to the
 * current project, where a file's local copy lives, and yes/no answers from -I or the terminal.
 * Every member that needs the database goes through database(), and session() calls it first so
 * that m_db is set.
 */
#include "SsContext.h"

#include "SsLogin.h"

#include "AutoDatabase.h"

#include <QDir>

#include <iostream>
#include <string>
#include <unistd.h>

namespace qgt::ss {

IVSSDatabase &SsContext::database()
{
    if (!m_db)
        m_db = logIn(options, err);
    return *m_db;
}

Session &SsContext::session()
{
    // Called only for its side effect, so that m_db holds the logged-in database before sessionOf
    // reads it.
    database();
    const auto s = sessionOf(m_db);
    if (!s)
        throw SsFailure(SsExitError, QStringLiteral("The database object is not SourceSafe's own"));
    return *s;
}

QString SsContext::absolutePath(const QString &operand)
{
    if (operand.startsWith(QLatin1Char('$')))
        return operand == QLatin1String("$") ? QStringLiteral("$/") : operand;
    QString current = database().ActiveProjectPath();
    // Adds the missing slash only when needed. "$/proj" with "unit1.pas" gives "$/proj/unit1.pas",
    // while the root "$/" gains nothing.
    if (!current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current + operand;
}

std::shared_ptr<IVSSItem> SsContext::item(const QString &operand, bool includeDeleted)
{
    return database().LookUpItem(absolutePath(operand), includeDeleted);
}

QStringList SsContext::operandsOrCurrentProject()
{
    if (!options.operands().isEmpty())
        return options.operands();
    return {database().ActiveProjectPath()};
}

QString SsContext::localPathOf(IVSSItem &file)
{
    const QString folder = options.localFolder();
    if (!folder.isEmpty())
        return QDir(QDir::current().absoluteFilePath(folder)).filePath(file.ShortName());
    const QString working = file.WorkingFilePath();
    if (!working.isEmpty())
        return working;
    return QDir::current().absoluteFilePath(file.ShortName());
}

bool SsContext::mayAsk() const { return options.answer() == SsOptions::Answer::Ask && isatty(STDIN_FILENO); }

bool SsContext::confirm(const QString &question)
{
    switch (options.answer()) {
    case SsOptions::Answer::Yes:
        return true;
    case SsOptions::Answer::No:
        return false;
    case SsOptions::Answer::Ask:
        break;
    }
    // Without a terminal the answer is no, so scripts and tests never block on a question.
    if (!isatty(STDIN_FILENO))
        return false;
    out << question << " (Y/N) ";
    out.flush();
    std::string line;
    std::getline(std::cin, line);
    // An empty line, end of input, or any reply not starting with y or Y counts as no.
    return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
}

} // namespace qgt::ss
