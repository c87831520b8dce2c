// artgen OUTDIR [ICONDIR]: draws every bitmap of the program into OUTDIR
// (normally resources/bitmaps), and the desktop icon at its sizes into
// ICONDIR (normally resources/desktop/icons). The output depends only on
// this code and the fonts of the Debian packages listed in deps/art.txt.
#include "Art.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: artgen OUTDIR [ICONDIR]\n");
        return 2;
    }
    // Fonts and painting need a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "artgen: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = artgen::writePieceSets(dir) && artgen::writeTextures(dir) && artgen::writeCoordinateStrips(dir)
        && artgen::writeIcons(dir);
    if (ok && argc == 3) {
        const QString iconDir = QString::fromLocal8Bit(argv[2]);
        if (!QDir().mkpath(iconDir)) {
            std::fprintf(stderr, "artgen: cannot create %s\n", argv[2]);
            return 1;
        }
        ok = artgen::writeAppIcons(iconDir);
    }
    return ok ? 0 : 1;
}
