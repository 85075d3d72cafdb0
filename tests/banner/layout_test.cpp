// The proportional layout, its fit to whole pixels, and the font choice.
#include "banner/banner_fonts.h"
#include "banner/banner_layout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brivana {
namespace {

using C = Control;

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const std::vector<std::pair<double, double>> cases = {
        {155.56, 156}, {66.5, 66}, {78.5, 78}, {67.5, 68}, {-2.5, -2}, {2.4999, 2}, {0.5, 0}};
    for (auto [in, out] : cases)
        EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(LayoutBanner, A1024x67Banner) {
    // An empty last trade has taken 2 x 13 pixels (its margins, its font).
    LayoutInput in;
    in.window = QSizeF(1024, 67);
    in.lastTrade = QSizeF(2, 13);
    const BannerMeasures m = MeasureBanner(in.window);
    const BannerGeometry g = LayoutBanner(in);

    constexpr double kNear = 0.001;
    EXPECT_NEAR(m.band.left(), 10.370, kNear);
    EXPECT_NEAR(m.captionHeight, 20.240, kNear);
    EXPECT_NEAR(m.firstRow, 6.281, kNear);
    EXPECT_NEAR(m.secondRow, 27.568, kNear);
    EXPECT_NEAR(m.columnWidth, 194.681, kNear);
    EXPECT_NEAR(m.columnGap, 9.743, kNear);
    // The message line: the band along the bottom quarter.
    EXPECT_DOUBLE_EQ(g[C::messageLine].left(), m.band.left());
    EXPECT_DOUBLE_EQ(g[C::messageLine].top(), 50.25);
    EXPECT_DOUBLE_EQ(g[C::messageLine].height(), 16.75);

    // The three columns.
    EXPECT_DOUBLE_EQ(g[C::symbolBox].left(), m.band.left());
    EXPECT_DOUBLE_EQ(g[C::tradeTime].left(), m.band.left());
    EXPECT_NEAR(g[C::liveQuoteCaption].left(), 222.588, kNear);
    EXPECT_DOUBLE_EQ(g[C::bidAskCaption].left(), g[C::liveQuoteCaption].left());
    EXPECT_NEAR(g[C::alertCaption].left(), 427.012, kNear);
    EXPECT_DOUBLE_EQ(g[C::volumeCaption].left(), g[C::alertCaption].left());
    for (C c : {C::alertCaption, C::bidAskCaption, C::tradeTime, C::liveQuoteCaption,
                C::volumeCaption, C::symbolBox})
        EXPECT_DOUBLE_EQ(g[c].width(), m.columnWidth) << ControlName(c).toStdString();

    // The advert: 198.6 wide when placed at 627.1, then widened by 3 1/3.
    EXPECT_NEAR(g[C::advert].left(), 627.129, kNear);
    EXPECT_NEAR(g[C::advert].width(), 201.908, kNear);
    EXPECT_NEAR(g[C::advert].top(), m.firstRow - 11.0 / 3, kNear);
    EXPECT_NEAR(g[C::advert].height(), (50.25 - m.firstRow) * 0.8 + 20.0 / 3, kNear);
    EXPECT_DOUBLE_EQ(g[C::closeButton].left(), 1007);
    EXPECT_DOUBLE_EQ(g[C::closeButton].top(), m.firstRow);

    // What stands inside a caption, and what is placed by what.
    EXPECT_DOUBLE_EQ(g[C::messageLine].width(), 800);
    EXPECT_NEAR(g[C::lowIndicator].left(), g[C::alertCaption].left() + m.columnWidth * 48 / 183,
                kNear);
    EXPECT_DOUBLE_EQ(g[C::volume].width(), g[C::highIndicator].left() - g[C::lowIndicator].left() +
                                               g[C::highIndicator].width());
    EXPECT_DOUBLE_EQ(g[C::arrow].left(), g[C::lastTrade].left() + 16 * 2);
    EXPECT_DOUBLE_EQ(g[C::arrow].height(), 13);
    const double advertEnd = g[C::advert].left() + g[C::advert].width();
    EXPECT_DOUBLE_EQ(g[C::controlPanelButton].top(), m.firstRow * 1.8);
    EXPECT_NEAR(g[C::controlPanelButton].left(),
                advertEnd + (1007 - advertEnd - 134) / 2 + 20.0 / 3, kNear);
    EXPECT_NEAR(g[C::logo].top(), m.firstRow * 1.8 + m.captionHeight + 2.0 / 15, kNear);
    EXPECT_DOUBLE_EQ(g[C::copyright].top(), 50.25);
    // Fixed places and sizes.
    EXPECT_DOUBLE_EQ(g[C::copyright].left(), 585);
    EXPECT_DOUBLE_EQ(g[C::logo].width(), 35);
    EXPECT_DOUBLE_EQ(g[C::brandName].top(), 45);
    EXPECT_DOUBLE_EQ(g[C::backdrop].height(), 67 * 1.15);
}

// The fixed sizes are pixels at 96 dpi: at a higher resolution they grow,
// while what follows the window's size stays.
TEST(LayoutBanner, FixedSizesFollowTheResolution) {
    for (double dpi : {96.0, 120.0}) {
        SCOPED_TRACE(dpi);
        LayoutInput in;
        in.window = QSizeF(1024, 67);
        in.dpiX = in.dpiY = dpi;
        const BannerGeometry g = LayoutBanner(in);
        const double scale = dpi / 96;
        EXPECT_DOUBLE_EQ(g[C::closeButton].left(), 1024 - 17 * scale);
        EXPECT_DOUBLE_EQ(g[C::closeButton].height(), 14 * scale);
        EXPECT_DOUBLE_EQ(g[C::logo].width(), 35 * scale);
        EXPECT_DOUBLE_EQ(g[C::symbolBox].height(), 21 * scale);
        EXPECT_DOUBLE_EQ(g[C::copyright].left(), 585 * scale);
        EXPECT_NEAR(g[C::alertCaption].left(), 427.012, 0.001);
        EXPECT_DOUBLE_EQ(g[C::brandName].width(), 190);
    }
}

struct RecordingFonts : BannerFontTarget {
    std::vector<std::string> log;
    void setFontName(Control c, const QString& name) override {
        log.push_back(ControlName(c).toStdString() + " " + name.toStdString());
    }
    void setFontSize(Control c, double points) override {
        log.push_back(ControlName(c).toStdString() + " " + std::to_string(int(points * 10)));
    }
};

// The banner's pixels at every screen size the banner supports, at one and
// two device pixels per logical pixel and at a higher resolution: what the
// user reads is never covered, cut off or pushed out of the banner.
TEST(FitBanner, TextStaysInsideTheBannerAndClearOfItsNeighbours) {
    struct Screen {
        int width, height;
    };
    const Screen screens[] = {{640, 480},  {800, 600},   {1024, 768},  {1280, 720}, {1280, 800},
                              {1366, 768}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    struct Scale {
        double factor; // device pixels per logical pixel
        double dpi;    // logical dots per inch
    };
    const Scale scales[] = {{1, 96}, {2, 96}, {1, 120}};
    for (const Screen& screen : screens) {
        for (const Scale& scale : scales) {
            if (scale.factor > 1 && screen.width < 1920)
                continue; // two device pixels per pixel: large screens only
            // The docked window: the screen's width, one banner height.
            const int h = screen.height;
            const int divisor = h < 700    ? 9
                                : h < 800  ? 12
                                : h < 1000 ? 13
                                : h < 1100 ? 14
                                : h < 1200 ? 15
                                : h < 1300 ? 17
                                           : 18;
            const int W = int(screen.width / scale.factor);
            const int H = int(RoundHalfEven(double(h) / divisor) / scale.factor);
            SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                         " scale " + std::to_string(scale.factor) + " dpi " +
                         std::to_string(int(scale.dpi)) + ": banner " + std::to_string(W) + "x" +
                         std::to_string(H));
            // An empty self-sizing label: its margins wide, its font high.
            const QSizeF emptyLabel(4, 13 * scale.dpi / 96);
            const BannerGeometry g = LayoutBanner({QSizeF(W, H), scale.dpi, scale.dpi, emptyLabel,
                                                   emptyLabel, emptyLabel, emptyLabel});
            const QSize brandText(int(52 * scale.dpi / 96), int(14 * scale.dpi / 96));
            const BannerPixels p = FitBanner(g, W, H, brandText);

            // Where each text is drawn: its room from its left edge, or its box.
            std::vector<std::pair<C, QRect>> texts;
            for (C c :
                 {C::liveQuoteCaption, C::bidAskCaption, C::alertCaption, C::volumeCaption,
                  C::lastTrade, C::bid, C::ask, C::volume, C::tradeTime, C::lowIndicator,
                  C::highIndicator, C::symbolBox, C::messageLine, C::copyright,
                  C::controlPanelButton, C::closeButton, C::logo, C::arrow, C::soundIndicator}) {
                QRect r = p[c];
                if (p.room(c) >= 0)
                    r.setWidth(p.room(c));
                if (!r.isEmpty())
                    texts.emplace_back(c, r);
            }
            const QRect brand = p[C::brandName];
            // Centred, and cut short when wider than its box.
            const int lineWidth = std::min(brandText.width(), brand.width());
            const QRect brandLine(brand.left() + (brand.width() - lineWidth) / 2,
                                  brand.top() + (brand.height() - brandText.height()) / 2,
                                  lineWidth, brandText.height());
            texts.emplace_back(C::brandName, brandLine);

            const QRect banner(0, 0, W, H);
            EXPECT_TRUE(banner.contains(brandLine)) << brandLine.y() << "+" << brandLine.height();
            EXPECT_TRUE(banner.contains(p[C::closeButton]));
            for (size_t i = 0; i < texts.size(); ++i) {
                const auto& [c, r] = texts[i];
                EXPECT_GE(r.left(), 0) << ControlName(c).toStdString();
                EXPECT_LE(r.right(), W - 1) << ControlName(c).toStdString();
                for (size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(r.intersects(texts[j].second))
                        << ControlName(c).toStdString() << " and "
                        << ControlName(texts[j].first).toStdString();
            }
            // Every value keeps room to be read, even if cut short.
            for (C c : {C::lastTrade, C::bid, C::ask, C::volume, C::messageLine})
                EXPECT_GE(p.room(c), 12) << ControlName(c).toStdString();
        }
    }
}

TEST(PixelBox, BoxesThatMeetStillMeetInWholePixels) {
    // Edges at 7.5 round to 8, at 22.5 to 22.
    const QRectF left(0, 0, 7.5, 100.0 / 15);
    const QRectF right(7.5, 0, 15, 100.0 / 15);
    const QRect a = PixelBox(left), b = PixelBox(right);
    EXPECT_EQ(a, QRect(0, 0, 8, 7));
    EXPECT_EQ(b.left(), a.left() + a.width());
    EXPECT_EQ(b.width(), 22 - 8);
}

TEST(BannerFonts, NameByScreenHeightThenSizesGroupByGroup) {
    for (auto [height, name] : {std::pair<int16_t, std::string>{480, "Terminal"},
                                {499, "Terminal"},
                                {500, "Tahoma"},
                                {768, "Tahoma"}}) {
        RecordingFonts fonts;
        ApplyBannerFonts(fonts, height);
        ASSERT_EQ(fonts.log.size(), 26u);
        EXPECT_EQ(fonts.log[0], "symbolBox " + name);
        EXPECT_EQ(fonts.log[12], "lastTrade " + name);
    }

    RecordingFonts fonts;
    SetBannerFonts(fonts, "X", 1, 2, 3);
    const std::vector<std::string> sizes(fonts.log.begin() + 13, fonts.log.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{
                         "symbolBox 10", "tradeTime 10", "liveQuoteCaption 10", "bidAskCaption 10",
                         "alertCaption 10", "volumeCaption 10", "ask 10", "bid 10", "lastTrade 10",
                         "messageLine 20", "lowIndicator 30", "highIndicator 30",
                         "controlPanelButton 30"}));
    const std::vector<std::string> names(fonts.log.begin(), fonts.log.begin() + 13);
    EXPECT_EQ(names[6], "controlPanelButton X");
    EXPECT_EQ(names[7], "messageLine X");
    for (const std::string& entry : names)
        EXPECT_FALSE(entry.starts_with("volume ")) << entry; // the volume value keeps its font
}

} // namespace
} // namespace brivana
