// QGTUpd <IDE key> <IDE process id> [Quiet]: the update checker.
// QGTUpd --help (or -h) says how it is started; QGT_UPDATE_ANSWERS names a
// file that answers its questions (uUnattended.h).
#include "uPublisherKey.h"
#include "uUpdateChecker.h"
#include "uUpdaterProgram.h"

#include "uUnattended.h"

#include <QApplication>
#include <QTextStream>

#ifndef QGT_UPDATE_PUBLIC_KEY
#define QGT_UPDATE_PUBLIC_KEY ""
#endif

// The key this build trusts, in the program's own file (uPublisherKey.h).
QGT_PUBLISHER_KEY_RESOURCE(QGT_UPDATE_PUBLIC_KEY);

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    // Help needs no display: it is answered before the application starts.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    if (IsHelpRequest(given)) {
        out << UpdaterUsage();
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QGTUpd"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    std::unique_ptr<qgt::setup::UnattendedAnswers> answers;
    const QString answersFile = qEnvironmentVariable(qgt::setup::UpdaterAnswersVariable);
    if (!answersFile.isEmpty()) {
        answers = std::make_unique<qgt::setup::UnattendedAnswers>(out);
        try {
            answers->Load(answersFile);
        } catch (const std::exception &e) {
            out << "error: " << e.what() << "\n";
            return 2;
        }
    }

    TUpdaterSetup setup;
    setup.ProgramFolder = QCoreApplication::applicationDirPath();
    setup.PublicKey = PublisherKeyOf(QCoreApplication::applicationFilePath());
    setup.DatKey = quint16(QGT_UPDATE_DAT_KEY);
    setup.CommandLine = QCoreApplication::arguments();
    const int code = TUpdateChecker::Run(arguments, setup);
    if (answers && !answers->failure().isEmpty()) {
        out << "error: " << answers->failure() << "\n";
        return 2;
    }
    return code;
}
