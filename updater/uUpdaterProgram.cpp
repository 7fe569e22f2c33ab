/*
 * Decides whether the command line asks for help and supplies the help text shown for it. The text
 * describes the arguments QGTUpd is started with, where it reads its installation, the order of
 * checking, downloading, waiting and replacing, the commands of the answers file and the exit
 * codes.
 */
#include "uUpdaterProgram.h"

bool IsHelpRequest(const QStringList &arguments)
{
    // Comparison is exact and case-sensitive: {"-h"} is a help request, but {"-h", "Quiet"} and
    // {"--HELP"} are not.
    return arguments.size() == 1 && (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h"));
}

QString UpdaterUsage()
{
    // One literal built from adjacent strings, each line ending in "\n". The exit codes and answer
    // commands listed here are text only, and nothing in this function enforces them.
    return QStringLiteral("Usage: QGTUpd IDE-KEY IDE-PROCESS-ID [Quiet]\n"
                          "       QGTUpd --help\n"
                          "\n"
                          "The update checker of Quillgate. The add-in starts it from its install folder\n"
                          "(Help > Check Updates, and quietly every \"CheckEvery\" days) with its IDE's key\n"
                          "(Delphi\\3.0 or C++Builder\\3.0) and the IDE's process id (0 for none).\n"
                          "\n"
                          "It reads the installation Setup registered under\n"
                          "HKEY_CURRENT_USER\\Software\\Tessaline\\Quillgate\\<IDE key> (\"Path\", \"DllName\"),\n"
                          "fetches the update description whose address QGTUpd.dat beside it holds, and\n"
                          "believes it only when the publisher's signature holds and names this IDE.\n"
                          "A build newer than the update installed last is offered; when the user agrees,\n"
                          "every file is downloaded (never more than its signed size) and checked, QGTUpd\n"
                          "waits until the IDE has ended and replaces the installed files, keeping each\n"
                          "old one as <name>old<ext>.\n"
                          "\n"
                          "  Quiet   say nothing unless an update is found\n"
                          "\n"
                          "Unattended: QGT_UPDATE_ANSWERS=<file> answers every question from the file,\n"
                          "as QGT_SETUP_ANSWERS does for Setup, one command a line:\n"
                          "  answer RESULT...        next message boxes: ok, cancel, yes, no, retry, ...\n"
                          "  dialog-click NAME       next dialog: click a button (BtnYes, BtnNo, BtnDetails)\n"
                          "  dialog-text NAME TEXT   next dialog: type into a field\n"
                          "  dialog-screenshot FILE  next dialog: save a picture of it\n"
                          "Every message is printed as \"message: <caption>: <text>\", every dialog as\n"
                          "\"dialog: <class>\"; a question nobody answered takes Cancel (No, or OK).\n"
                          "\n"
                          "Exit code: 0 when the check ended normally (updated, up to date, declined),\n"
                          "1 when an error ended it, 2 for an answers file that cannot be used.\n");
}
