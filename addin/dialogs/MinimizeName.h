// The file-name minimiser: shortens a path to fit a width by replacing its
// leading folders with "...", keeping the file name whole
// ("C:\Projects\Quill\Source\Main.pas" -> "C:\...\Source\Main.pas" -> "\...\Main.pas"
// ... -> "Main.pas"). Either "\" or "/" separates folders (whichever the
// text uses). A name that still does not fit is returned without folders.
#pragma once

#include <QString>

class QFontMetrics;

QString MinimizeName(const QString &fileName, const QFontMetrics &metrics, int maxWidth);
