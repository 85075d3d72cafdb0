// Writes the program's icon for the desktop's menus into an icon theme
// directory: <dir>/scalable/apps/<name>.svg and <dir>/<N>x<N>/apps/<name>.png
// for the usual sizes, all drawn like the tray picture.
//
//   make_icon <theme dir> <name>
#include "tray/tray_picture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon <theme dir> <name>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);

    const QString svgDir = dir + QStringLiteral("/scalable/apps");
    QFile svg(svgDir + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (!QDir().mkpath(svgDir) || !svg.open(QIODevice::WriteOnly) ||
        svg.write(brivana::TrayPictureSvg().toUtf8()) < 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        brivana::PaintTrayPicture(p, size);
        p.end();
        const QString pngDir = dir + QStringLiteral("/%1x%1/apps").arg(size);
        const QString png = pngDir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(pngDir) || !image.save(png, "PNG")) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(png));
            return 1;
        }
    }
    return 0;
}
