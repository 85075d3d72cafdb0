#pragma once
// The day's prices drawn for the advert panel where no advertisement is shown.
#include "banner/banner_display.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

namespace brivana {

// The colours of the chart: the line above the previous close in the
// banner's green, below it in its red, and in a light grey where there is
// no previous close to compare with or the price stands on it; the previous
// close as a dashed grey level, the thresholds as dotted dim levels in the
// colours of their indicators.
struct DayChartColours {
    static inline const QColor above{0x00, 0xC0, 0x00};
    static inline const QColor below{0xFF, 0x00, 0x00};
    static inline const QColor level{0xE8, 0xE8, 0xE8};
    static inline const QColor previousClose{0xC0, 0xC0, 0xC0};
    static inline const QColor low{0xC0, 0x40, 0x40};
    static inline const QColor high{0x40, 0xA0, 0x40};
};

// The chart at `size` (device-independent pixels) for a screen of
// `pixelRatio`, on a transparent ground so the banner's backdrop shows
// through. Across: the first point's moment to the last one's. Up: the
// day's lowest to highest price and the previous close, a little room
// around; a threshold is drawn only when it falls inside that span. A point
// without a price breaks the line; the last point is marked. Fewer than two
// prices draw no line, only the previous close (nothing without one). The
// levels lie on whole device pixels, so they stay sharp at any scale.
QPixmap DayChartPicture(const DayChart& chart, QSize size, qreal pixelRatio);

} // namespace brivana
