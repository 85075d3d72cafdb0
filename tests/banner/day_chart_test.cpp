// The day's prices as the advert panel draws them where no advertisement is
// shown, on the offscreen platform: point sets -> the pixels of the line's
// colours, the dashed previous close, the thresholds and the mark of the last
// price.
#include "banner/banner_widgets.h"
#include "banner/day_chart_picture.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

namespace brivana {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "banner_day_chart_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The banner's backdrop behind the panel.
const QColor kBackdrop(0x38, 0x40, 0x55);
constexpr int kWidth = 200, kHeight = 40;
constexpr int kMargin = 3; // the chart's area lies this far inside the panel

// A chart of prices five minutes apart (no value: a gap).
DayChart Chart(const std::vector<std::optional<double>>& prices,
               std::optional<double> previousClose = std::nullopt,
               std::optional<double> low = std::nullopt,
               std::optional<double> high = std::nullopt) {
    DayChart chart;
    qint64 time = 1797001200;
    for (const auto& price : prices) {
        chart.points.push_back({time, price});
        time += 300;
    }
    chart.previousClose = previousClose;
    chart.low = low;
    chart.high = high;
    return chart;
}

bool Near(const QColor& c, const QColor& target, int tolerance = 40) {
    return std::abs(c.red() - target.red()) <= tolerance &&
           std::abs(c.green() - target.green()) <= tolerance &&
           std::abs(c.blue() - target.blue()) <= tolerance;
}

enum Colour { Green = 1, Red = 2, Grey = 4 }; // the line's colours, as a set

// What the panel shows, pixel by pixel.
struct Drawn {
    QImage image;
    int colourAt(int x, int y) const {
        const QColor c = image.pixelColor(x, y);
        return Near(c, DayChartColours::above)       ? Green
               : Near(c, DayChartColours::below)     ? Red
               : Near(c, DayChartColours::level, 16) ? Grey
                                                     : 0;
    }
    int lineColours() const {
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found |= colourAt(x, y);
        return found;
    }
    // Rows where at least a third of the pixels are exactly `colour`.
    std::vector<int> rowsOf(const QColor& colour) const {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
            if (n * 3 >= image.width())
                rows.push_back(y);
        }
        return rows;
    }
    // The rows holding pixels of `colour` among the line's colours.
    std::pair<int, int> rowSpan(Colour colour) const {
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (colourAt(x, y) == colour) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return {top, bottom};
    }
};

Drawn Draw(AdvertPanel& panel, const DayChart& chart) {
    panel.setDayChart(chart);
    return {panel.grab().toImage()};
}

void OnBackdrop(AdvertPanel& panel) {
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, kBackdrop);
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
    panel.resize(kWidth, kHeight);
}

// The row of a place given as a share of the chart area's height from its top.
int RowAt(double share) {
    return kMargin + int(share * (kHeight - 2 * kMargin));
}

struct Case {
    const char* name;
    DayChart chart;
    int line;       // the line's colours (none: no line)
    double levelAt; // the dashed previous close, as a share of the area from the top; -1 none
    double markAt;  // the mark of the last price at the right edge, the same way; -1 none
    int lowRows = 0, highRows = 0; // rows of the thresholds' levels
    // Columns (shares of the area's width) the line leaves out.
    double gapFrom = 0, gapTo = 0;
};

TEST(DayChartPanel, DrawsTheDaysLineAgainstThePreviousCloseAndTheThresholds) {
    App();
    test::ManualClock clock;
    AdvertPanel panel(clock, nullptr);
    OnBackdrop(panel);
    const Case cases[] = {
        {"rising across the previous close", Chart({10, 10.5, 11, 11.5, 12}, 11), Green | Red, 0.5,
         0},
        {"falling below the previous close", Chart({11.5, 11, 10.5, 10}, 12), Red, 0, 1},
        {"rising above the previous close", Chart({10, 10.5, 11, 12}, 9), Green, 1, 0},
        {"crossing back and forth", Chart({10, 12, 10, 12, 10}, 11), Green | Red, 0.5, 1},
        {"gaps break the line", Chart({10, 10.5, {}, {}, 11.5, 12}, 9), Green, 1, 0, 0, 0, 0.3,
         0.7},
        {"flat above the previous close", Chart({11, 11, 11, 11}, 10.5), Green, 1, 0},
        // The line in grey hides the level it lies on.
        {"flat on the previous close", Chart({11, 11, 11, 11}, 11), Grey, -1, 0.5},
        {"without a previous close", Chart({10, 11, 12}), Grey, -1, 0},
        {"thresholds inside and outside the day", Chart({10, 11, 12}, 11, 10.5, 12.1), Green | Red,
         0.5, 0, 1, 0},
        {"one price", Chart({11.5}, 11), 0, 1, -1},
        {"one price between gaps", Chart({{}, 11.5, {}}, 11), 0, 1, -1},
        {"no prices", Chart({}, 11), 0, 0.5, -1},
        {"nothing known", Chart({}), 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = Draw(panel, c.chart);
        EXPECT_EQ(drawn.lineColours(), c.line);

        const std::vector<int> level = drawn.rowsOf(DayChartColours::previousClose);
        if (c.levelAt < 0) {
            EXPECT_TRUE(level.empty());
        } else {
            ASSERT_EQ(level.size(), 1u) << "one sharp row";
            EXPECT_NEAR(level[0], RowAt(c.levelAt), 1);
            // Green above the previous close, red below (the crossing may
            // touch the level's neighbour rows).
            if (c.line & Green) {
                EXPECT_LE(drawn.rowSpan(Green).second, level[0] + 1);
            }
            if (c.line & Red) {
                EXPECT_GE(drawn.rowSpan(Red).first, level[0] - 1);
            }
        }
        EXPECT_EQ(drawn.rowsOf(DayChartColours::low).size(), std::size_t(c.lowRows));
        EXPECT_EQ(drawn.rowsOf(DayChartColours::high).size(), std::size_t(c.highRows));

        // The last price's mark: a disc in the line's colour, reaching past
        // the line's end.
        if (c.markAt >= 0) {
            const int x = kWidth - kMargin, y = RowAt(c.markAt);
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                EXPECT_NE(drawn.colourAt(x + dx, y + dy), 0) << dx << "," << dy;
        }
        const auto column = [](double share) {
            return kMargin + int(share * (kWidth - 2 * kMargin));
        };
        for (int x = column(c.gapFrom); x < column(c.gapTo); ++x)
            for (int y = 0; y < kHeight; ++y)
                ASSERT_EQ(drawn.colourAt(x, y), 0) << "line in the gap at " << x << "," << y;
    }
}

// The chart is drawn into a picture of the panel's size and scale once; a
// paint, or the same chart again, only copies it; a new size, scale or
// chart draws it again. The words of the chart are the panel's description.
TEST(DayChartPanel, DrawsOncePerChartAndSizeAndSaysItInWords) {
    App();
    test::ManualClock clock;
    AdvertPanel panel(clock, nullptr);
    OnBackdrop(panel);
    DayChart chart = Chart({4.227, 4.25, 4.275}, 4.25, 4.27, 4.281);
    chart.summary = QStringLiteral("Today's prices: from 4.227 to 4.275, low 4.27, high 4.281");
    panel.setDayChart(chart);
    panel.grab();
    const qint64 drawn = panel.dayChartPicture().cacheKey();
    EXPECT_EQ(panel.dayChartPicture().deviceIndependentSize().toSize(), panel.size());
    EXPECT_EQ(panel.accessibleName(), "Today's prices");
    EXPECT_EQ(panel.accessibleDescription(), chart.summary);

    panel.grab();
    panel.setDayChart(chart);
    panel.grab();
    EXPECT_EQ(panel.dayChartPicture().cacheKey(), drawn);

    panel.resize(kWidth + 20, kHeight);
    panel.grab();
    const qint64 resized = panel.dayChartPicture().cacheKey();
    EXPECT_NE(resized, drawn);
    EXPECT_EQ(panel.dayChartPicture().width(), kWidth + 20);

    chart.points.push_back({chart.points.back().time + 300, 4.26});
    panel.setDayChart(chart);
    panel.grab();
    const qint64 newPoints = panel.dayChartPicture().cacheKey();
    EXPECT_NE(newPoints, resized);

    // Inside an area of the panel (the advert's outline): drawn at its size,
    // nothing outside it.
    const QRect area(10, 2, 150, 30);
    panel.setChartArea(area);
    const QImage shown = panel.grab().toImage();
    EXPECT_NE(panel.dayChartPicture().cacheKey(), newPoints);
    EXPECT_EQ(panel.dayChartPicture().deviceIndependentSize().toSize(), area.size());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!area.contains(x, y)) {
                ASSERT_EQ(shown.pixelColor(x, y), kBackdrop) << x << "," << y;
            }

    // A picture in the panel (the logo, an advertisement) ends the chart.
    panel.setMovie(QString());
    EXPECT_TRUE(panel.dayChartPicture().isNull());
    EXPECT_EQ(panel.accessibleDescription(), "");
}

// The levels lie on whole device pixels at every scale: as many sharp rows as
// the scale rounds to, and no half-covered grey pixel blurring them.
TEST(DayChartPicture, LevelsStaySharpAtEveryScale) {
    App();
    const DayChart chart = Chart({10, 12, 10.2, 11.8}, 11, 10.5, 11.5);
    for (const auto& [scale, rows] : {std::pair{1.0, 1u}, std::pair{1.5, 2u}, std::pair{2.0, 2u}}) {
        SCOPED_TRACE(scale);
        const QPixmap picture = DayChartPicture(chart, QSize(kWidth, kHeight), scale);
        EXPECT_EQ(picture.devicePixelRatio(), scale);
        EXPECT_EQ(picture.size(), QSize(kWidth, kHeight) * scale);
        const Drawn drawn{picture.toImage()};
        for (const QColor& level :
             {DayChartColours::previousClose, DayChartColours::low, DayChartColours::high}) {
            const std::vector<int> found = drawn.rowsOf(level);
            ASSERT_EQ(found.size(), rows) << level.name().toStdString();
            EXPECT_EQ(found.back() - found.front(), int(rows) - 1);
        }
        int blurred = 0;
        for (int y = 0; y < drawn.image.height(); ++y)
            for (int x = 0; x < drawn.image.width(); ++x) {
                const QColor c = drawn.image.pixelColor(x, y);
                blurred += c.alpha() > 0 && c.alpha() < 255 && c.red() == c.green() &&
                           c.green() == c.blue();
            }
        EXPECT_EQ(blurred, 0);
    }
}

} // namespace
} // namespace brivana
