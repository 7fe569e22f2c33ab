/*
 * Finds the database's srcsafe.ini, works out the user and password from the switches, the
 * environment and the login name, and opens the database. logIn calls databaseIniPath first, so a
 * missing database fails before any login is tried. A refused login may be retried once, with a
 * password read from the terminal with echo off. Errors from the automation layer become
 * SsFailure: SsExitLoginFailed for a refused login and SsExitError for anything else.
 */
#include "SsLogin.h"

#include "SsContext.h"

#include "registry/Registry.h"
#include "win/Environment.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace qgt::ss {

namespace {

QString readPasswordFromTerminal(QTextStream &err)
{
    err << "Password: ";
    err.flush();
    // Echo is switched off only when tcgetattr succeeds, that is when stdin is a terminal;
    // otherwise the line is read as it comes. The old settings are put back right after the read.
    termios old{};
    const bool haveTerm = tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveTerm) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (haveTerm)
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed, so this newline keeps the next output off the prompt line.
    err << "\n";
    err.flush();
    return QString::fromLocal8Bit(line.c_str());
}

// Both codes count as a refused login, so either one leads to the retry or to SsExitLoginFailed.
bool isLoginError(const EVSSAutomationError &e) { return e.code() == ESS_BAD_LOGIN || e.code() == DISP_E_OVERFLOW; }

} // namespace

QString databaseIniPath()
{
    QString where = qgt::win::environmentVariable(QStringLiteral("SSDIR"));
    if (where.isEmpty()) {
        qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
        if (reg.openKeyReadOnly(QStringLiteral("Software\\Microsoft\\SourceSafe")))
            where = reg.readString(QStringLiteral("Current Database"));
    }
    if (where.isEmpty())
        throw SsFailure(SsExitError,
                        QStringLiteral("No SourceSafe database: set SSDIR to the folder that holds srcsafe.ini"));
    // SSDIR may name the folder or the ini itself; srcsafe.ini is appended only when the path is
    // an existing directory.
    if (QFileInfo(where).isDir())
        where = QDir(where).filePath(QStringLiteral("srcsafe.ini"));
    return where;
}

std::shared_ptr<IVSSDatabase> logIn(const SsOptions &options, QTextStream &err)
{
    const QString ini = databaseIniPath();
    QString user = options.user();
    if (user.isEmpty())
        user = qgt::win::environmentVariable(QStringLiteral("SSUSER"));
    if (user.isEmpty())
        user = qgt::win::userName();
    // A -Y with a comma decides the password even when nothing follows the comma: "-Yjoe," gives
    // an empty password and SSPWD is not read.
    QString password =
        options.hasPassword() ? options.password() : qgt::win::environmentVariable(QStringLiteral("SSPWD"));

    std::shared_ptr<IVSSDatabase> db = CreateVSSDatabaseObject();
    try {
        db->OpenDatabase(ini, user, password);
        return db;
    } catch (const EVSSAutomationError &e) {
        if (!isLoginError(e))
            throw SsFailure(SsExitError, e.message());
        // With -I- or a non-terminal stdin there is no prompt, so the first refusal is final.
        if (options.noInput() || !isatty(STDIN_FILENO))
            throw SsFailure(SsExitLoginFailed, e.message());
    }
    // Reached only after a login error that may be asked about; the second attempt reuses the same
    // database object and user with the typed password.
    password = readPasswordFromTerminal(err);
    try {
        db->OpenDatabase(ini, user, password);
        return db;
    } catch (const EVSSAutomationError &e) {
        throw SsFailure(isLoginError(e) ? SsExitLoginFailed : SsExitError, e.message());
    }
}

} // namespace qgt::ss
