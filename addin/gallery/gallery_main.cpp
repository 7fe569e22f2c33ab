// qgt-gallery <folder> [name filter]: renders the add-in's windows and
// controls into <folder>/<name>.png. Runs off screen unless a platform is
// chosen; works on a private, temporary registry so that no setting of the
// user changes.
#include "Gallery.h"

#include "core/uSingleton.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir registry;
    qputenv("QGT_REGISTRY_DIR", registry.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool askedForHelp = args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h");
    // An option-like first argument is never taken for the folder (a
    // mistyped option would otherwise fill a folder of that name).
    if (askedForHelp || args.size() < 2 || args.size() > 3 || args[1].startsWith(u'-')) {
        std::fprintf(askedForHelp ? stdout : stderr, "usage: qgt-gallery <folder> [name filter]\n");
        for (const TGalleryEntry &entry : GalleryEntries())
            std::fprintf(askedForHelp ? stdout : stderr, "  %-16s %s\n", qPrintable(entry.name),
                         qPrintable(entry.description));
        FinalizeSingletons();
        return askedForHelp ? 0 : 2;
    }
    int status = 0;
    try {
        for (const QString &file : RenderGallery(args[1], args.size() > 2 ? args[2] : QString()))
            std::printf("%s\n", qPrintable(file));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qgt-gallery: %s\n", e.what());
        status = 1;
    }
    FinalizeSingletons();
    return status;
}
