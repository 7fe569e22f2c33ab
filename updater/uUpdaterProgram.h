// What QGTUpd says about itself: whether its arguments ask for help, and
// the help text (how it is started, what it does, its answers file).
#pragma once

#include <QString>
#include <QStringList>

// True for exactly one argument, "--help" or "-h".
bool IsHelpRequest(const QStringList &arguments);

QString UpdaterUsage();
