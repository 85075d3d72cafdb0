/*
 * Draws the banner's small pictures with QPainter at fixed pixel sizes, and paints its backdrop
 * scaled from a 1044 x 87 design. Every design rectangle passes through DesignPlace, which scales
 * each edge by the backdrop's ratio to the design, so panels keep their proportional places while
 * Bevel keeps their outlines one pixel wide. AdvertOutline uses the same scaling as PaintBackdrop,
 * so the advert rectangle it returns is the one the backdrop outlines. The arrows and the two
 * speakers each come from one private helper, differing only in colour and shape or in the `on`
 * flag.
 */
#include "banner/banner_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace brivana {

namespace {

const QColor kArrowGrey(0xC0, 0xC0, 0xC0);

// A sunken panel: dark line top-left, light line bottom-right.
void Bevel(QPainter& p, const QRect& r) {
    // The two shared corners, top-right and bottom-left, end up in the lighter colour because its
    // lines are drawn last.
    p.setPen(QColor(0x1E, 0x24, 0x33));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x6C, 0x76, 0x90));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QPixmap Speaker(bool on) {
    QPixmap pm(18, 17);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xE8, 0xE8));
    p.drawPolygon(QPolygonF({{1, 6}, {5, 6}, {10, 2}, {10, 15}, {5, 11}, {1, 11}}));
    if (on) {
        p.setPen(QPen(QColor(0x80, 0xFF, 0x80), 1.4));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: each arc starts at -60 degrees and spans 120, so
        // it opens to the right of the cone. The small and large arcs are the near and far waves.
        p.drawArc(QRectF(8, 5, 5, 7), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 2, 9, 13), -60 * 16, 120 * 16);
    } else {
        p.setPen(QPen(QColor(0xFF, 0x40, 0x40), 2));
        // The stroke runs corner to corner across the whole 18 x 17 picture, over the speaker.
        p.drawLine(QPointF(2, 15), QPointF(16, 1));
    }
    return pm;
}

const QSize kBackdropDesign(1044, 87);

// A rectangle of the backdrop's design, in proportion on a backdrop of `size`.
QRect DesignPlace(QSize size, int x, int y, int w, int h) {
    // Example: on a 2088 x 87 backdrop, sx is 2 and sy is 1, so place(6, 4, 190, 44) gives a
    // top-left of (12, 4) and far edges (392, 48), which makes the rectangle (12, 4) to (391, 47).
    const double sx = double(size.width()) / kBackdropDesign.width();
    const double sy = double(size.height()) / kBackdropDesign.height();
    const QPoint topLeft(qRound(x * sx), qRound(y * sy));
    // Each far edge is rounded on its own rather than the width, so two design rectangles that
    // meet still meet after scaling. The one pixel taken off is there because QRect's bottom-right
    // corner is inclusive.
    return QRect(topLeft, QPoint(qRound((x + w) * sx), qRound((y + h) * sy)) - QPoint(1, 1));
}

} // namespace

QRect AdvertOutline(QSize size, int taken) {
    // An empty size falls back to the design size, as it does in PaintBackdrop. The left edge then
    // moves right by `taken` while the right edge stays.
    QRect outline = DesignPlace(size.isEmpty() ? kBackdropDesign : size, 624, 3, 206, 34);
    outline.setLeft(outline.left() + taken);
    // Example at design size: the outline runs from 624 to 829, and a `taken` of 204 leaves a
    // width of 2. That leaves no room between the two lines, so an empty rectangle is returned.
    return outline.width() > 2 ? outline : QRect();
}

void PaintBackdrop(QPainter& p, QSize size, int secondWider, int thirdWider) {
    if (size.isEmpty())
        size = kBackdropDesign;
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x4A, 0x53, 0x6B));
    g.setColorAt(0.5, QColor(0x38, 0x40, 0x55));
    g.setColorAt(1, QColor(0x2A, 0x30, 0x42));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    const auto place = [&](int x, int y, int w, int h) { return DesignPlace(size, x, y, w, h); };
    // Panels behind the three columns, the advert and the message line.
    Bevel(p, place(6, 4, 190, 44));
    // The second column grows at its right edge only.
    Bevel(p, place(218, 4, 196, 44).adjusted(0, 0, secondWider, 0));
    // The third column shifts right by the second's widening and then grows by its own.
    Bevel(p, place(422, 4, 196, 44).adjusted(secondWider, 0, secondWider + thirdWider, 0));
    // The advert's left edge gives up both widenings, so the columns never run into it.
    if (const QRect advert = AdvertOutline(size, secondWider + thirdWider); !advert.isEmpty())
        Bevel(p, advert);
    Bevel(p, place(6, 51, 800, 17));
    // Raised outer edge.
    p.setPen(QColor(0x7A, 0x84, 0x9E));
    p.drawLine(0, 0, size.width() - 1, 0);
}

QPixmap LogoPicture() {
    QPixmap pm(35, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits above and left of the circle's centre (17.5, 17.5), which puts
    // the highlight toward the top-left.
    QRadialGradient g(QPointF(13, 12), 20);
    g.setColorAt(0, QColor(0x9F, 0xD8, 0xFF));
    g.setColorAt(1, QColor(0x1D, 0x5F, 0xA8));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x10, 0x30, 0x60), 1));
    p.drawEllipse(QRectF(1.5, 1.5, 32, 32));
    // A rising price line across the globe.
    p.setPen(QPen(QColor(0x80, 0xFF, 0x80), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{6, 25}, {13, 18}, {18, 21}, {28, 9}}));
    return pm;
}

QPixmap ClosePicture() {
    QPixmap pm(16, 14);
    // No transparent fill is needed here, because the fillRect below covers every pixel.
    QPainter p(&pm);
    p.fillRect(pm.rect(), QColor(0x5A, 0x63, 0x7C));
    p.setPen(QColor(0x9A, 0xA4, 0xBE));
    p.drawRect(0, 0, 15, 13);
    // Antialiasing is switched on only after the border is drawn, so the border stays pixel-sharp
    // while the cross is smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 3.5), QPointF(11.5, 10.5));
    p.drawLine(QPointF(11.5, 3.5), QPointF(4.5, 10.5));
    return pm;
}

namespace {

// An arrow filled in `colour` on the grey of the arrow's picture box, as
// wide as the box: 7 x 12 pixels.
QPixmap ArrowPicture(const QColor& colour, const QPolygon& arrow) {
    QPixmap pm(7, 12);
    // The box is opaque grey, and the arrow is drawn without antialiasing, so its edges stay hard.
    pm.fill(kArrowGrey);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(arrow);
    return pm;
}

} // namespace

QPixmap ArrowUpPicture() {
    // The head spans rows 0 to 5 and the shaft columns 2 to 5 down to the bottom.
    return ArrowPicture(QColor(0x00, 0xFF, 0x00),
                        QPolygon({{3, 0}, {7, 5}, {5, 5}, {5, 12}, {2, 12}, {2, 5}, {0, 5}}));
}

QPixmap ArrowDownPicture() {
    // This is the up arrow's shape turned upside down: the shaft is on top and the head spans rows
    // 7 to 12.
    return ArrowPicture(QColor(0xFF, 0x00, 0x00),
                        QPolygon({{2, 0}, {5, 0}, {5, 7}, {7, 7}, {3, 12}, {0, 7}, {2, 7}}));
}

QPixmap SoundOnPicture() {
    return Speaker(true);
}

QPixmap SoundOffPicture() {
    return Speaker(false);
}

} // namespace brivana
