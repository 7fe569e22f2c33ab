// qgt-viewcopies-peer MODE FILE: another instance of the add-in's view
// copies, in a process of its own, for the tests of the copies' lifetime.
// It keeps a copy of FILE as the view commands keep one they handed to a
// viewer, writes the copy's path on a line of its own and then, by MODE:
//   crash   dies at once, as a crashed IDE does: nothing is cleared up;
//   live    runs on until its standard input ends (an IDE still running),
//           then ends normally, unloading the copies as the add-in does.
// Exit code 2 for wrong arguments, 1 when the copy cannot be made.
#include "operations/uQGTViewCopies.h"

#include "win/PrivateTemp.h"

#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode != u"crash" && mode != u"live")
        return 2;
    const QString source = QFile::decodeName(argv[2]);
    QString copy;
    try {
        const QString made = qgt::win::createTempFile(qgt::win::privateTempDirectory(), source);
        QFile::remove(made);
        if (!QFile::copy(source, made))
            return 1;
        copy = QGTViewCopies().Keep(made);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s\n", QFile::encodeName(copy).constData());
    std::fflush(stdout);
    if (mode == u"crash")
        std::raise(SIGKILL);
    while (std::getchar() != EOF) {
    }
    // Returning runs what unloading the library runs: the singletons end.
    return 0;
}
