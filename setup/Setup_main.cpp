// Setup: installs the Quillgate distribution in the current directory, or,
// as "QuillUnins /u <kind code> <library>", removes an installation.
#include "uSetupMain.h"
#include "uUnattended.h"

#include "vcl/Application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // Errors carry the program's name, as the class library's default report
    // does: "Setup", or "QuillUnins" for the uninstaller.
    qgt::vcl::Application::instance().setTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    QTextStream out(stdout);
    const QString answersFile = qEnvironmentVariable(qgt::setup::AnswersVariable);
    std::unique_ptr<qgt::setup::UnattendedAnswers> answers;
    if (!answersFile.isEmpty()) {
        answers = std::make_unique<qgt::setup::UnattendedAnswers>(out);
        try {
            answers->Load(answersFile);
        } catch (...) {
            out << "error: " << qgt::vcl::Application::messageOf(std::current_exception()) << "\n";
            return 2;
        }
    }
    const int code = qgt::setup::RunSetup(arguments, QDir::currentPath());
    if (answers && !answers->failure().isEmpty()) {
        out << "error: " << answers->failure() << "\n";
        return 2;
    }
    return code;
}
