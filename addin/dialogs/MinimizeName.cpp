/*
 * Shortens a path for display by cutting its folders one at a time from the front until the text
 * fits the given width. MinimizeName splits off a drive and the file name. It then loops, calling
 * cutFirstDirectory on the folder part and measuring drive + folders + name again after each cut,
 * so the name itself is never shortened.
 */
#include "MinimizeName.h"

#include <QFontMetrics>

namespace {

// Removes the first folder of `dir`, leaving "..." in its place.
void cutFirstDirectory(QString &dir, QChar sep)
{
    // A bare root folder goes entirely, leaving just the name: "\Main.pas" becomes "Main.pas".
    if (dir == QString(sep)) {
        dir.clear();
        return;
    }
    const bool root = dir.startsWith(sep);
    if (root)
        dir.remove(0, 1);
    // A leading dot is taken as the "..." of an earlier pass, so each call removes one more real
    // folder: "\...\Quill\Source\" becomes "\...\Source\".
    if (dir.startsWith(QLatin1Char('.')))
        dir.remove(0, 4); // an earlier "..." and its separator
    const int cut = dir.indexOf(sep);
    // When the last folder is cut, nothing is left, and the next measurement is of the name alone.
    dir = cut >= 0 ? QStringLiteral("...") + sep + dir.mid(cut + 1) : QString();
    if (root)
        dir.prepend(sep);
}

} // namespace

QString MinimizeName(const QString &fileName, const QFontMetrics &metrics, int maxWidth)
{
    // Any backslash in the text makes backslash the separator; otherwise "/" is used.
    const QChar sep = fileName.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    QString drive;
    QString rest = fileName;
    if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter()) {
        drive = rest.left(2);
        rest.remove(0, 2);
    }
    const int lastSep = rest.lastIndexOf(sep);
    QString dir = rest.left(lastSep + 1);
    const QString name = rest.mid(lastSep + 1);
    const QString rootedDots = sep + QStringLiteral("...") + sep;

    QString result = fileName;
    // Stops once the text fits or nothing is left to cut, so the name alone is returned even when
    // it is still too wide.
    while ((!dir.isEmpty() || !drive.isEmpty()) && metrics.horizontalAdvance(result) > maxWidth) {
        // Once only "\...\" is left, the drive and the root go together: "C:\...\Main.pas" becomes
        // "...\Main.pas".
        if (dir == rootedDots) {
            drive.clear();
            dir = QStringLiteral("...") + sep;
        } else if (dir.isEmpty()) {
            drive.clear();
        } else {
            cutFirstDirectory(dir, sep);
        }
        result = drive + dir + name;
    }
    return result;
}
