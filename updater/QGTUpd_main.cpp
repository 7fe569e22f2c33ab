// QGTUpd <IDE key> <IDE process id> [Quiet]: the update checker.
#include "uUpdateChecker.h"

#include <QApplication>

#ifndef QGT_UPDATE_PUBLIC_KEY
#define QGT_UPDATE_PUBLIC_KEY ""
#endif

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QGTUpd"));
    QApplication::setQuitOnLastWindowClosed(false);

    TUpdaterSetup setup;
    setup.ProgramFolder = QCoreApplication::applicationDirPath();
    setup.PublicKey = QStringLiteral(QGT_UPDATE_PUBLIC_KEY);
    setup.DatKey = quint16(QGT_UPDATE_DAT_KEY);
    setup.CommandLine = QCoreApplication::arguments();
    return TUpdateChecker::Run(QCoreApplication::arguments().mid(1), setup);
}
