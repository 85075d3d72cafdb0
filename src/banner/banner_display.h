#pragma once
// The banner's display fields as the quote refresh, the alerts and the
// advertisement see them. The banner window implements it on its controls;
// tests use a plain record.
#include "web/quote_source.h"

#include <QString>
#include <optional>
#include <vector>

namespace brivana {

// Labels whose captions the logic reads and writes.
enum class Field {
    tradeTime,
    messageLine,
    lastTrade,
    bid,
    ask,
    volume,
    lowIndicator,
    highIndicator,
};

// What the arrow beside the last trade shows: up, down or nothing.
enum class Arrow { None, Up, Down };

// Back colours of the two threshold indicators: red #FF0000, green #00C000,
// or the desktop's window-background colour.
enum class BackColour { Red, Green, WindowBackground };

// The day's prices as the advert panel draws them where no advertisement is
// shown: the points in the order of their moments (a point without a price
// is a gap in the line), the previous close and the two alert thresholds
// (the values of the low and high indicators), each when known.
struct DayChart {
    std::vector<DayPoint> points;
    std::optional<double> previousClose;
    std::optional<double> low, high;
    // The chart in words, for a screen reader: "Today's prices: from 4.227
    // to 4.275, previous close 4.25, low 4.27, high 4.281".
    QString summary;

    bool operator==(const DayChart&) const = default;
};

class BannerDisplay {
  public:
    virtual ~BannerDisplay() = default;

    virtual void setCaption(Field field, const QString& text) = 0;
    virtual void setArrow(Arrow arrow) = 0;
    // `indicator` is Field::lowIndicator or Field::highIndicator.
    virtual void setBackColour(Field indicator, BackColour colour) = 0;
    // Whether an indicator's threshold is crossed (it blinks meanwhile), for
    // those who hear the banner rather than see it.
    virtual void setCrossed(Field /*indicator*/, bool /*crossed*/) {}
    // The sound indicator shows the sound-on (true) or sound-off (false) picture.
    virtual void setSoundPicture(bool soundOn) = 0;
    // Arrow with hourglass while true, the plain arrow after.
    virtual void setBusyPointer(bool busy) = 0;
    // Greys the quote values while they are old (the source asked to wait),
    // shows them normally again after.
    virtual void setStale(bool stale) = 0;
    // Loads and starts the movie at `path` in the advert panel; a path that names no
    // picture leaves the panel empty.
    virtual void setAdvertMovie(const QString& path) = 0;
    // The advert panel shows the program's logo (a source without the product's
    // service has no advertisement).
    virtual void showProgramLogo() = 0;
    // The advert panel draws the day's prices (a source without the
    // product's service whose answers give them); the same chart again
    // changes nothing.
    virtual void showDayChart(const DayChart& chart) = 0;

    // The symbol box: entry count, clear, add an entry (no selection, no Click).
    virtual int symbolCount() const = 0;
    virtual void clearSymbols() = 0;
    virtual void addSymbol(const QString& symbol) = 0;
};

} // namespace brivana
