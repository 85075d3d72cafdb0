#include "banner/day_chart_picture.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace brivana {

namespace {

constexpr double kMargin = 3; // room for the mark of the last point
constexpr double kLineWidth = 1.5;
constexpr double kMarkRadius = 2.5;
constexpr double kIsolatedRadius = 1.25;  // a price between two gaps
constexpr double kDash = 4, kDashGap = 3; // the previous close
constexpr double kDot = 2, kDotGap = 2;   // the thresholds

// Maps prices and moments onto the chart's area.
class Scale {
  public:
    Scale(const QRectF& area, double low, double high, qint64 first, qint64 last)
        : area_(area), low_(low), high_(high), first_(first), last_(last) {}
    double y(double price) const {
        return area_.top() + (high_ - price) / (high_ - low_) * area_.height();
    }
    double x(qint64 time) const {
        if (last_ <= first_)
            return area_.center().x();
        return area_.left() + double(time - first_) / double(last_ - first_) * area_.width();
    }

  private:
    QRectF area_;
    double low_, high_;
    qint64 first_, last_;
};

// A level across the chart, dashed, one device pixel thick per whole scale
// step and on whole device pixels: no row is half covered, at any scale.
void DrawLevel(QPainter& p, double y, const QRectF& area, qreal ratio, const QColor& colour,
               double dash, double gap) {
    const double thick = std::max(1.0, std::round(ratio));
    const double top = std::round(y * ratio - thick / 2) / ratio;
    const auto device = [ratio](double v) { return std::round(v * ratio) / ratio; };
    const double left = device(area.left() - kMargin), right = device(area.right() + kMargin);
    for (double x = left; x < right; x += dash + gap) {
        const double end = std::min(right, device(x + dash));
        p.fillRect(QRectF(device(x), top, end - device(x), thick / ratio), colour);
    }
}

// Which side of the previous close a price is on: 1 above, -1 below, 0 on
// it or no previous close known.
int Side(double price, const std::optional<double>& previousClose) {
    if (!previousClose || price == *previousClose)
        return 0;
    return price > *previousClose ? 1 : -1;
}

const QColor& SideColour(int side) {
    return side > 0   ? DayChartColours::above
           : side < 0 ? DayChartColours::below
                      : DayChartColours::level;
}

// The line through the priced points, a new piece at every gap and in the
// colour of its side of the previous close, split where it crosses it.
void DrawLine(QPainter& p, const DayChart& chart, const Scale& scale) {
    QPolygonF piece;
    int pieceSide = 0;
    int run = 0; // priced points since the last gap
    QPointF before;
    double beforePrice = 0;
    const auto draw = [&] {
        if (piece.size() >= 2) {
            p.setPen(
                QPen(SideColour(pieceSide), kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPolyline(piece);
        }
        piece.clear();
    };
    const auto endRun = [&] {
        if (run == 1) { // a price on its own between gaps: a dot
            p.setPen(Qt::NoPen);
            p.setBrush(SideColour(pieceSide));
            p.drawEllipse(before, kIsolatedRadius, kIsolatedRadius);
        }
        draw();
        run = 0;
    };
    for (const DayPoint& point : chart.points) {
        if (!point.price) {
            endRun();
            continue;
        }
        const double price = *point.price;
        const QPointF at(scale.x(point.time), scale.y(price));
        const int side = Side(price, chart.previousClose);
        if (run == 0) {
            piece = {at};
            pieceSide = side;
        } else if (side == pieceSide) {
            piece << at;
        } else if (pieceSide == 0) { // off the previous close
            draw();
            piece = {before, at};
            pieceSide = side;
        } else if (side == 0) { // onto the previous close
            piece << at;
            draw();
            piece = {at};
            pieceSide = 0;
        } else { // across it
            const double share = (*chart.previousClose - beforePrice) / (price - beforePrice);
            const QPointF cross = before + share * (at - before);
            piece << cross;
            draw();
            piece = {cross, at};
            pieceSide = side;
        }
        ++run;
        before = at;
        beforePrice = price;
    }
    endRun();
}

} // namespace

QPixmap DayChartPicture(const DayChart& chart, QSize size, qreal pixelRatio) {
    if (pixelRatio <= 0)
        pixelRatio = 1;
    QPixmap picture(size.expandedTo(QSize(1, 1)) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);

    // The prices drawn, and the span they and the previous close cover.
    std::vector<double> prices;
    for (const DayPoint& point : chart.points) {
        if (point.price)
            prices.push_back(*point.price);
    }
    if (chart.previousClose)
        prices.push_back(*chart.previousClose);
    if (prices.empty() || size.isEmpty())
        return picture;
    const auto [lowest, highest] = std::minmax_element(prices.begin(), prices.end());
    double low = *lowest, high = *highest;
    const auto within = [&](const std::optional<double>& v) {
        return v && *v >= low && *v <= high;
    };
    const bool drawLow = within(chart.low), drawHigh = within(chart.high);
    if (high - low <= std::abs(high) * 1e-9) { // a flat day: the line in the middle
        const double room = std::max(std::abs(high) * 0.005, 1e-6);
        low -= room;
        high += room;
    }

    const QRectF area(kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin);
    const qint64 first = chart.points.empty() ? 0 : chart.points.front().time;
    const qint64 last = chart.points.empty() ? 0 : chart.points.back().time;
    const Scale scale(area, low, high, first, last);

    QPainter p(&picture);
    if (drawLow)
        DrawLevel(p, scale.y(*chart.low), area, pixelRatio, DayChartColours::low, kDot, kDotGap);
    if (drawHigh)
        DrawLevel(p, scale.y(*chart.high), area, pixelRatio, DayChartColours::high, kDot, kDotGap);
    if (chart.previousClose)
        DrawLevel(p, scale.y(*chart.previousClose), area, pixelRatio,
                  DayChartColours::previousClose, kDash, kDashGap);

    const std::size_t priced = prices.size() - (chart.previousClose ? 1 : 0);
    if (priced < 2)
        return picture;
    p.setRenderHint(QPainter::Antialiasing);
    DrawLine(p, chart, scale);

    // The last price, marked in the colour of its side.
    const auto lastPriced = std::find_if(chart.points.rbegin(), chart.points.rend(),
                                         [](const DayPoint& point) { return point.price; });
    const QPointF at(scale.x(lastPriced->time), scale.y(*lastPriced->price));
    p.setPen(Qt::NoPen);
    p.setBrush(SideColour(Side(*lastPriced->price, chart.previousClose)));
    p.drawEllipse(at, kMarkRadius, kMarkRadius);
    return picture;
}

} // namespace brivana
