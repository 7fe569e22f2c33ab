#include "HostMain.h"

#include "EditWindow.h"
#include "IdeHost.h"
#include "MainWindow.h"
#include "Script.h"

#include <QApplication>
#include <stdexcept>

namespace qgt::ide {

int runHost(const QStringList &arguments, QTextStream &out)
{
    Personality personality = Personality::delphi3();
    QString script;
    bool loadVcs = true;
    QStringList files;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if ((arg == u"--personality" || arg == u"--script" || arg == u"--read-only-word")
            && i + 1 >= arguments.size()) {
            out << "ide-host: " << arg << " needs a value\n";
            return 2;
        }
        if (arg == u"--personality") {
            try {
                personality = Personality::fromName(arguments[++i]);
            } catch (const std::invalid_argument &error) {
                out << "ide-host: " << error.what() << "\n";
                return 2;
            }
        } else if (arg == u"--script") {
            script = arguments[++i];
        } else if (arg == u"--read-only-word") {
            TEditWindow::setReadOnlyWord(arguments[++i]);
        } else if (arg == u"--no-vcs") {
            loadVcs = false;
        } else if (arg.startsWith(u"--")) {
            out << "ide-host: unknown option " << arg
                << "\nusage: ide-host [--personality delphi3|cbuilder3] [--read-only-word WORD] [--no-vcs] [--script FILE] [FILE...]\n";
            return 2;
        } else {
            files.append(arg);
        }
    }

    IdeHost host(personality);
    if (loadVcs)
        host.loadVersionControl();
    for (const QString &file : files) {
        if (personality.isProjectFile(file))
            host.openProject(file);
        else
            host.openFile(file);
    }
    if (!script.isEmpty()) {
        bool ok = false;
        {
            ScriptRunner runner(host, out);
            ok = runner.runFile(script);
        }
        host.shutdown();
        return ok ? 0 : 1;
    }
    host.mainWindow()->show();
    const int code = QApplication::exec();
    host.shutdown();
    return code;
}

} // namespace qgt::ide
