// SSEXP, SourceSafe's Explorer: the add-in's project explorer as a program of
// its own, for browsing and working on a SourceSafe database without the
// IDE. It opens SourceSafe's current database, or the one named on its
// command line, logging in as the add-in does (automatically, else through
// the login dialog), and shows the explorer on the database's root under the
// title "Visual SourceSafe Explorer - <database>".
//
// One Explorer per user: a second start brings the running one to the front
// and ends. While it runs it answers the add-in's "Execute SourceSafe",
// which raises its window the same way.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

class IVSSDatabase;

// The application of the program: an exception that escapes an event
// handler is shown to the user instead of ending the program.
class TSSExplorerApplication : public QApplication {
public:
    TSSExplorerApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Runs the program with its command line (program name first); the exit
// code: 0 done (or another Explorer raised), 1 no database opened, 2 a
// wrong command line.
int RunSSExplorer(const QStringList &arguments);

// The ini file of the database named by `argument`: a registered database
// name (any letter case), a database folder or its ini file. Empty when it
// names none.
QString DatabaseIniPathOf(const QString &argument);

// The window title for `database`: the product's title, " - " and the
// database's registered name (its folder's name when it is not registered).
QString ExplorerWindowTitle(IVSSDatabase &database);
