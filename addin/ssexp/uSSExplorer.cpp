/*
 * Starts the Explorer as a single instance. RunSSExplorer checks arguments, hands over to an
 * Explorer already answering under the same title, turns an optional database argument into an ini
 * path, logs in, and runs the explorer form until the event loop ends. The application object
 * passes exceptions thrown while handling events to qgt::vcl::Application's handleException.
 */
#include "uSSExplorer.h"

#include "uMergeCheckIn.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "core/uSingleton.h"
#include "dialogs/uFrmExplorer.h"
#include "dialogs/uQGTFormFactory.h"
#include "dialogs/uQGTHintManager.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"
#include "sourcesafe/uQGTLogin.h"
#include "SSAuto.h"
#include "vcl/Application.h"
#include "win/TitledWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>

namespace {

// How long a running Explorer has to answer.
constexpr int kAnswerMs = 1000;

// Key for comparing paths: absolute and lower-cased, so differing case still matches.
QString samePath(const QString &path) { return QFileInfo(path).absoluteFilePath().toLower(); }

// A null window is ignored, as when another instance asks before the form exists.
void raise(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

TSSExplorerApplication::TSSExplorerApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("SSEXP"));
}

bool TSSExplorerApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The event is reported unhandled once the exception has been handed on.
        qgt::vcl::Application::instance().handleException(receiver, std::current_exception());
        return false;
    }
}

// A file is used as is, and a folder gives the ini file inside it. Otherwise the argument must
// equal a registered database name, case aside. An empty string means none matched.
QString DatabaseIniPathOf(const QString &argument)
{
    const QFileInfo info(argument);
    if (info.isFile())
        return info.absoluteFilePath();
    if (info.isDir())
        return QDir(info.absoluteFilePath()).filePath(TRegVSS::IniFileName());
    std::unique_ptr<TRegVSS> sourceSafe = QGTRegFactory().CreateSourceSafeSettings();
    QStringList names;
    sourceSafe->DatabaseNames(names);
    for (const QString &name : std::as_const(names))
        if (name.compare(argument, Qt::CaseInsensitive) == 0)
            return sourceSafe->DatabaseIniPath(name);
    return QString();
}

// Prefers the registered name whose ini path equals the open database's, else the database's own
// name.
QString ExplorerWindowTitle(IVSSDatabase &database)
{
    QString name = database.DatabaseName();
    std::unique_ptr<TRegVSS> sourceSafe = QGTRegFactory().CreateSourceSafeSettings();
    QStringList names;
    sourceSafe->DatabaseNames(names);
    const QString iniPath = samePath(database.IniFilePath());
    for (const QString &registered : std::as_const(names))
        if (samePath(sourceSafe->DatabaseIniPath(registered)) == iniPath) {
            name = registered;
            break;
        }
    return QGTGlobals().ExplorerTitle + QStringLiteral(" - ") + name;
}

int RunSSExplorer(const QStringList &arguments)
{
    // More than one argument after the program name is an error, with exit status 2.
    if (arguments.size() > 2) {
        std::fprintf(stderr, "usage: SSEXP [database name, folder or ini file]\n");
        return 2;
    }
    const QString title = QGTGlobals().ExplorerTitle;
    // A nonzero answer within kAnswerMs means another Explorer was raised, so this one exits with
    // 0.
    if (qgt::win::raiseTitledWindow(title, kAnswerMs) != 0)
        return 0;

    QPointer<TFrmExplorer> window;
    // The window pointer is still null here; it is set after login, and QPointer goes null again
    // if the form is destroyed.
    qgt::win::TitledWindowServer server(title, [&window] { raise(window); });
    // Whoever took the name meanwhile is the one Explorer; without the name
    // (no private folder) this one still works, it just cannot be found.
    if (!server.listen() && qgt::win::raiseTitledWindow(title, kAnswerMs) != 0)
        return 0;

    QString iniPath;
    if (arguments.size() == 2) {
        iniPath = DatabaseIniPathOf(arguments[1]);
        if (iniPath.isEmpty()) {
            std::fprintf(stderr, "SSEXP: no SourceSafe database is named '%s'\n", qPrintable(arguments[1]));
            return 2;
        }
    }
    std::shared_ptr<IVSSDatabase> database = QGTFactory().CreateLogin()->Login(iniPath);
    // Login gave no database, so exit with status 1.
    if (!database)
        return 1;

    TQGTHintManager::_Instance();
    window = TQGTFormFactory::_Instance().CreateExplorer(database, QStringLiteral("/"));
    // Captures window by reference and runs again on each DatabaseChanged, so the title follows
    // the database.
    auto retitle = [&window] {
        if (window && window->Database())
            window->setWindowTitle(ExplorerWindowTitle(*window->Database()));
    };
    retitle();
    QObject::connect(window, &TFrmExplorer::DatabaseChanged, window, retitle);
    // SourceSafe's own Explorer merges what the add-in leaves to SourceSafe.
    window->CheckInFirst = [&window](const QList<int> &rows) { return MergeStaleCheckIns(*window, rows); };
    qgt::vcl::Application::instance().setMainForm(window);
    raise(window);
    // The form is closed before singletons are finalized, after the event loop returns.
    const int status = QApplication::exec();
    TFrmExplorer::CloseExplorer();
    FinalizeSingletons();
    return status;
}
