/*
 * Draws the program's picture in two forms: PaintTrayPicture paints it with a QPainter at any
 * size, and TrayPictureSvg writes the same disc and arrow as an SVG document with a side of 256.
 * Both scale the shared arrow corners by the side, so the two stay alike. The SVG has only the
 * connected look.
 */
#include "tray/tray_picture.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>

#include <algorithm>
#include <iterator>

namespace brivana {

namespace {

const QColor kDisc(0x1f, 0x5f, 0xbf);
const QColor kGreyDisc(0x80, 0x84, 0x8c);
const QColor kCrossBar(0xd0, 0x20, 0x20);
// The arrow's corners, as fractions of the picture's side.
const QPointF kArrow[] = {{0.50, 0.18}, {0.80, 0.52}, {0.60, 0.52}, {0.60, 0.82},
                          {0.40, 0.82}, {0.40, 0.52}, {0.20, 0.52}};

} // namespace

void PaintTrayPicture(QPainter& p, int size, bool connected) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(connected ? kDisc : kGreyDisc);
    // The disc is inset half a pixel on each side so its antialiased edge stays inside the square:
    // size 16 gives a circle 15 wide, from 0.5 to 15.5.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    p.setBrush(Qt::white);
    QPointF arrow[std::size(kArrow)];
    for (size_t i = 0; i < std::size(kArrow); ++i)
        arrow[i] = kArrow[i] * size;
    p.drawPolygon(arrow, int(std::size(kArrow)));
    if (!connected) {
        // The bar is an eighth of the side wide, but never under 2 pixels: 16 gives 2, and 48
        // gives 6.
        p.setPen(QPen(kCrossBar, std::max(2.0, size / 8.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(size * 0.18, size * 0.82), QPointF(size * 0.82, size * 0.18));
    }
    p.restore();
}

QString TrayPictureSvg() {
    constexpr int kSide = 256;
    QString points;
    for (const QPointF& corner : kArrow)
        points += QStringLiteral("%1,%2 ").arg(corner.x() * kSide).arg(corner.y() * kSide);
    // Drops the space left after the last corner.
    points.chop(1);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                          "viewBox=\"0 0 %1 %1\">\n"
                          "  <circle cx=\"%2\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n"
                          "  <polygon points=\"%5\" fill=\"#ffffff\"/>\n"
                          "</svg>\n")
        .arg(kSide)
        .arg(kSide / 2.0)
        .arg(kSide / 2.0 - 0.5)
        .arg(kDisc.name(), points);
}

} // namespace brivana
