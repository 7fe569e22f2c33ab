// The gallery: renders each window and control of the add-in off screen into
// PNG files, so that anyone can look at what they draw. Every dialog adds
// its entry to the table in Gallery.cpp; the qgt-gallery program writes the
// pictures (see gallery_main.cpp).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

struct TGalleryEntry {
    QString name;                   // file name without ".png"
    QString description;            // one line: what it shows
    std::function<QImage()> render; // builds the window, renders it, frees it
};

// Shows a widget off screen, lets it lay itself out, grabs it and hides it
// again: what every entry's render does last.
QImage GalleryGrab(QWidget &widget);

// Every entry: the table of Gallery.cpp, then each registered group in the
// order the groups registered.
std::vector<TGalleryEntry> GalleryEntries();

// A group of dialogs adds its entries from its own gallery file with
//     static TGalleryRegistrar registrar(myEntries);
// (the file is compiled into qgt-gallery, see CMakeLists.txt).
struct TGalleryRegistrar {
    explicit TGalleryRegistrar(std::vector<TGalleryEntry> (*entries)());
};

// Renders the entries whose name contains `filter` (all for an empty filter)
// into `folder`; returns the files written. Throws std::runtime_error when
// the folder cannot be made or a file cannot be written.
QStringList RenderGallery(const QString &folder, const QString &filter = QString());
